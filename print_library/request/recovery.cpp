#include "print_library/request/recovery.h"

#include "print_library/request/journal.h"
#include "print_library/request/put_back.h"
#include "print_library/request/lock.h"

JournalState RecoverJournal(std::vector<SettingRecord>* pending) {
  if (pending) pending->clear();
  JournalKey journal;
  const JournalRead opened = JournalKey::Open(&journal);
  if (opened == JournalRead::Absent) return JournalState::Clear;
  JournalContents contents;
  if (opened == JournalRead::Unreadable || journal.ReadAll(&contents) != JournalRead::Read)
    return JournalState::Unreadable;

  std::vector<SettingRecord> live;
  bool removed_all = true;
  for (const SettingRecord& r : contents.records) {
    if (contents.Live(r)) {
      live.push_back(r);
    } else {
      // It outlived a request that ended: never put back.
      removed_all = journal.Remove(r) && removed_all;
    }
  }
  for (const std::string& name : contents.foreign) removed_all = journal.Remove(name) && removed_all;
  // A record of the first layout is first kept in today's, as pending.
  for (const auto& [name, record] : contents.earlier) {
    if (!journal.Write(record)) return JournalState::Unreadable;
    if (name != RecordName(record.kind, record.target)) removed_all = journal.Remove(name) && removed_all;
    live.push_back(record);
  }

  PutBackOutcome outcome = PutBackRecords(journal, live);
  // Once every live record is either gone or marked pending, no request's
  // records are live any more.
  bool settled = outcome.settled;
  if (settled && contents.has_running) settled = EndRunningRequest(journal);
  if (!settled) return JournalState::Unreadable;
  if (pending) *pending = outcome.pending;
  if (!outcome.pending.empty()) return JournalState::PendingLeft;
  journal.Close();
  if (removed_all && !outcome.left_over) RemoveJournalKey();
  return JournalState::Clear;
}

void RecoverUnownedJournal() {
  // A request of this process owns any journal there is (and holds the lock).
  if (RequestRunning()) return;
  // Only asked whether it is there: one that is there but cannot be opened
  // is looked at under the lock like any other.
  {
    JournalKey journal;
    if (JournalKey::Open(&journal) == JournalRead::Absent) return;
  }
  RequestLock lock = RequestLock::TryAcquire();
  if (!lock.held()) return;  // another process's request is running: its journal
  RecoverJournal();
}
