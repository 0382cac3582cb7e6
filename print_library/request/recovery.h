// Putting back a journal that no running request owns: what a request left
// when its process died (or a setting it could not put back at its end).
// Every export that reaches the platform does it first; nothing of it runs
// while the library loads.
#pragma once

#include <vector>

#include "print_library/frame/export_guard.h"
#include "print_library/request/setting_record.h"

enum class JournalState {
  Clear,        // no journal, or everything in it put back
  PendingLeft,  // records that cannot be put back now are kept: each holds back only its setting
  Unreadable,   // a journal is there but cannot be read (or brought up to date) now
};

// Takes an earlier build's journal into today's (where no earlier build's
// request can be running), then puts back every live record of the journal
// (see JournalContents::Live), removes what was put back, what outlived a
// request that ended and what is no record, and keeps the rest as pending,
// given in `pending` (optional); a later build's records stay. Only to be
// called with the request lock held.
JournalState RecoverJournal(std::vector<SettingRecord>* pending = nullptr);

// For the exports that are not requests: a journal that no running request
// owns (none of this process runs, and the user's lock is free) is put back.
void RecoverUnownedJournal();

// The shape of every export that reaches the platform but is not a request:
// a journal no running request owns is put back first, then the body runs.
template <typename Body>
int ExportAfterRecovery(Body body) {
  return GuardedExport(0, [&] {
    RecoverUnownedJournal();
    return body();
  });
}
