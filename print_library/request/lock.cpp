#include "print_library/request/lock.h"

#include <atomic>

const char kRequestLockName[] = "Global\\Ostrova Quenby Korvel request";
const char kRequestLockPlainName[] = "Ostrova Quenby Korvel request";

namespace {

std::atomic<bool> g_request_running{false};

// How long a lock that cannot be opened (another user's) waits before trying again.
constexpr DWORD kRetryMs = 100;

// The lock's mutex, or null: the machine-wide name first. Access refused
// means another user's request holds it. Any other refusal is a system that
// knows no such namespace (the oldest of both families refuse the backslash,
// each with an error of its own), where the plain name is the lock.
HANDLE OpenLockMutex() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kRequestLockName);
  if (mutex || GetLastError() == ERROR_ACCESS_DENIED) return mutex;
  return CreateMutexA(nullptr, FALSE, kRequestLockPlainName);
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

}  // namespace

RequestSlot::RequestSlot() {
  bool expected = false;
  held_ = g_request_running.compare_exchange_strong(expected, true);
}

RequestSlot::~RequestSlot() {
  if (held_) g_request_running.store(false);
}

bool RequestRunning() { return g_request_running.load(); }

RequestLock::RequestLock(RequestLock&& other) noexcept
    : mutex_(other.mutex_), held_(other.held_), abandoned_(other.abandoned_) {
  other.mutex_ = nullptr;
  other.held_ = false;
}

RequestLock::~RequestLock() {
  if (!mutex_) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

RequestLock RequestLock::TryAcquire() {
  RequestLock lock;
  lock.mutex_ = OpenLockMutex();
  if (!lock.mutex_) return lock;  // held by another user, or not to be had: not ours
  const DWORD r = WaitForSingleObject(lock.mutex_, 0);
  lock.held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
  lock.abandoned_ = r == WAIT_ABANDONED_0;
  return lock;
}

RequestLock RequestLock::Acquire(DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  auto remaining = [start, timeout_ms]() -> DWORD {
    const DWORD spent = GetTickCount() - start;
    return spent >= timeout_ms ? 0 : timeout_ms - spent;
  };
  RequestLock lock;
  // A lock that cannot be opened counts as held: try again until the time is up.
  while (!(lock.mutex_ = OpenLockMutex())) {
    if (!PumpMessages()) return lock;
    const DWORD left = remaining();
    if (left == 0) return lock;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kRetryMs ? left : kRetryMs,
                                  QS_ALLINPUT) == WAIT_FAILED)
      return lock;
  }
  // Free: taken without touching the host's messages.
  DWORD r = WaitForSingleObject(lock.mutex_, 0);
  if (r == WAIT_FAILED) r = WAIT_TIMEOUT;  // the wait below tells
  // Held by another request: wait for its end, dispatching the thread's messages.
  while (r == WAIT_TIMEOUT) {
    if (!PumpMessages()) return lock;
    const DWORD left = remaining();
    if (left == 0) return lock;
    r = MsgWaitForMultipleObjects(1, &lock.mutex_, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 + 1) r = WAIT_TIMEOUT;  // messages came: dispatched next round
  }
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED_0) return lock;
  lock.held_ = true;
  lock.abandoned_ = r == WAIT_ABANDONED_0;
  return lock;
}
