#include "platform/sim/control/msgloop.h"

#include <deque>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"

namespace {

struct Timer {
  UINT period;
  uint64_t due;
};

// Far more ticks than any wait of a test; beyond it the loop counts as stuck.
constexpr int kMaxTicksPerRun = 100000;

struct Loop {
  std::deque<MSG> posted;
  std::deque<std::function<void()>> actions;
  std::multimap<uint64_t, std::function<void()>> delayed;
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  std::map<HWND, RECT> placement;
  int ticks = 0;
};

Loop& L() {
  static Loop l;
  return l;
}

HCURSOR ArrowCursor() { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32512)); }
HCURSOR WaitCursor() { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32514)); }

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      L() = Loop();
      L().cursor = ArrowCursor();
    });
  }
} reset_hook;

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
  if (elapse_ms == 0) elapse_ms = 1;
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
  L().placement[wnd] = RECT{x, y, width, height};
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
  L().posted.push_back(m);
  return TRUE;
}

namespace sim {
namespace msg {

void PostAction(std::function<void()> action) { L().actions.push_back(std::move(action)); }

void PostDelayed(uint64_t ms, std::function<void()> action) {
  L().delayed.emplace(sim::Now() + ms, std::move(action));
}

bool Next(MSG* msg, std::function<void()>* action) {
  Loop& l = L();
  *action = nullptr;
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
  if ((l.timers.empty() && l.delayed.empty()) || l.ticks >= kMaxTicksPerRun) return false;
  auto earliest = l.timers.begin();
  for (auto it = l.timers.begin(); it != l.timers.end(); ++it)
    if (it->second.due < earliest->second.due) earliest = it;
  // Delayed work due no later than the next tick runs first.
  if (!l.delayed.empty() &&
      (l.timers.empty() || l.delayed.begin()->first <= earliest->second.due)) {
    auto due = l.delayed.begin();
    if (due->first > sim::Now()) sim::Advance(due->first - sim::Now());
    *action = std::move(due->second);
    l.delayed.erase(due);
    return true;
  }
  if (earliest->second.due > sim::Now()) sim::Advance(earliest->second.due - sim::Now());
  earliest->second.due = sim::Now() + earliest->second.period;
  ++l.ticks;
  *msg = MSG{};
  msg->hwnd = earliest->first.first;
  msg->message = WM_TIMER;
  msg->wParam = earliest->first.second;
  msg->time = static_cast<DWORD>(sim::Now());
  return true;
}

void ForgetWindow(HWND wnd) {
  Loop& l = L();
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

int ActiveTimers() { return static_cast<int>(L().timers.size()); }


bool IsWaitCursor(HCURSOR cursor) { return cursor == WaitCursor(); }

RECT Placement(HWND wnd) {
  auto it = L().placement.find(wnd);
  return it == L().placement.end() ? RECT{0, 0, 0, 0} : it->second;
}

}  // namespace msg
}  // namespace sim
