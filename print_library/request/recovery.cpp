#include "print_library/request/recovery.h"

#include "print_library/request/earlier_journal.h"
#include "print_library/request/journal.h"
#include "print_library/request/lock.h"
#include "print_library/request/put_back.h"

JournalState RecoverJournal(std::vector<SettingRecord>* pending) {
  if (pending) pending->clear();
  // An earlier build's journal first becomes part of today's.
  if (TakeInEarlierJournal() == EarlierJournal::Unreadable) return JournalState::Unreadable;
  JournalKey journal;
  const JournalRead opened = JournalKey::Open(&journal);
  if (opened == JournalRead::Absent) return JournalState::Clear;
  JournalContents contents;
  if (opened == JournalRead::Unreadable || journal.ReadAll(&contents) != JournalRead::Read)
    return JournalState::Unreadable;

  std::vector<SettingRecord> live;
  for (const FoundRecord& f : contents.records) {
    if (contents.Live(f.record)) {
      live.push_back(f.record);
    } else {
      // It outlived a request that ended: never put back.
      journal.Remove(f.name);
    }
  }
  for (const std::string& name : contents.foreign) journal.Remove(name);
  // A later build's records stay for it to put back: where they stop being
  // live, they are kept as pending.
  bool settled = true;
  for (const LaterRecord& l : contents.later)
    if (!l.envelope.pending() && contents.Live(l.envelope.request, false))
      settled = journal.WriteData(l.name, MarkedPending(l.data)) && settled;

  PutBackOutcome outcome = PutBackRecords(journal, live);
  if (!SettleJournal(&journal, settled && outcome.settled)) return JournalState::Unreadable;
  if (pending) *pending = outcome.pending;
  return outcome.pending.empty() && contents.later.empty() ? JournalState::Clear : JournalState::PendingLeft;
}

void RecoverUnownedJournal() {
  // A request of this process owns any journal there is (and holds the lock).
  if (RequestRunning()) return;
  // Only asked whether one is there: one that is there but cannot be opened
  // is looked at under the lock like any other.
  if (!JournalMayBeThere()) return;
  RequestLock lock = RequestLock::TryAcquire();
  if (!lock.held()) return;  // another process's request is running: its journal
  RecoverJournal();
}
