/*
 * Gives each simulated thread a message loop on the virtual clock. Work comes in through
 * PostMessageA, SendToThread, PostAction, PostDelayed, SetTimer and PostQuitMessage. It goes out
 * through PeekMessageA, which takes only what is due now, or through Next, which moves the clock
 * on to the next timer or delayed action when nothing else waits. HasInput and NextEventTime tell
 * the scheduler when a waiting thread can go on, and DispatchMessageA hands a message to the
 * window's procedure. A reset drops all loops, procedures and placements.
 */
#include "platform/sim/control/msgloop.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/user.h"

namespace {

// `due` is a time on the virtual clock, `period` the milliseconds from one tick to the next.
struct Timer {
  UINT period;
  uint64_t due;
};

// Far more ticks than any wait of a test; beyond it the loop counts as stuck.
constexpr int kMaxTicksPerRun = 100000;

// A message another thread sent: what it does, run on the receiving thread.
struct Sent {
  std::function<void()> handler;
  bool done = false;
  bool dropped = false;  // the sender stopped waiting: never to run
};

struct Loop {
  // Messages other threads sent, taken before anything posted.
  std::deque<std::shared_ptr<Sent>> sent;
  std::deque<MSG> posted;
  // PostQuitMessage sets a flag, not a message: WM_QUIT comes once no posted
  // message is left, with the last exit code given.
  bool quit = false;
  int quit_code = 0;
  // Work without a message: PeekMessageA runs it, Next hands it to its caller to run.
  std::deque<std::function<void()>> actions;
  // Keyed by the time it is due; actions due at the same time keep the order they were posted in.
  std::multimap<uint64_t, std::function<void()>> delayed;
  // Keyed by window and id, so setting a timer again replaces it.
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  // Timer messages Next has given over the loop's whole life, held against kMaxTicksPerRun.
  int ticks = 0;
};

// Each thread has its own queue, timers, capture and cursor.
std::map<int, Loop>& Loops() {
  static std::map<int, Loop> loops;
  return loops;
}

// Where MoveWindow last put each window.
std::map<HWND, RECT>& Placements() {
  static std::map<HWND, RECT> placements;
  return placements;
}

HCURSOR ArrowCursor();

// Makes the loop on first use, with the arrow as its cursor. The map keeps the reference good
// while other threads' loops are added; a reset or the thread's being killed ends it.
Loop& LoopOf(int thread) {
  auto it = Loops().find(thread);
  if (it != Loops().end()) return it->second;
  Loop& l = Loops()[thread];
  l.cursor = ArrowCursor();
  return l;
}

Loop& L() { return LoopOf(sim::proc::CurrentThread()); }

// The queue of the thread a window belongs to (the caller's for none, or for
// a window the simulation does not know).
Loop& QueueOf(HWND wnd) {
  const int thread = wnd ? sim::user::WindowThread(wnd) : 0;
  return thread ? LoopOf(thread) : L();
}

std::map<HWND, std::function<LRESULT(UINT, WPARAM, LPARAM)>>& Procedures() {
  static std::map<HWND, std::function<LRESULT(UINT, WPARAM, LPARAM)>> procs;
  return procs;
}

// Handles what other threads sent the loop's thread, in order (a handler may
// send more).
void TakeSent(Loop& l) {
  while (!l.sent.empty()) {
    // Off the queue before it runs: a handler that peeks for messages itself would otherwise run
    // the same one again. `done` is set only after the handler returns, since the sender waits for
    // it.
    std::shared_ptr<Sent> m = std::move(l.sent.front());
    l.sent.pop_front();
    if (m->dropped) continue;
    m->handler();
    m->done = true;
  }
}

HCURSOR ArrowCursor() { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32512)); }
HCURSOR WaitCursor() { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32514)); }

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      Loops().clear();
      Procedures().clear();
      Placements().clear();
    });
    // A killed process's queues are gone with its threads.
    sim::proc::OnThreadEnd([](int thread, int, bool killed) {
      if (killed) Loops().erase(thread);
    });
  }
} reset_hook;

// The earliest timer of a loop, or end() when it has none.
std::map<std::pair<HWND, UINT_PTR>, Timer>::iterator EarliestTimer(Loop& l) {
  // Of timers due at the same time the first by window and id wins, as only a strictly earlier one
  // replaces it.
  auto earliest = l.timers.begin();
  for (auto it = l.timers.begin(); it != l.timers.end(); ++it)
    if (it->second.due < earliest->second.due) earliest = it;
  return earliest;
}

