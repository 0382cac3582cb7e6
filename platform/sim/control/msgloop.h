// Test-only controls of the simulated message queue and timers: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_msgloop.h"

namespace sim {
namespace msg {

// Queues work that the calling thread's modal loop runs in turn (the browser
// control's events arrive this way).
void PostAction(std::function<void()> action);
// Queues work due `ms` of virtual time from now (after everything queued
// before it has run, when it is due).
void PostDelayed(uint64_t ms, std::function<void()> action);

// The next thing for the calling thread's modal loop: a posted message, or
// else an action, or else the earliest timer's tick (the clock advances to
// it), or, with nothing of its own to come, what another thread posts
// meanwhile. False when nothing can ever arrive (the loop would wait for ever).
bool Next(MSG* msg, std::function<void()>* action);

// Whether a thread's queue holds something to handle now (a message another
// thread sent among it), and the time of its next event (sim::proc::kNever
// when none will come).
bool HasInput(int thread);
uint64_t NextEventTime(int thread);
// Whether messages other threads sent wait for the thread to take them.
bool HasSentMessages(int thread);

// Runs `handler` as a message sent to a window of `thread` from the calling
// thread: at once when `thread` is the calling one (or none that runs); else
// once `thread` takes its sent messages (any PeekMessageA, its modal loop,
// after a message wait that wakes for them), the caller waiting until then,
// as SendMessage does. A plain wait or Sleep takes none. Where `thread` can
// never take it (on Windows both threads would hang) the simulation reports
// a fault and runs it at once. False when it never ran: the thread ended first.
bool SendToThread(int thread, std::function<void()> handler);
// What DispatchMessageA does with a message for `wnd`.
void SetWindowProcedure(HWND wnd, std::function<LRESULT(UINT, WPARAM, LPARAM)> procedure);

// A window is gone: its timers, its queued messages and its capture go too.
void ForgetWindow(HWND wnd);

// Timers of the current process's threads.
int ActiveTimers();
bool IsWaitCursor(HCURSOR cursor);
// The placement last given to a window with MoveWindow: x, y, width, height.
RECT Placement(HWND wnd);

}  // namespace msg
}  // namespace sim
