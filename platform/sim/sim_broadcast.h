// Simulated broadcasts: SendMessageTimeoutA to all top-level windows, logged
// so tests can read back what was announced.
#pragma once

#include "platform/sim/sim_types.h"

#define HWND_BROADCAST ((HWND)(ULONG_PTR)0xffff)
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define ERROR_TIMEOUT 1460L

LRESULT SendMessageTimeoutA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
// The same; a WM_DEVMODECHANGE's lParam is then a wide text (the printer's name).
LRESULT SendMessageTimeoutW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
