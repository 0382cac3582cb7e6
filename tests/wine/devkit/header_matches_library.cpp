// The hosts' headers and the library's own declarations of its exports in one
// translation unit: any difference in a parameter, a result or a calling
// convention is a redeclaration error, so the shipped headers cannot drift
// from what the binaries export.
#include "include/korvel.h"
#include "include/drubel.h"

#include "file_opener/drubel.h"
#include "print_library/korvel_exports.h"
#include "print_library/page_setup_export.h"
#include "print_library/print_exports.h"
#include "print_library/query_exports.h"
