#include "platform/sim/control/process.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/sim/control/core.h"

namespace sim {
namespace proc {
namespace {

// A simulated thread: a body of RunTogether, a thread a process started, or
// the test's own thread. Each runs on a host thread of its own (the test's
// own on the test's), and only the one holding the baton runs.
struct Entity {
  int key = 0;      // never reused, also across resets
  int process = 0;
  int thread = 0;
  bool waiting = false;
  bool ended = false;
  bool suspended = false;  // the test's own thread while RunTogether runs
  std::function<bool()> ready;
  uint64_t wake_at = kNever;
};

struct Scheduler {
  std::mutex lock;
  std::condition_variable turn;
  int together = 0;  // RunTogether calls running
  int running = 0;   // the key of the entity allowed to run
  std::vector<Entity> entities;
  std::map<int, int> thread_process;  // every thread of the run, and its process
};

// Never destroyed: a host thread whose simulated thread never ended (its
// process gone, or the machine reset) stays blocked on it until the end.
Scheduler& S() {
  static Scheduler* s = new Scheduler;
  return *s;
}

int g_process = 1;
int g_thread = 1;
int g_key = 1;  // the running entity
int g_next_process = 2;
int g_next_thread = 2;
int g_next_key = 2;

std::vector<std::function<void(int, bool)>>& Hooks() {
  static std::vector<std::function<void(int, bool)>> hooks;
  return hooks;
}
std::vector<std::function<void(int, int)>>& StartHooks() {
  static std::vector<std::function<void(int, int)>> hooks;
  return hooks;
}
// What tests run at the start of each thread a process starts.
std::vector<std::function<void()>>& ThreadStarts() {
  static std::vector<std::function<void()>> starts;
  return starts;
}
std::vector<std::function<void(int, int, bool)>>& ThreadEndHooks() {
  static std::vector<std::function<void(int, int, bool)>> hooks;
  return hooks;
}

// The test's own thread, as a reset leaves it: the only one.
void Fresh() {
  std::lock_guard<std::mutex> held(S().lock);
  // Threads of an earlier test that never ended stay blocked where they are.
  S().entities.clear();
  S().thread_process.clear();
  ThreadStarts().clear();
  g_process = 1;
  g_thread = 1;
  g_next_process = 2;
  g_next_thread = 2;
  g_key = g_next_key++;
  Entity main;
  main.key = g_key;
  main.process = g_process;
  main.thread = g_thread;
  S().entities.push_back(main);
  S().thread_process[g_thread] = g_process;
  S().running = g_key;
}

struct ResetHook {
  ResetHook() {
    Fresh();
    sim::RegisterReset(Fresh);
  }
} reset_hook;

Entity* Find(int key) {
  for (Entity& e : S().entities)
    if (e.key == key) return &e;
  return nullptr;
}

bool Live(const Entity& e) { return !e.ended && !e.suspended; }

void EndThread(int thread, int process, bool killed) {
  for (auto& hook : ThreadEndHooks()) hook(thread, process, killed);
}

void EndProcess(int id, bool killed) {
  for (auto& hook : Hooks()) hook(id, killed);
}

void StartProcess(int id, int parent) {
  for (auto& hook : StartHooks()) hook(id, parent);
}

// Every other thread of a process ends with it, as its process's exit ends
// them; called with the lock held.
void EndOtherThreads(int process, int except_key, bool killed) {
  for (Entity& e : S().entities) {
    // The test's own thread, suspended while RunTogether runs its process's
    // first body, goes on afterwards.
    if (e.process != process || e.key == except_key || e.ended || e.suspended) continue;
    e.ended = true;
    e.waiting = false;
    EndThread(e.thread, e.process, killed);
  }
}

// The entity to run next: one whose wait is over now (the one after `from`
// first, so none is starved), else the one that wakes first on the clock,
// whose time then comes. Null when every one waits for ever.
Entity* PickNext(int from) {
  std::vector<Entity>& all = S().entities;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].key == from) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    Entity& e = all[(start + k) % all.size()];
    if (!Live(e) || !e.waiting) continue;
    if (e.ready && e.ready()) return &e;
  }
  Entity* earliest = nullptr;
  for (size_t k = 0; k < all.size(); ++k) {
    Entity& e = all[(start + k) % all.size()];
    if (!Live(e) || !e.waiting || e.wake_at == kNever) continue;
    if (!earliest || e.wake_at < earliest->wake_at) earliest = &e;
  }
  if (earliest && earliest->wake_at > sim::Now()) sim::Advance(earliest->wake_at - sim::Now());
  return earliest;
}

