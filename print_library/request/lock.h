// One request at a time. Inside the process, a flag: an overlapping request
// (re-entered from a request's modal loop, or from another thread) is refused
// at once, before it touches anything. Beyond it, a mutex named after the
// user ("Global\Ostrova Quenby Korvel request S-1-5-21-...", the user's SID
// at its end), which a request of any of the user's processes (either
// bitness, any session) holds from before its first change until after its
// restore: every setting a request changes is the user's own, so other
// users' requests never wait for it. Where the system names no user (the
// 95/98 family, or one without the functions) the name has no SID; where it
// knows no "Global\" namespace, the name goes without it.
//
// Earlier builds of the library (hosts ship it in their own folders) hold one
// machine-wide mutex for each of their requests instead. A request also takes
// that one where it can open it, so that it never runs beside an earlier
// build's request of the same user; one of another user's refuses the open
// and is not waited for.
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

// The user's request lock, with the earlier builds' mutex. A request waits
// for it up to kRequestLockWaitMs with the calling thread's messages pumped;
// other exports only take it when it is free, to put back a journal no
// running request owns. Its mutexes belong to the thread that took them: it
// is let go on that thread.
class RequestLock {
 public:
  // Waits up to `timeout_ms` for the lock (both mutexes, within the one
  // bound), dispatching the thread's messages meanwhile. A WM_QUIT met on
  // the way ends the wait (and is posted again).
  static RequestLock Acquire(DWORD timeout_ms);
  // The lock if it is free now.
  static RequestLock TryAcquire();

  RequestLock(RequestLock&& other) noexcept;
  RequestLock& operator=(RequestLock&&) = delete;
  RequestLock(const RequestLock&) = delete;
  ~RequestLock();

  bool held() const { return held_; }
  // The last holder of either mutex died holding it.
  bool abandoned() const { return abandoned_; }

 private:
  RequestLock() = default;
  HANDLE mutex_ = nullptr;    // the user's
  HANDLE earlier_ = nullptr;  // the earlier builds', where it could be opened
  bool held_ = false;
  bool earlier_held_ = false;
  bool abandoned_ = false;
};

constexpr DWORD kRequestLockWaitMs = 60000;

// The earlier builds' mutex ("Global\Ostrova Quenby Korvel request", or that
// name without "Global\" where the namespace is unknown), opened or made as
// a lock of this build's is; null where it cannot be had, or where a mutex
// of that name refuses this process (another user's).
HANDLE OpenEarlierBuildsMutex();
