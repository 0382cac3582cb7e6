// Test-only controls of the simulated window manager: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_msgloop.h"
#include "platform/sim/sim_user.h"

namespace sim {
namespace user {

struct MessageBoxCall {
  HWND owner;
  std::string text;     // in the ANSI code page
  std::string caption;  // in the ANSI code page
  UINT type;
  bool owner_was_enabled;  // whether the owner was still enabled while the box was up
  std::u16string text_w;     // the text as the box shows it
  std::u16string caption_w;  // the caption as the box shows it
  bool wide;                 // MessageBoxW showed it
};

void SetScreen(int width, int height);
// A top-level window of the calling thread: its frame rectangle and client
// rectangle, both in screen coordinates.
HWND CreateTopLevel(const RECT& frame, const RECT& client, HWND owner = nullptr);
// A child window of `parent` (its rectangles in screen coordinates), with its
// style and child identifier.
HWND CreateChild(const RECT& frame, HWND parent, LONG style = WS_CHILD | WS_VISIBLE, int id = 0);
void SetForeground(HWND wnd);
// The calling thread's active window (GetActiveWindow gives each thread its
// own); null for none.
void SetActive(HWND wnd);
// The thread a window belongs to: the one that made it (-1: another
// program's); messages posted to the window go to its queue.
int WindowThread(HWND wnd);
void SetWindowThread(HWND wnd, int thread);
// The popup that GetLastActivePopup gives for a window.
void SetLastActivePopup(HWND wnd, HWND popup);
void SetEnabled(HWND wnd, bool enabled);
// As EnableWindow from the calling thread, for the simulation's own dialogs:
// another thread's window changes once that thread takes sent messages.
void EnableAsTheCallingThread(HWND wnd, bool enabled);
// Where MoveWindow puts a window: x and y in its parent's client area (the
// screen for a top-level window); its client area keeps its insets.
void Place(HWND wnd, int x, int y, int width, int height);

const std::vector<MessageBoxCall>& MessageBoxes();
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
