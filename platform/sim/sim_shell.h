// Simulated shell: ShellExecuteA opens files that exist with the program
// associated with their extension, records what it was asked and gives the
// shell's result; a test may script the result instead.
#pragma once

#include "platform/sim/sim_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);