std::string Hex(const void* p) {
  std::ostringstream d;
  d << p;
  return d.str();
}

}  // namespace

UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  (void)proc;
  if (sim::Enter("SetTimer", Hex(wnd) + " " + std::to_string(id) + " " + std::to_string(elapse_ms)))
    return 0;
  // With a period of zero the timer would be due again at once, and Next would give its ticks
  // without the clock moving.
  if (elapse_ms == 0) elapse_ms = 1;
  // The timer belongs to the calling thread's loop. Set at 100 for 50 ms, it is due at 150;
  // setting it again starts the wait afresh.
  L().timers[{wnd, id}] = Timer{elapse_ms, sim::Now() + elapse_ms};
  return id;
}

BOOL KillTimer(HWND wnd, UINT_PTR id) {
  if (sim::Enter("KillTimer", Hex(wnd) + " " + std::to_string(id))) return FALSE;
  return L().timers.erase({wnd, id}) ? TRUE : FALSE;
}

HWND SetCapture(HWND wnd) {
  sim::Enter("SetCapture", Hex(wnd));
  HWND previous = L().capture;
  L().capture = wnd;
  return previous;
}

BOOL ReleaseCapture(void) {
  if (sim::Enter("ReleaseCapture")) return FALSE;
  L().capture = nullptr;
  return TRUE;
}

HWND GetCapture(void) { return L().capture; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  (void)instance;
  sim::Enter("LoadCursorA");
  // The name carries a number in place of a pointer to text, so it is compared and not read
  // through.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id == 32514) return WaitCursor();
  if (id == 32512) return ArrowCursor();
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  sim::Enter("SetCursor", cursor == WaitCursor() ? "wait" : Hex(cursor));
  HCURSOR previous = L().cursor;
  L().cursor = cursor;
  return previous;
}

HCURSOR GetCursor(void) { return L().cursor; }

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) {
  (void)repaint;
  std::ostringstream d;
  d << Hex(wnd) << " " << x << " " << y << " " << width << " " << height;
  if (sim::Enter("MoveWindow", d.str())) return FALSE;
  Placements()[wnd] = RECT{x, y, width, height};
  sim::user::Place(wnd, x, y, width, height);
  return TRUE;
}

BOOL UpdateWindow(HWND wnd) {
  sim::Enter("UpdateWindow", Hex(wnd));
  return wnd != nullptr;
}

BOOL ShowWindow(HWND wnd, int command) {
  sim::Enter("ShowWindow", Hex(wnd) + " " + std::to_string(command));
  return FALSE;
}

void PostQuitMessage(int exit_code) {
  sim::Enter("PostQuitMessage", std::to_string(exit_code));
  L().quit = true;
  L().quit_code = exit_code;
}