void Become(const Entity& e) {
  g_key = e.key;
  g_process = e.process;
  g_thread = e.thread;
}

// Hands the baton to `next` and, unless that is the caller, waits for it to
// come back. Called with the lock held.
void SwitchTo(std::unique_lock<std::mutex>& held, Entity* next, int me) {
  if (!next || next->key == me) {
    if (Entity* self = Find(me)) Become(*self);
    return;
  }
  S().running = next->key;
  Become(*next);
  S().turn.notify_all();
  S().turn.wait(held, [me] { return S().running == me; });
  if (Entity* self = Find(me)) Become(*self);
}

// A host thread's part once its simulated thread's body has returned: the
// baton goes on; with every other one waiting for ever, the first live one
// is woken to find its wait failed. Called with the lock held.
void PassOn(int me) {
  Entity* next = PickNext(me);
  if (!next) {
    for (Entity& e : S().entities)
      if (Live(e) && e.key != me) {
        next = &e;
        break;
      }
  }
  S().running = next ? next->key : 0;
  if (next) Become(*next);
  S().turn.notify_all();
}

// Waits for the baton on a new host thread, then runs as `key`.
void Await(std::unique_lock<std::mutex>& held, int key) {
  S().turn.wait(held, [key] { return S().running == key; });
  Entity* self = Find(key);
  Become(*self);
  self->waiting = false;
  self->ready = nullptr;
}

bool Alone(int me) {
  for (const Entity& e : S().entities)
    if (e.key != me && Live(e)) return false;
  return true;
}

}  // namespace

int Current() { return g_process; }
int CurrentThread() { return g_thread; }

// Read by the thread holding the baton, the only one that changes the
// scheduler (and only under its lock), so without the lock: these may be
// asked from a wait's condition, which runs with the lock held.
int ProcessOfThread(int thread) {
  auto it = S().thread_process.find(thread);
  return it == S().thread_process.end() ? 0 : it->second;
}

bool ThreadRuns(int thread) {
  for (const Entity& e : S().entities)
    if (e.thread == thread && !e.ended) return true;
  return false;
}

bool Together() { return !Alone(g_key); }

void Kill() {
  std::unique_lock<std::mutex> held(S().lock);
  const int old = g_process, old_thread = g_thread;
  const int next = g_next_process++;
  const int thread = g_next_thread++;
  S().thread_process[thread] = next;
  EndOtherThreads(old, g_key, true);
  held.unlock();
  StartProcess(next, old);
  EndThread(old_thread, old, true);
  EndProcess(old, true);
  held.lock();
  if (Entity* self = Find(g_key)) {
    self->process = next;
    self->thread = thread;
    Become(*self);
  }
}

void OnProcessEnd(std::function<void(int, bool)> hook) { Hooks().push_back(std::move(hook)); }
void OnProcessStart(std::function<void(int, int)> hook) { StartHooks().push_back(std::move(hook)); }
void OnThreadEnd(std::function<void(int thread, int process, bool killed)> hook) {
  ThreadEndHooks().push_back(std::move(hook));
}

