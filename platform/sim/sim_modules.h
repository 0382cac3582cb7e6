// Simulated system libraries as a program finds their functions at run time:
// GetModuleHandleA gives the handle of a system library by its file name
// (letter case aside; the simulation's libraries are always loaded), and
// GetProcAddress the simulated function of that name, or null where the
// library has none (as an older system lacks a function; control/modules.h).
#pragma once

#include "platform/sim/sim_types.h"

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

typedef INT_PTR(WINAPI* FARPROC)();

// A null name is the program's own module.
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
