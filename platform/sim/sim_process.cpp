#include "platform/sim/control/process.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sim/control/core.h"

namespace sim {
namespace proc {
namespace {

struct Proc {
  int id = 0;
  bool waiting = false;
  bool ended = false;
  std::function<bool()> ready;
  uint64_t wake_at = kNever;
};

struct Scheduler {
  std::mutex lock;
  std::condition_variable turn;
  bool together = false;
  int running = 0;  // the process allowed to run while together
  std::vector<Proc> procs;
};

Scheduler& S() {
  static Scheduler s;
  return s;
}

int g_current = 1;
int g_next_id = 2;

std::vector<std::function<void(int, bool)>>& Hooks() {
  static std::vector<std::function<void(int, bool)>> hooks;
  return hooks;
}

std::vector<std::function<void(int, int)>>& StartHooks() {
  static std::vector<std::function<void(int, int)>> hooks;
  return hooks;
}

void StartProcess(int id, int parent) {
  for (auto& hook : StartHooks()) hook(id, parent);
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      g_current = 1;
      g_next_id = 2;
    });
  }
} reset_hook;

void EndProcess(int id, bool killed) {
  for (auto& hook : Hooks()) hook(id, killed);
}

Proc* Find(int id) {
  for (Proc& p : S().procs)
    if (p.id == id) return &p;
  return nullptr;
}

// The process to run next: one whose wait is over now (the one after `from`
// first, so none is starved), else the one that wakes first on the clock,
// whose time then comes. Null when every process waits for ever.
Proc* PickNext(int from) {
  std::vector<Proc>& procs = S().procs;
  size_t start = 0;
  for (size_t i = 0; i < procs.size(); ++i)
    if (procs[i].id == from) start = i + 1;
  for (size_t k = 0; k < procs.size(); ++k) {
    Proc& p = procs[(start + k) % procs.size()];
    if (p.ended || !p.waiting) continue;
    if (p.ready && p.ready()) return &p;
  }
  Proc* earliest = nullptr;
  for (size_t k = 0; k < procs.size(); ++k) {
    Proc& p = procs[(start + k) % procs.size()];
    if (p.ended || !p.waiting || p.wake_at == kNever) continue;
    if (!earliest || p.wake_at < earliest->wake_at) earliest = &p;
  }
  if (earliest && earliest->wake_at > sim::Now()) sim::Advance(earliest->wake_at - sim::Now());
  return earliest;
}

// Hands the baton to `next` and, unless that is the caller, waits for it to
// come back. Called with the lock held.
void SwitchTo(std::unique_lock<std::mutex>& held, Proc* next, int me) {
  if (!next || next->id == me) {
    g_current = me;
    return;
  }
  S().running = next->id;
  g_current = next->id;
  S().turn.notify_all();
  S().turn.wait(held, [me] { return S().running == me; });
  g_current = me;
}

}  // namespace

int Current() { return g_current; }

bool Together() { return S().together; }

void Kill() {
  const int old = g_current;
  const int next = g_next_id++;
  StartProcess(next, old);
  EndProcess(old, true);
  g_current = next;
  if (S().together) {
    if (Proc* p = Find(old)) p->id = g_current;
    S().running = g_current;
  }
}

void OnProcessEnd(std::function<void(int, bool)> hook) { Hooks().push_back(std::move(hook)); }
void OnProcessStart(std::function<void(int, int)> hook) { StartHooks().push_back(std::move(hook)); }

bool WaitUntil(const std::function<bool()>& ready, uint64_t wake_at) {
  if (!S().together) {
    // Nothing else runs: only the clock can end the wait.
    if (ready()) return true;
    if (wake_at == kNever) return false;
    if (wake_at > sim::Now()) sim::Advance(wake_at - sim::Now());
    return true;
  }
  std::unique_lock<std::mutex> held(S().lock);
  const int me = g_current;
  Proc* self = Find(me);
  self->waiting = true;
  self->ready = ready;
  self->wake_at = wake_at;
  Proc* next = PickNext(me);
  bool woken = next != nullptr;
  SwitchTo(held, next, me);
  self = Find(me);
  self->waiting = false;
  self->ready = nullptr;
  self->wake_at = kNever;
  return woken;
}

void RunTogether(const std::vector<std::function<void()>>& bodies) {
  if (bodies.empty()) return;
  Scheduler& s = S();
  {
    std::lock_guard<std::mutex> held(s.lock);
    s.procs.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
      Proc p;
      p.id = i == 0 ? g_current : g_next_id++;
      if (i > 0) StartProcess(p.id, g_current);
      // The others are ready to start as soon as the first one blocks.
      if (i > 0) {
        p.waiting = true;
        p.ready = [] { return true; };
      }
      s.procs.push_back(p);
    }
    s.together = true;
    s.running = s.procs[0].id;
  }
  const int first = s.procs[0].id;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const int id = s.procs[i].id;
    threads.emplace_back([id, &bodies, i] {
      std::unique_lock<std::mutex> held(S().lock);
      S().turn.wait(held, [id] { return S().running == id; });
      g_current = id;
      Proc* self = Find(id);
      self->waiting = false;
      self->ready = nullptr;
      held.unlock();
      bodies[i]();
      held.lock();
      EndProcess(g_current, false);
      self = Find(g_current);
      self->ended = true;
      self->waiting = false;
      // The baton goes on; with every process waiting for ever, the first
      // of them is woken to find its wait failed.
      Proc* next = PickNext(g_current);
      if (!next) {
        for (Proc& p : S().procs)
          if (!p.ended) {
            next = &p;
            break;
          }
      }
      S().running = next ? next->id : 0;
      if (next) g_current = next->id;
      S().turn.notify_all();
    });
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> held(s.lock);
  s.together = false;
  s.procs.clear();
  s.running = 0;
  g_current = first;
}

}  // namespace proc
}  // namespace sim
