// One request at a time. Inside the process, a flag: an overlapping request
// (re-entered from a request's modal loop, or from another thread) is refused
// at once, before it touches anything. On the machine, a named mutex that a
// request of any process holds from before its first change until after its
// restore, because printer defaults are machine-wide.
#pragma once

#include "platform/win.h"

// Held by a request of this process for its whole length.
class RequestSlot {
 public:
  RequestSlot();
  ~RequestSlot();
  RequestSlot(const RequestSlot&) = delete;
  RequestSlot& operator=(const RequestSlot&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// True while a request of this library is running (on any thread).
bool RequestRunning();

// The machine's request lock. A request waits for it up to kRequestLockWaitMs
// with the calling thread's messages pumped; other exports only take it when
// it is free, to put back a journal no running request owns.
class RequestLock {
 public:
  // Waits up to `timeout_ms` for the lock, dispatching the thread's messages
  // meanwhile. A WM_QUIT met on the way ends the wait (and is posted again).
  static RequestLock Acquire(DWORD timeout_ms);
  // The lock if it is free now.
  static RequestLock TryAcquire();

  RequestLock(RequestLock&& other) noexcept;
  RequestLock& operator=(RequestLock&&) = delete;
  RequestLock(const RequestLock&) = delete;
  ~RequestLock();

  bool held() const { return held_; }
  // The last holder died holding it.
  bool abandoned() const { return abandoned_; }

 private:
  RequestLock() = default;
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  bool abandoned_ = false;
};

constexpr DWORD kRequestLockWaitMs = 60000;

// The lock's names: in the machine-wide namespace, and plain for systems
// that have none.
extern const char kRequestLockName[];
extern const char kRequestLockPlainName[];