bool WaitUntil(const std::function<bool()>& ready, uint64_t wake_at) {
  std::unique_lock<std::mutex> held(S().lock);
  const int me = g_key;
  if (Alone(me)) {
    held.unlock();
    // Nothing else runs: only the clock can end the wait.
    if (ready()) return true;
    if (wake_at == kNever) return false;
    if (wake_at > sim::Now()) sim::Advance(wake_at - sim::Now());
    return true;
  }
  Entity* self = Find(me);
  self->waiting = true;
  self->ready = ready;
  self->wake_at = wake_at;
  Entity* next = PickNext(me);
  const bool woken = next != nullptr;
  SwitchTo(held, next, me);
  if ((self = Find(me))) {
    self->waiting = false;
    self->ready = nullptr;
    self->wake_at = kNever;
  }
  return woken;
}

int StartThread(std::function<void()> body) {
  std::unique_lock<std::mutex> held(S().lock);
  Entity e;
  e.key = g_next_key++;
  e.process = g_process;
  e.thread = g_next_thread++;
  // Ready to start as soon as its maker blocks.
  e.waiting = true;
  e.ready = [] { return true; };
  S().entities.push_back(e);
  S().thread_process[e.thread] = e.process;
  const int key = e.key;
  const std::vector<std::function<void()>> starts = ThreadStarts();
  std::thread([key, body, starts] {
    std::unique_lock<std::mutex> held(S().lock);
    Await(held, key);
    held.unlock();
    for (const auto& start : starts) start();
    body();
    held.lock();
    Entity* self = Find(key);
    if (!self || self->ended) return;  // the machine was reset meanwhile
    self->ended = true;
    self->waiting = false;
    const int thread = self->thread, process = self->process;
    held.unlock();
    EndThread(thread, process, false);
    held.lock();
    PassOn(key);
  }).detach();
  return e.thread;
}

void AtThreadStart(std::function<void()> fn) { ThreadStarts().push_back(std::move(fn)); }

void RunOnNewThread(const std::function<void()>& body) {
  bool done = false;
  StartThread([&body, &done] {
    body();
    done = true;
  });
  WaitUntil([&done] { return done; }, kNever);
}

void RunTogether(const std::vector<std::function<void()>>& bodies) {
  if (bodies.empty()) return;
  Scheduler& s = S();
  std::vector<int> keys;
  int main_key = 0;
  std::vector<std::pair<int, int>> started;  // (process, parent)
  {
    std::lock_guard<std::mutex> held(s.lock);
    main_key = g_key;
    Entity* main = Find(main_key);
    for (size_t i = 0; i < bodies.size(); ++i) {
      Entity e;
      e.key = g_next_key++;
      // The first body is the calling thread's own process and thread; the
      // others are new processes.
      e.process = i == 0 ? g_process : g_next_process++;
      e.thread = i == 0 ? g_thread : g_next_thread++;
      if (i > 0) {
        e.waiting = true;
        e.ready = [] { return true; };
        started.push_back({e.process, g_process});
      }
      s.thread_process[e.thread] = e.process;
      keys.push_back(e.key);
      s.entities.push_back(e);
    }
    main = Find(main_key);
    main->suspended = true;
    ++s.together;
    s.running = keys[0];
  }
  for (const auto& p : started) StartProcess(p.first, p.second);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const int key = keys[i];
    threads.emplace_back([key, &bodies, i] {
      std::unique_lock<std::mutex> held(S().lock);
      Await(held, key);
      held.unlock();
      bodies[i]();
      held.lock();
      Entity* self = Find(key);
      if (!self) return;
      self->ended = true;
      self->waiting = false;
      const int thread = self->thread, process = self->process;
      // The body's end is its process's exit: its other threads end too.
      EndOtherThreads(process, key, false);
      held.unlock();
      EndThread(thread, process, false);
      EndProcess(process, false);
      held.lock();
      PassOn(key);
    });
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> held(s.lock);
  --s.together;
  for (auto it = s.entities.begin(); it != s.entities.end();) {
    const bool body = std::find(keys.begin(), keys.end(), it->key) != keys.end();
    if (body || (it->ended && it->key != main_key))
      it = s.entities.erase(it);
    else
      ++it;
  }
  if (Entity* main = Find(main_key)) {
    main->suspended = false;
    Become(*main);
  }
  s.running = main_key;
}

}  // namespace proc
}  // namespace sim
