// Simulated window messages on the virtual clock: a posted-message queue that
// the simulated modal loops drain, timers that advance the clock when nothing
// else is queued, mouse capture, cursors and window placement.
#pragma once

#include "platform/sim/sim_types.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_ENABLE 0x000A
#define WM_CLOSE 0x0010
#define WM_SETCURSOR 0x0020
#define WM_INITDIALOG 0x0110
#define WM_QUIT 0x0012
#define WM_USER 0x0400
#define WM_APP 0x8000
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define DS_MODALFRAME 0x80L
#define WA_INACTIVE 0
#define WA_ACTIVE 1

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND wnd, UINT_PTR id);
HWND SetCapture(HWND wnd);
BOOL ReleaseCapture(void);
HWND GetCapture(void);

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint);
BOOL UpdateWindow(HWND wnd);
BOOL ShowWindow(HWND wnd, int command);
BOOL PostMessageA(HWND wnd, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// Only the messages other threads send: handled, and nothing given back.
#define PM_QS_SENDMESSAGE (0x0040 << 16)
// First the messages other threads sent are handled (whatever the filter);
// then posted messages; queued work (PostAction, due PostDelayed) runs inside
// the peek; due timers give WM_TIMER.
BOOL PeekMessageA(LPMSG msg, HWND wnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure set with SetWindowProcedure, if any.
LRESULT DispatchMessageA(const MSG* msg);
