// Simulated shell: ShellExecuteA and ShellExecuteW open files that exist with
// the program associated with their extension, record what they were asked
// and give the shell's result; a test may script the result instead.
#pragma once

#include "platform/sim/sim_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);
