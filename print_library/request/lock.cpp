#include "print_library/request/lock.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/owners.h"
#include "print_library/base/unicode_functions.h"

namespace {

// The earlier builds' lock, and the start of every user's.
const char kEarlierName[] = "Ostrova Quenby Korvel request";

std::atomic<bool> g_request_running{false};

// How long a lock that cannot be opened waits before trying again.
constexpr DWORD kRetryMs = 100;

// The SID of the process's user as text; empty where the system names no user.
std::string UserSid() {
  const SecurityFunctions& f = Security();
  if (!f.OpenProcessToken || !f.GetTokenInformation || !f.ConvertSidToStringSidA) return std::string();
  UniqueKernelHandle token;
  if (!f.OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::string();
  DWORD needed = 0;
  f.GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  if (needed < sizeof(TOKEN_USER)) return std::string();
  // Aligned for the TOKEN_USER at its start.
  std::vector<DWORD_PTR> info((needed + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
  if (!f.GetTokenInformation(token.get(), TokenUser, info.data(), needed, &needed)) return std::string();
  LPSTR text = nullptr;
  if (!f.ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &text) || !text)
    return std::string();
  UniqueLocal owner(static_cast<HLOCAL>(text));
  return std::string(text);
}

// What a lock's mutex is made with: an access list that gives the user and
// the system every right, so that the user's processes of every session,
// elevated or not, open it (an elevated process's default list names the
// administrators instead of the user). The system's default where the user
// is unknown or the list cannot be made.
class UserOnlySecurity {
 public:
  explicit UserOnlySecurity(const std::string& sid) {
    const SecurityFunctions& f = Security();
    if (sid.empty() || !f.ConvertStringSecurityDescriptorToSecurityDescriptorA) return;
    const std::string sddl = "D:(A;;GA;;;" + sid + ")(A;;GA;;;SY)";
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!f.ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &made, nullptr))
      return;
    descriptor_.reset(static_cast<HLOCAL>(made));
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = made;
    attributes_.bInheritHandle = FALSE;
  }
  LPSECURITY_ATTRIBUTES get() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  UniqueLocal descriptor_;
  SECURITY_ATTRIBUTES attributes_ = {};
};

// A lock's mutex, opened or made: the machine-wide name first. Access
// refused means a mutex of that name that is not for this process (another
// user's). Any other refusal is a system that knows no such namespace (the
// oldest of both families refuse the backslash, each with an error of its
// own), where the plain name is the lock. Null when neither can be had.
HANDLE OpenNamed(const std::string& plain, LPSECURITY_ATTRIBUTES security) {
  HANDLE mutex = CreateMutexA(security, FALSE, ("Global\\" + plain).c_str());
  if (mutex || GetLastError() == ERROR_ACCESS_DENIED) return mutex;
  return CreateMutexA(security, FALSE, plain.c_str());
}

// The user's lock's name: the earlier builds' where the system names no user.
std::string UserLockName(const std::string& sid) {
  return sid.empty() ? std::string(kEarlierName) : std::string(kEarlierName) + " " + sid;
}

// Dispatches what the thread's queue holds; false when it held WM_QUIT, which
// is posted again for the thread's own loop.
bool PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

// The time left of a wait of `timeout_ms` that began at `start`.
DWORD Remaining(DWORD start, DWORD timeout_ms) {
  const DWORD spent = GetTickCount() - start;
  return spent >= timeout_ms ? 0 : timeout_ms - spent;
}

// Takes `mutex` within the time left: at once, without touching the host's
// messages, when it is free; else waiting for its holder's end with the
// thread's messages dispatched. WAIT_OBJECT_0 or WAIT_ABANDONED_0 when taken.
DWORD TakeWithin(HANDLE mutex, DWORD start, DWORD timeout_ms) {
  DWORD r = WaitForSingleObject(mutex, 0);
  if (r == WAIT_FAILED) r = WAIT_TIMEOUT;  // the wait below tells
  while (r == WAIT_TIMEOUT) {
    if (!PumpMessages()) return WAIT_TIMEOUT;
    const DWORD left = Remaining(start, timeout_ms);
    if (left == 0) return WAIT_TIMEOUT;
    r = MsgWaitForMultipleObjects(1, &mutex, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 + 1) r = WAIT_TIMEOUT;  // messages came: dispatched next round
  }
  return r;
}

bool Taken(DWORD r) { return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0; }

}  // namespace

