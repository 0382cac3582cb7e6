#include "platform/sim/control/kernel.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/process.h"

namespace {

constexpr int kOutsider = -1;

struct Mutex {
  std::string name;
  int owner = 0;  // process; 0 none, kOutsider another program
  int count = 0;
  bool abandoned = false;  // the last owner ended holding it
  bool other_user = false;
};

struct Handle {
  std::shared_ptr<Mutex> mutex;
  int process;
};

// A process blocked on mutexes; a release hands the mutex straight to the
// first waiter, as Windows does, so the releasing process cannot take it back
// before the waiter has run.
struct Waiter {
  int process;
  std::vector<std::shared_ptr<Mutex>> on;
  uint64_t deadline;
  std::shared_ptr<Mutex> given;
  bool given_abandoned = false;
};

struct Kernel {
  std::map<std::string, std::shared_ptr<Mutex>> named;  // by upper-cased name
  std::map<HANDLE, Handle> handles;
  std::vector<Waiter*> waiters;
  bool namespaces = true;
  std::vector<std::string> asked;
};

Kernel& K() {
  static Kernel k;
  return k;
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = AsciiUpper(c);
  return u;
}

std::shared_ptr<Mutex> Named(const std::string& name, bool create) {
  auto it = K().named.find(Upper(name));
  if (it != K().named.end()) return it->second;
  if (!create) return nullptr;
  auto m = std::make_shared<Mutex>();
  m->name = name;
  K().named[Upper(name)] = m;
  return m;
}

// The mutex is free again: the first waiter whose wait is not over gets it.
void HandOn(const std::shared_ptr<Mutex>& m) {
  for (Waiter* w : K().waiters) {
    if (w->given || w->deadline < sim::Now()) continue;
    if (std::find(w->on.begin(), w->on.end(), m) == w->on.end()) continue;
    m->owner = w->process;
    m->count = 1;
    w->given = m;
    w->given_abandoned = m->abandoned;
    m->abandoned = false;
    return;
  }
}

// Takes the mutex for `process` when it is free or already its own.
bool TryTake(Mutex& m, int process, bool* abandoned) {
  if (m.owner == process) {
    ++m.count;
    *abandoned = false;
    return true;
  }
  if (m.owner != 0) return false;
  m.owner = process;
  m.count = 1;
  *abandoned = m.abandoned;
  m.abandoned = false;
  return true;
}

void Abandon(const std::shared_ptr<Mutex>& m) {
  m->owner = 0;
  m->count = 0;
  m->abandoned = true;
  HandOn(m);
}

// A named object lives while a handle to it is open (or while it stands for
// another program's or another user's).
bool Unreferenced(const std::shared_ptr<Mutex>& m) {
  if (m->owner == kOutsider || m->other_user) return false;
  for (const auto& h : K().handles)
    if (h.second.mutex == m) return false;
  return true;
}

struct Hooks {
  Hooks() {
    sim::RegisterReset([] { K() = Kernel(); });
    sim::proc::OnProcessEnd([](int process, bool killed) {
      // Whatever it owned is abandoned; a killed process's handles go with it.
      for (auto& n : K().named)
        if (n.second->owner == process) Abandon(n.second);
      if (!killed) return;
      for (auto it = K().handles.begin(); it != K().handles.end();) {
        if (it->second.process == process)
          it = K().handles.erase(it);
        else
          ++it;
      }
      for (auto it = K().named.begin(); it != K().named.end();) {
        if (Unreferenced(it->second))
          it = K().named.erase(it);
        else
          ++it;
      }
    });
  }
} hooks;

Handle* FindHandle(HANDLE h) {
  auto it = K().handles.find(h);
  if (it == K().handles.end() || it->second.process != sim::proc::Current()) return nullptr;
  return &it->second;
}

// A backslash in an object's name: where the system has namespaces, one of
// them ("Global\\", "Local\\") may start the name; any other backslash, or
// any at all on a system without them, names a path that is not there.
bool NamesAMissingPath(const std::string& name) {
  const size_t slash = name.find('\\');
  if (slash == std::string::npos) return false;
  if (!K().namespaces) return true;
  const std::string space = name.substr(0, slash);
  if (!EqualsIgnoringAsciiCase(space, "Global") && !EqualsIgnoringAsciiCase(space, "Local")) return true;
  return name.find('\\', slash + 1) != std::string::npos;
}

// The common body of the two waits: mutexes (any one) and, with `input`, the
// calling process's messages.
DWORD Wait(DWORD count, const HANDLE* handles, DWORD ms, bool input) {
  std::vector<std::shared_ptr<Mutex>> on;
  for (DWORD i = 0; i < count; ++i) {
    Handle* h = handles ? FindHandle(handles[i]) : nullptr;
    if (!h) {
      sim::SetError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    on.push_back(h->mutex);
  }
  const int me = sim::proc::Current();
  const uint64_t deadline = ms == INFINITE ? sim::proc::kNever : sim::Now() + ms;
  for (;;) {
    for (DWORD i = 0; i < count; ++i) {
      bool abandoned = false;
      if (TryTake(*on[i], me, &abandoned)) return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (input && sim::msg::HasInput(me)) return WAIT_OBJECT_0 + count;
    if (sim::Now() >= deadline) return WAIT_TIMEOUT;
    Waiter w{me, on, deadline, nullptr, false};
    K().waiters.push_back(&w);
    uint64_t wake_at = deadline;
    if (input) wake_at = std::min(wake_at, sim::msg::NextEventTime(me));
    const bool woken = sim::proc::WaitUntil(
        [&w, me, input] {
          if (w.given) return true;
          for (const auto& m : w.on)
            if (m->owner == 0 || m->owner == me) return true;
          return input && sim::msg::HasInput(me);
        },
        wake_at);
    K().waiters.erase(std::find(K().waiters.begin(), K().waiters.end(), &w));
    if (w.given) {
      for (DWORD i = 0; i < count; ++i)
        if (on[i] == w.given) return (w.given_abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (!woken) {
      // Nothing can ever end this wait: on Windows the thread would hang.
      sim::Enter("sim:WaitStalled");
      sim::SetError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name) {
  (void)security;
  const std::string n = name ? name : "";
  if (sim::Enter("CreateMutexA", n)) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  K().asked.push_back(n);
  if (NamesAMissingPath(n)) {
    sim::SetError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::shared_ptr<Mutex> m;
  bool existed = false;
  if (n.empty()) {
    m = std::make_shared<Mutex>();
  } else {
    existed = Named(n, false) != nullptr;
    m = Named(n, true);
  }
  if (m->other_user) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE h = sim::NewHandle();
  K().handles[h] = Handle{m, sim::proc::Current()};
  sim::Acquire(sim::Res::Kernel, h, "mutex " + n);
  if (initial_owner) {
    bool abandoned = false;
    TryTake(*m, sim::proc::Current(), &abandoned);
  }
  sim::SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (sim::Enter("ReleaseMutex")) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Handle* h = FindHandle(mutex);
  if (!h) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Mutex& m = *h->mutex;
  if (m.owner != sim::proc::Current()) {
    sim::SetError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--m.count == 0) {
    m.owner = 0;
    HandOn(h->mutex);
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (sim::Enter("CloseHandle")) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!FindHandle(handle)) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Mutex> m = K().handles[handle].mutex;
  K().handles.erase(handle);
  sim::Release(sim::Res::Kernel, handle);
  if (Unreferenced(m)) {
    for (auto it = K().named.begin(); it != K().named.end(); ++it)
      if (it->second == m) {
        K().named.erase(it);
        break;
      }
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
  if (sim::Enter("WaitForSingleObject", std::to_string(ms))) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return Wait(1, &handle, ms, false);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask) {
  (void)wait_all;
  if (sim::Enter("MsgWaitForMultipleObjects", std::to_string(count) + " " + std::to_string(ms))) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return Wait(count, handles, ms, wake_mask != 0);
}

DWORD GetTickCount(void) { return static_cast<DWORD>(sim::Now()); }

DWORD GetCurrentProcessId(void) {
  return static_cast<DWORD>(1000 + sim::proc::Current());
}

namespace sim {
namespace kernel {

void HoldByOutsider(const std::string& name) {
  std::shared_ptr<Mutex> m = Named(name, true);
  m->owner = kOutsider;
  m->count = 1;
}
void ReleaseByOutsider(const std::string& name) {
  if (std::shared_ptr<Mutex> m = Named(name, false)) {
    m->owner = 0;
    m->count = 0;
    HandOn(m);
  }
}
void AbandonByOutsider(const std::string& name) {
  if (std::shared_ptr<Mutex> m = Named(name, false)) Abandon(m);
}
void OwnedByOtherUser(const std::string& name, bool other) { Named(name, true)->other_user = other; }
void SetNamespacesSupported(bool supported) { K().namespaces = supported; }
bool MutexExists(const std::string& name) { return Named(name, false) != nullptr; }
int MutexOwner(const std::string& name) {
  std::shared_ptr<Mutex> m = Named(name, false);
  return m ? m->owner : 0;
}
int OpenHandles() {
  int n = 0;
  for (const auto& h : K().handles) n += h.second.process == sim::proc::Current();
  return n;
}
const std::vector<std::string>& MutexNamesAsked() { return K().asked; }

}  // namespace kernel
}  // namespace sim
