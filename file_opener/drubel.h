// Drubel: opens a file with the program the shell associates with it.
#pragma once

#include "platform/win.h"

#ifdef __cplusplus
extern "C" {
#endif

// Asks the shell to run the verb "Open" on `path` (passed unchanged) and gives
// the shell's result: above 32 when the open started, else the shell's error.
HINSTANCE __cdecl VediFile(LPCSTR path);

#ifdef __cplusplus
}
#endif
