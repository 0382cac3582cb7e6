#include "platform/sim/control/kernel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/security.h"
#include "platform/sim/control/system.h"

namespace {

constexpr int kOutsider = -1;

// What generic rights stand for on a mutex.
const sim::security::GenericMapping kMutexRights = {READ_CONTROL | MUTANT_QUERY_STATE, READ_CONTROL,
                                                    READ_CONTROL | SYNCHRONIZE, MUTEX_ALL_ACCESS};

struct Object {
  enum Kind { Mutex, Thread, Token } kind = Mutex;
  // A mutex.
  std::string key;  // its name in the namespace it lives in; empty: unnamed
  std::string name;
  int owner = 0;  // the owning thread; 0 none, kOutsider another program
  int count = 0;
  bool abandoned = false;  // the last owner ended holding it
  bool other_user = false;  // stands for another user's process holding a handle
  sim::security::Dacl dacl;
  // A thread.
  int thread = 0;
  bool ended = false;
  DWORD exit_code = STILL_ACTIVE;
  // A token: its user.
  std::string sid;
};

struct Handle {
  std::shared_ptr<Object> object;
  int process;
  DWORD access;
};

// A thread blocked on mutexes; a release hands the mutex straight to the
// first waiter, as Windows does, so the releasing thread cannot take it back
// before the waiter has run.
struct Waiter {
  int thread;
  std::vector<std::shared_ptr<Object>> on;
  uint64_t deadline;
  std::shared_ptr<Object> given;
  bool given_abandoned = false;
};

struct Kernel {
  std::map<std::string, std::shared_ptr<Object>> named;  // by namespace key
  std::map<HANDLE, Handle> handles;
  std::vector<Waiter*> waiters;
  std::map<int, std::shared_ptr<Object>> threads;  // by thread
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

bool StartsWithSpace(const std::string& name, const char* space) {
  const size_t n = std::strlen(space);
  return name.size() > n && name[n] == '\\' && EqualsIgnoringAsciiCase(name.substr(0, n), space);
}

// A name in the namespace it lives in: "Global\" names the machine's, any
// other the current session's; a system without namespaces has one.
std::string KeyOf(const std::string& name) {
  if (!K().namespaces) return Upper(name);
  if (StartsWithSpace(name, "Global")) return "GLOBAL\\" + Upper(name.substr(7));
  const std::string local = StartsWithSpace(name, "Local") ? name.substr(6) : name;
  return "SESSION" + std::to_string(sim::users::CurrentSession()) + "\\" + Upper(local);
}

std::shared_ptr<Object> Named(const std::string& name, bool create) {
  const std::string key = KeyOf(name);
  auto it = K().named.find(key);
  if (it != K().named.end()) return it->second;
  if (!create) return nullptr;
  auto m = std::make_shared<Object>();
  m->key = key;
  m->name = name;
  m->dacl = sim::security::DefaultDacl();
  K().named[key] = m;
  return m;
}

// The mutex is free again: the first waiter whose wait is not over gets it.
void HandOn(const std::shared_ptr<Object>& m) {
  for (Waiter* w : K().waiters) {
    if (w->given || w->deadline < sim::Now()) continue;
    if (std::find(w->on.begin(), w->on.end(), m) == w->on.end()) continue;
    m->owner = w->thread;
    m->count = 1;
    w->given = m;
    w->given_abandoned = m->abandoned;
    m->abandoned = false;
    return;
  }
}

// Takes the mutex for `thread` when it is free or already its own.
bool TryTake(Object& m, int thread, bool* abandoned) {
  if (m.owner == thread) {
    ++m.count;
    *abandoned = false;
    return true;
  }
  if (m.owner != 0) return false;
  m.owner = thread;
  m.count = 1;
  *abandoned = m.abandoned;
  m.abandoned = false;
  return true;
}

void Abandon(const std::shared_ptr<Object>& m) {
  m->owner = 0;
  m->count = 0;
  m->abandoned = true;
  HandOn(m);
}

// A named object lives while a handle to it is open (or while it stands for
// another program's or another user's).
bool Unreferenced(const std::shared_ptr<Object>& m) {
  if (m->owner == kOutsider || m->other_user) return false;
  for (const auto& h : K().handles)
    if (h.second.object == m) return false;
  return true;
}

void DropUnreferencedNames() {
  for (auto it = K().named.begin(); it != K().named.end();) {
    if (Unreferenced(it->second))
      it = K().named.erase(it);
    else
      ++it;
  }
}

// Every mutex a handle or a name holds.
std::set<std::shared_ptr<Object>> Mutexes() {
  std::set<std::shared_ptr<Object>> all;
  for (const auto& n : K().named) all.insert(n.second);
  for (const auto& h : K().handles)
    if (h.second.object->kind == Object::Mutex) all.insert(h.second.object);
  return all;
}

struct Hooks {
  Hooks() {
    sim::RegisterReset([] { K() = Kernel(); });
    // A thread's end abandons what it owns and ends the waits on it.
    sim::proc::OnThreadEnd([](int thread, int, bool killed) {
      for (const auto& m : Mutexes())
        if (m->owner == thread) Abandon(m);
      auto it = K().threads.find(thread);
      if (it != K().threads.end()) {
        it->second->ended = true;
        if (killed && it->second->exit_code == STILL_ACTIVE) it->second->exit_code = 1;
      }
    });
    // A killed process's handles go with it.
    sim::proc::OnProcessEnd([](int process, bool killed) {
      if (!killed) return;
      for (auto it = K().handles.begin(); it != K().handles.end();) {
        if (it->second.process == process)
          it = K().handles.erase(it);
        else
          ++it;
      }
      DropUnreferencedNames();
    });
  }
} hooks;

Handle* FindHandle(HANDLE h) {
  auto it = K().handles.find(h);
  if (it == K().handles.end() || it->second.process != sim::proc::Current()) return nullptr;
  return &it->second;
}

HANDLE NewHandleTo(const std::shared_ptr<Object>& object, DWORD access, const std::string& what) {
  HANDLE h = sim::NewHandle();
  K().handles[h] = Handle{object, sim::proc::Current(), access};
  sim::Acquire(sim::Res::Kernel, h, what);
  return h;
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

// The 95/98 family has no security: every object opens for everyone.
bool Secured() { return sim::sys::PlatformId() == VER_PLATFORM_WIN32_NT; }

DWORD ThreadIdOf(int thread) { return static_cast<DWORD>(0x10000 + 4 * thread); }

// Whether the thread's queue holds what a message wait with `mask` wakes for:
// messages other threads sent (QS_SENDMESSAGE), or any other input.
bool WakesFor(int thread, DWORD mask) {
  if ((mask & QS_SENDMESSAGE) && sim::msg::HasSentMessages(thread)) return true;
  return (mask & ~static_cast<DWORD>(QS_SENDMESSAGE)) != 0 && sim::msg::HasInput(thread);
}

// The common body of the two waits: mutexes and threads (any one) and, with
// a wake mask, the calling thread's messages.
DWORD Wait(DWORD count, const HANDLE* handles, DWORD ms, DWORD mask) {
  std::vector<std::shared_ptr<Object>> on;
  for (DWORD i = 0; i < count; ++i) {
    Handle* h = handles ? FindHandle(handles[i]) : nullptr;
    if (!h || h->object->kind == Object::Token) {
      sim::SetError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    on.push_back(h->object);
  }
  const int me = sim::proc::CurrentThread();
  const uint64_t deadline = ms == INFINITE ? sim::proc::kNever : sim::Now() + ms;
  for (;;) {
    for (DWORD i = 0; i < count; ++i) {
      if (on[i]->kind == Object::Thread) {
        if (on[i]->ended) return WAIT_OBJECT_0 + i;
        continue;
      }
      bool abandoned = false;
      if (TryTake(*on[i], me, &abandoned)) return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (WakesFor(me, mask)) return WAIT_OBJECT_0 + count;
    if (sim::Now() >= deadline) return WAIT_TIMEOUT;
    Waiter w{me, on, deadline, nullptr, false};
    K().waiters.push_back(&w);
    uint64_t wake_at = deadline;
    // Sent messages come only from other threads; the rest may be due on the clock.
    if (mask & ~static_cast<DWORD>(QS_SENDMESSAGE)) wake_at = std::min(wake_at, sim::msg::NextEventTime(me));
    const bool woken = sim::proc::WaitUntil(
        [&w, me, mask] {
          if (w.given) return true;
          for (const auto& o : w.on) {
            if (o->kind == Object::Thread ? o->ended : (o->owner == 0 || o->owner == me)) return true;
          }
          return WakesFor(me, mask);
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

// The access list a new mutex gets: its creator's descriptor's, else the
// creator's default; false when the descriptor is none.
bool DaclOf(LPSECURITY_ATTRIBUTES security, sim::security::Dacl* dacl) {
  *dacl = sim::security::DefaultDacl();
  if (!security || !security->lpSecurityDescriptor) return true;
  sim::security::Dacl given;
  if (!sim::security::ReadDescriptor(security->lpSecurityDescriptor, &given)) return false;
  if (given.from_descriptor) *dacl = given;
  return true;
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name) {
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
  sim::security::Dacl dacl;
  if (Secured() && !DaclOf(security, &dacl)) {
    sim::SetError(ERROR_INVALID_SECURITY_DESCR);
    return nullptr;
  }
  std::shared_ptr<Object> m = n.empty() ? nullptr : Named(n, false);
  const bool existed = m != nullptr;
  if (existed) {
    // Opening an existing one asks for every right of a mutex.
    if (Secured() && !sim::security::Granted(m->dacl, MUTEX_ALL_ACCESS, kMutexRights)) {
      sim::SetError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  } else {
    m = n.empty() ? std::make_shared<Object>() : Named(n, true);
    m->dacl = dacl;
  }
  HANDLE h = NewHandleTo(m, MUTEX_ALL_ACCESS, "mutex " + n);
  if (initial_owner) {
    bool abandoned = false;
    TryTake(*m, sim::proc::CurrentThread(), &abandoned);
  }
  sim::SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name) {
  (void)inherit;
  if (sim::Enter("OpenMutexA", name ? name : "(null)")) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!name) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  K().asked.push_back(name);
  if (NamesAMissingPath(name)) {
    sim::SetError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::shared_ptr<Object> m = Named(name, false);
  if (!m) {
    sim::SetError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (Secured() && !sim::security::Granted(m->dacl, access, kMutexRights)) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return NewHandleTo(m, access, std::string("mutex ") + name);
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (sim::Enter("ReleaseMutex")) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Handle* h = FindHandle(mutex);
  if (!h || h->object->kind != Object::Mutex) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Object& m = *h->object;
  if (m.owner != sim::proc::CurrentThread()) {
    sim::SetError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--m.count == 0) {
    m.owner = 0;
    HandOn(h->object);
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
  std::shared_ptr<Object> object = K().handles[handle].object;
  K().handles.erase(handle);
  sim::Release(sim::Res::Kernel, handle);
  if (object->kind == Object::Mutex && !object->key.empty() && Unreferenced(object)) K().named.erase(object->key);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
  if (sim::Enter("WaitForSingleObject", std::to_string(ms))) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return Wait(1, &handle, ms, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask) {
  (void)wait_all;
  if (sim::Enter("MsgWaitForMultipleObjects", std::to_string(count) + " " + std::to_string(ms))) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return Wait(count, handles, ms, wake_mask);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id) {
  (void)security;
  (void)stack_size;
  if (sim::Enter("CreateThread")) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A thread that starts suspended is not modelled; nor is one without a routine.
  if (!start || (flags & CREATE_SUSPENDED)) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<Object>();
  thread->kind = Object::Thread;
  thread->thread = sim::proc::StartThread([thread, start, parameter] { thread->exit_code = start(parameter); });
  K().threads[thread->thread] = thread;
  if (thread_id) *thread_id = ThreadIdOf(thread->thread);
  return NewHandleTo(thread, 0x1FFFFF, "thread");
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
  if (sim::Enter("GetExitCodeThread")) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Handle* h = FindHandle(thread);
  if (!h || h->object->kind != Object::Thread) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!code) {
    sim::SetError(ERROR_NOACCESS);
    return FALSE;
  }
  *code = h->object->ended ? h->object->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId(void) { return ThreadIdOf(sim::proc::CurrentThread()); }

DWORD GetTickCount(void) { return static_cast<DWORD>(sim::Now()); }

DWORD GetCurrentProcessId(void) {
  return static_cast<DWORD>(1000 + sim::proc::Current());
}

BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (sim::Enter("OpenProcessToken")) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!Secured()) {
    sim::SetError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (process != GetCurrentProcess()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!token) {
    sim::SetError(ERROR_NOACCESS);
    return FALSE;
  }
  auto t = std::make_shared<Object>();
  t->kind = Object::Token;
  t->sid = sim::users::CurrentSid();
  *token = NewHandleTo(t, access, "token");
  return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class, LPVOID information,
                         DWORD length, PDWORD returned) {
  if (sim::Enter("GetTokenInformation", std::to_string(information_class) + " length=" + std::to_string(length))) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!Secured()) {
    sim::SetError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  Handle* h = FindHandle(token);
  if (!h || h->object->kind != Object::Token) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(h->access & TOKEN_QUERY)) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!returned) {
    sim::SetError(ERROR_NOACCESS);
    return FALSE;
  }
  // Only the user is modelled.
  if (information_class != TokenUser) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string sid = sim::security::SidBytes(h->object->sid);
  const DWORD need = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *returned = need;
  if (!information || length < need) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(information);
  BYTE* sid_at = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
  std::memcpy(sid_at, sid.data(), sid.size());
  user->User.Sid = sid_at;
  user->User.Attributes = 0;
  return TRUE;
}

namespace sim {
namespace kernel {

void HoldByOutsider(const std::string& name) {
  std::shared_ptr<Object> m = Named(name, true);
  m->owner = kOutsider;
  m->count = 1;
}
void ReleaseByOutsider(const std::string& name) {
  if (std::shared_ptr<Object> m = Named(name, false)) {
    m->owner = 0;
    m->count = 0;
    HandOn(m);
  }
}
void AbandonByOutsider(const std::string& name) {
  if (std::shared_ptr<Object> m = Named(name, false)) Abandon(m);
}
void OwnedByOtherUser(const std::string& name, bool other) {
  if (!other) {
    if (std::shared_ptr<Object> m = Named(name, false)) {
      m->other_user = false;
      if (Unreferenced(m)) K().named.erase(m->key);
    }
    return;
  }
  std::shared_ptr<Object> m = Named(name, true);
  m->other_user = true;
  // Made by that user's process with its default access list.
  m->dacl = sim::security::Dacl();
  m->dacl.aces.push_back({true, false, GENERIC_ALL, sim::users::SidOf("another user")});
}
void SetNamespacesSupported(bool supported) { K().namespaces = supported; }
bool MutexExists(const std::string& name) { return Named(name, false) != nullptr; }
int MutexOwner(const std::string& name) {
  std::shared_ptr<Object> m = Named(name, false);
  if (!m || m->owner == 0) return 0;
  return m->owner == kOutsider ? kOutsider : sim::proc::ProcessOfThread(m->owner);
}
int OpenHandles() {
  int n = 0;
  for (const auto& h : K().handles) n += h.second.process == sim::proc::Current();
  return n;
}
const std::vector<std::string>& MutexNamesAsked() { return K().asked; }

}  // namespace kernel
}  // namespace sim