namespace {
MSG QuitMessage(const Loop& l) {
  MSG m{};
  m.message = WM_QUIT;
  m.wParam = static_cast<WPARAM>(l.quit_code);
  m.time = static_cast<DWORD>(sim::Now());
  return m;
}
}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND wnd, UINT first, UINT last, UINT remove) {
  (void)wnd;
  (void)first;
  (void)last;
  if (sim::Enter("PeekMessageA")) return FALSE;
  Loop& l = L();
  TakeSent(l);
  // The high half of `remove` selects kinds of messages. With sent messages alone selected the
  // peek ends here, after TakeSent has done the work.
  if ((remove & 0xFFFF0000u) == PM_QS_SENDMESSAGE) return FALSE;
  for (;;) {
    if (!l.posted.empty()) {
      *msg = l.posted.front();
      // Without PM_REMOVE the message stays in front, and the next peek gives it again.
      if (remove & PM_REMOVE) l.posted.pop_front();
      return TRUE;
    }
    // Queued work runs inside the peek, as messages sent from elsewhere do.
    if (!l.actions.empty()) {
      std::function<void()> action = std::move(l.actions.front());
      // Removed before it runs, as the action may peek or queue more work itself. The loop then
      // starts over, so a message the action posts comes before the next action.
      l.actions.pop_front();
      action();
      continue;
    }
    if (!l.delayed.empty() && l.delayed.begin()->first <= sim::Now()) {
      std::function<void()> action = std::move(l.delayed.begin()->second);
      l.delayed.erase(l.delayed.begin());
      action();
      continue;
    }
    if (l.quit) {
      *msg = QuitMessage(l);
      if (remove & PM_REMOVE) l.quit = false;
      return TRUE;
    }
    auto earliest = EarliestTimer(l);
    if (earliest != l.timers.end() && earliest->second.due <= sim::Now()) {
      *msg = MSG{};
      msg->hwnd = earliest->first.first;
      msg->message = WM_TIMER;
      msg->wParam = earliest->first.second;
      msg->time = static_cast<DWORD>(sim::Now());
      // Counted from now and not from the missed time: a 50 ms timer due at 100 but taken at 180
      // is next due at 230, and the ticks between are not made up.
      if (remove & PM_REMOVE) earliest->second.due = sim::Now() + earliest->second.period;
      return TRUE;
    }
    return FALSE;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  (void)msg;
  sim::Enter("TranslateMessage");
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (sim::Enter("DispatchMessageA") || !msg) return 0;
  auto it = Procedures().find(msg->hwnd);
  if (it == Procedures().end()) return 0;
  // A copy, because the procedure may set another one for its own window, which would destroy the
  // function while it runs.
  auto procedure = it->second;
  return procedure(msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND wnd, UINT message, WPARAM wparam, LPARAM lparam) {
  std::ostringstream d;
  d << Hex(wnd) << " 0x" << std::hex << message << " " << std::dec << wparam;
  if (sim::Enter("PostMessageA", d.str())) return FALSE;
  MSG m{};
  m.hwnd = wnd;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(sim::Now());
  // The window's thread gets it, whichever thread posts.
  QueueOf(wnd).posted.push_back(m);
  return TRUE;
}

namespace sim {
namespace msg {

void PostAction(std::function<void()> action) { L().actions.push_back(std::move(action)); }

bool HasSentMessages(int thread) {
  // A dropped message may still lie in the queue; TakeSent will skip it, so it must not wake the
  // thread.
  for (const auto& m : LoopOf(thread).sent)
    if (!m->dropped) return true;
  return false;
}

// Whether the thread has something to take without the clock moving. Next waits on this.
bool HasInput(int thread) {
  Loop& l = LoopOf(thread);
  if (HasSentMessages(thread) || !l.posted.empty() || !l.actions.empty() || l.quit) return true;
  if (!l.delayed.empty() && l.delayed.begin()->first <= sim::Now()) return true;
  for (const auto& t : l.timers)
    if (t.second.due <= sim::Now()) return true;
  return false;
}

// Now if something already waits, else the earlier of the first delayed action and the earliest
// timer: with those at 120 and 150 it is 120. With neither it is kNever.
uint64_t NextEventTime(int thread) {
  Loop& l = LoopOf(thread);
  if (HasSentMessages(thread) || !l.posted.empty() || !l.actions.empty() || l.quit) return sim::Now();
  uint64_t next = sim::proc::kNever;
  if (!l.delayed.empty()) next = l.delayed.begin()->first;
  for (const auto& t : l.timers) next = std::min(next, t.second.due);
  return next;
}

bool SendToThread(int thread, std::function<void()> handler) {
  const int me = sim::proc::CurrentThread();
  // A message to the caller's own thread, or to none, runs directly: queued, it would wait for a
  // thread that is itself waiting.
  if (thread <= 0 || thread == me || !sim::proc::ThreadRuns(thread)) {
    if (thread > 0 && thread != me) return false;  // its thread has ended: no window takes it
    handler();
    return true;
  }
  auto m = std::make_shared<Sent>();
  m->handler = std::move(handler);
  // Queue and sender share the message, so it outlives whichever lets go of it first.
  LoopOf(thread).sent.push_back(m);
  sim::proc::WaitUntil([m, thread] { return m->done || !sim::proc::ThreadRuns(thread); }, sim::proc::kNever);
  if (m->done) return true;
  // The wait can end with the message still untaken. Marking it dropped first keeps the receiver
  // from running it later, after the sender has run it below or given up.
  m->dropped = true;
  if (!sim::proc::ThreadRuns(thread)) return false;
  sim::Fault("a message sent to thread " + std::to_string(thread) +
             ", which takes no sent message while the sender waits: on Windows both threads would hang");
  m->handler();
  return true;
}

void SetWindowProcedure(HWND wnd, std::function<LRESULT(UINT, WPARAM, LPARAM)> procedure) {
  Procedures()[wnd] = std::move(procedure);
}

void PostDelayed(uint64_t ms, std::function<void()> action) {
  L().delayed.emplace(sim::Now() + ms, std::move(action));
}

// Gives either a message or an action: a null `*action` on true means `*msg` was filled, otherwise
// the caller runs the action. False means nothing more can come, or the tick limit is reached.
bool Next(MSG* msg, std::function<void()>* action) {
  Loop& l = L();
  *action = nullptr;
  TakeSent(l);
  if (!l.posted.empty()) {
    *msg = l.posted.front();
    l.posted.pop_front();
    return true;
  }
  if (!l.actions.empty()) {
    *action = std::move(l.actions.front());
    l.actions.pop_front();
    return true;
  }
  if (l.quit) {
    *msg = QuitMessage(l);
    l.quit = false;
    return true;
  }
  // Checked after the queues, so posted messages, actions and the quit still come out once the
  // limit is reached.
  if (l.ticks >= kMaxTicksPerRun) return false;
  const int me = sim::proc::CurrentThread();
  if (l.timers.empty() && l.delayed.empty()) {
    // Nothing of its own will come: only another thread can post here. It
    // waits for that, while the others run; alone, nothing can come.
    if (!sim::proc::Together()) return false;
    sim::proc::WaitUntil([me] { return HasInput(me); }, sim::proc::kNever);
    // A sent message alone also ends the wait; the new call handles it and, if nothing else came,
    // waits again.
    return HasInput(me) ? Next(msg, action) : false;
  }
  if (sim::proc::Together()) {
    // Idle until this thread's next event: others run meanwhile, and what
    // they post or send here may come first.
    sim::proc::WaitUntil([me] { return HasInput(me); }, NextEventTime(me));
    if (HasSentMessages(me) || !l.posted.empty() || !l.actions.empty() || l.quit) return Next(msg, action);
  }
  auto earliest = EarliestTimer(l);
  // Delayed work due no later than the next tick runs first.
  if (!l.delayed.empty() &&
      (l.timers.empty() || l.delayed.begin()->first <= earliest->second.due)) {
    auto due = l.delayed.begin();
    // Other threads may already have moved the clock past this time; the difference is unsigned
    // and would then wrap to a huge advance.
    if (due->first > sim::Now()) sim::Advance(due->first - sim::Now());
    *action = std::move(due->second);
    l.delayed.erase(due);
    return true;
  }
  if (earliest->second.due > sim::Now()) sim::Advance(earliest->second.due - sim::Now());
  // As in PeekMessageA, the next tick is counted from now.
  earliest->second.due = sim::Now() + earliest->second.period;
  ++l.ticks;
  *msg = MSG{};
  msg->hwnd = earliest->first.first;
  msg->message = WM_TIMER;
  msg->wParam = earliest->first.second;
  msg->time = static_cast<DWORD>(sim::Now());
  return true;
}

// Drops the window's timers, posted messages and capture, so that nothing reaches it later. The
// queue is found through the window's thread, so another thread must call this while the window is
// still known.
void ForgetWindow(HWND wnd) {
  Loop& l = QueueOf(wnd);
  for (auto it = l.timers.begin(); it != l.timers.end();) {
    if (it->first.first == wnd)
      it = l.timers.erase(it);
    else
      ++it;
  }
  for (auto it = l.posted.begin(); it != l.posted.end();) {
    if (it->hwnd == wnd)
      it = l.posted.erase(it);
    else
      ++it;
  }
  if (l.capture == wnd) l.capture = nullptr;
}

// Counts over all threads of the current process, not just the caller's.
int ActiveTimers() {
  int n = 0;
  for (const auto& l : Loops())
    if (sim::proc::ProcessOfThread(l.first) == sim::proc::Current()) n += static_cast<int>(l.second.timers.size());
  return n;
}


bool IsWaitCursor(HCURSOR cursor) { return cursor == WaitCursor(); }

// A window MoveWindow has not placed gives an empty rectangle.
RECT Placement(HWND wnd) {
  auto it = Placements().find(wnd);
  return it == Placements().end() ? RECT{0, 0, 0, 0} : it->second;
}

}  // namespace msg
}  // namespace sim
