// The journal an earlier build of the library left under its key, taken into
// today's. Hosts ship the library in their own folders, so two builds on one
// machine are ordinary: an earlier build keeps its journal under
// HKEY_CURRENT_USER\Software\Ostrova Quenby\Korvel\Journal (in the library's
// first or second layout), and holds the machine-wide mutex of its requests
// for each request's length. Its journal is only touched while no earlier
// build's request can be running: with that mutex held.
#pragma once

#include "platform/win.h"

// The earlier builds' request mutex, taken if it is free now (a zero wait):
// in the machine-wide namespace, or under its plain name where that namespace
// is unknown. Held by another request, or another user's (its access list
// keeps it from this process): not taken.
class EarlierBuildsLock {
 public:
  EarlierBuildsLock();
  ~EarlierBuildsLock();
  EarlierBuildsLock(const EarlierBuildsLock&) = delete;
  EarlierBuildsLock& operator=(const EarlierBuildsLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

enum class EarlierJournal {
  None,        // none there, or it was taken into today's and removed
  Busy,        // an earlier build's request may be running: left alone
  Unreadable,  // there, but it cannot be read or taken into today's now: left as it is
};

// Takes every live record of the earlier builds' journal into today's as a
// pending one (a record of the same setting already there takes it over, or
// is taken over by it), makes today's journal durable, then removes the
// earlier values and, once it is empty, the earlier key. What outlived an
// earlier request's end, and what is no record, is removed with the rest.
// Only to be called with today's request lock held.
EarlierJournal TakeInEarlierJournal();
