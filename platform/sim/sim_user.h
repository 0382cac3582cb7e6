// Simulated window manager basics: a screen, top-level windows with frame and
// client rectangles, the foreground and active window, enabling, message
// boxes and beeps that tests read back, and Sleep on the virtual clock.
#pragma once

#include "platform/sim/sim_types.h"

#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ICONHAND 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONASTERISK 0x00000040
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

HWND GetDesktopWindow(void);
HWND GetForegroundWindow(void);
HWND GetActiveWindow(void);
HWND GetLastActivePopup(HWND wnd);
// A child window's parent, or a top-level window's owner.
HWND GetParent(HWND wnd);
#define GWL_STYLE (-16)
#define GWL_ID (-12)
// GWL_STYLE: a child window's style as it was created, WS_POPUP | WS_VISIBLE
// for a top-level one; GWL_ID: a child window's identifier.
LONG GetWindowLongA(HWND wnd, int index);
#define GW_OWNER 4
// GW_OWNER: a top-level window's owner (a child window has none).
HWND GetWindow(HWND wnd, UINT command);
BOOL IsWindow(HWND wnd);
BOOL IsWindowEnabled(HWND wnd);
BOOL EnableWindow(HWND wnd, BOOL enable);
BOOL GetWindowRect(HWND wnd, LPRECT rect);
BOOL GetClientRect(HWND wnd, LPRECT rect);
BOOL ClientToScreen(HWND wnd, LPPOINT point);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// One of the few wide functions the 95/98 family has too.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL MessageBeep(UINT type);
void Sleep(DWORD ms);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
