// Runs the contract cases (all, or those whose name contains the argument).
#include "tests/contract/contract.h"

WTEST_MAIN()
