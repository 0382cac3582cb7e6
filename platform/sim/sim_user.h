// Simulated window manager basics: a screen, top-level windows with frame and
// client rectangles, the foreground and active window, enabling, message
// boxes and beeps that tests read back, and Sleep on the virtual clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
HWND GetParent(HWND wnd);
BOOL IsWindow(HWND wnd);
BOOL IsWindowEnabled(HWND wnd);
BOOL EnableWindow(HWND wnd, BOOL enable);
BOOL GetWindowRect(HWND wnd, LPRECT rect);
BOOL GetClientRect(HWND wnd, LPRECT rect);
BOOL ClientToScreen(HWND wnd, LPPOINT point);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);
void Sleep(DWORD ms);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);

namespace sim {
namespace user {

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  bool owner_was_enabled;  // whether the owner was still enabled while the box was up
};

void SetScreen(int width, int height);
// A top-level window: its frame rectangle and client rectangle, both in screen
// coordinates.
HWND CreateTopLevel(const RECT& frame, const RECT& client, HWND owner = nullptr);
void SetForeground(HWND wnd);
// The calling thread's active window; null for none.
void SetActive(HWND wnd);
// The popup that GetLastActivePopup gives for a window.
void SetLastActivePopup(HWND wnd, HWND popup);
void SetEnabled(HWND wnd, bool enabled);

const std::vector<MessageBoxCall>& MessageBoxes();
// Answers for the coming message boxes, in order; IDOK when none is queued.
void QueueMessageBoxAnswer(int answer);
// Runs inside the next message boxes, in order, while they are up, given the
// box's window and caption.
void QueueMessageBoxAction(std::function<void(HWND box, const std::string& caption)> action);
// A window is gone (a dialog that ended): IsWindow no longer knows it.
void DestroyTopLevel(HWND wnd);
const std::vector<UINT>& Beeps();
// Total time passed to Sleep.
uint64_t SleptMs();

}  // namespace user
}  // namespace sim