HANDLE OpenEarlierBuildsMutex() {
  UserOnlySecurity security(UserSid());
  return OpenNamed(kEarlierName, security.get());
}

RequestSlot::RequestSlot() {
  bool expected = false;
  held_ = g_request_running.compare_exchange_strong(expected, true);
}

RequestSlot::~RequestSlot() {
  if (held_) g_request_running.store(false);
}

bool RequestRunning() { return g_request_running.load(); }

RequestLock::RequestLock(RequestLock&& other) noexcept
    : mutex_(other.mutex_),
      earlier_(other.earlier_),
      held_(other.held_),
      earlier_held_(other.earlier_held_),
      abandoned_(other.abandoned_) {
  other.mutex_ = nullptr;
  other.earlier_ = nullptr;
  other.held_ = false;
  other.earlier_held_ = false;
}

RequestLock::~RequestLock() {
  // In the reverse order of the taking.
  if (earlier_) {
    if (earlier_held_) ReleaseMutex(earlier_);
    CloseHandle(earlier_);
  }
  if (mutex_) {
    if (held_) ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

RequestLock RequestLock::TryAcquire() {
  RequestLock lock;
  const std::string sid = UserSid();
  UserOnlySecurity security(sid);
  lock.mutex_ = OpenNamed(UserLockName(sid), security.get());
  if (!lock.mutex_) return lock;  // not to be had: not this process's
  DWORD r = WaitForSingleObject(lock.mutex_, 0);
  if (!Taken(r)) return lock;
  lock.held_ = true;
  lock.abandoned_ = r == WAIT_ABANDONED_0;
  if (sid.empty()) return lock;  // the user's lock is the earlier builds'
  // Another user's earlier mutex refuses the open: no request of this user's holds it.
  lock.earlier_ = OpenNamed(kEarlierName, security.get());
  if (!lock.earlier_) return lock;
  r = WaitForSingleObject(lock.earlier_, 0);
  if (!Taken(r)) return RequestLock();  // an earlier build's request may be running
  lock.earlier_held_ = true;
  lock.abandoned_ = lock.abandoned_ || r == WAIT_ABANDONED_0;
  return lock;
}

RequestLock RequestLock::Acquire(DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  RequestLock lock;
  const std::string sid = UserSid();
  UserOnlySecurity security(sid);
  const std::string name = UserLockName(sid);
  // A lock that cannot be opened counts as held: try again until the time is up.
  while (!(lock.mutex_ = OpenNamed(name, security.get()))) {
    if (!PumpMessages()) return lock;
    const DWORD left = Remaining(start, timeout_ms);
    if (left == 0) return lock;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kRetryMs ? left : kRetryMs, QS_ALLINPUT) ==
        WAIT_FAILED)
      return lock;
  }
  DWORD r = TakeWithin(lock.mutex_, start, timeout_ms);
  if (!Taken(r)) return lock;
  lock.held_ = true;
  lock.abandoned_ = r == WAIT_ABANDONED_0;
  if (sid.empty()) return lock;  // the user's lock is the earlier builds'
  // The earlier builds' mutex, where this process may open it, within the
  // same bound; another user's refuses the open, and belongs to requests
  // that change nothing of this user's.
  lock.earlier_ = OpenNamed(kEarlierName, security.get());
  if (!lock.earlier_) return lock;
  r = TakeWithin(lock.earlier_, start, timeout_ms);
  if (!Taken(r)) return RequestLock();  // an earlier build's request outlasted the wait: nothing held
  lock.earlier_held_ = true;
  lock.abandoned_ = lock.abandoned_ || r == WAIT_ABANDONED_0;
  return lock;
}
