#include "print_library/request/earlier_journal.h"

#include <algorithm>

#include "print_library/request/journal.h"
#include "print_library/request/lock.h"

namespace {

// One record of each setting: the earlier build's, pending, merged with the
// one today's journal has of the same setting (`today`, or null). The one
// whose former value is what the other wrote came second (where neither did,
// today's is taken for the first): the user's value is the first's, and every
// value either request wrote is still a request's.
SettingRecord Merged(const SettingRecord* today, const SettingRecord& earlier) {
  SettingRecord taken = earlier;
  taken.pending = true;
  if (!today) return taken;
  // Taken in already.
  if (today->before == earlier.before && today->HeldByRequest(earlier.written)) return *today;
  const bool earlier_first =
      today->before == earlier.written ||
      std::find(earlier.adopted.begin(), earlier.adopted.end(), today->before) != earlier.adopted.end();
  const SettingRecord& first = earlier_first ? earlier : *today;
  const SettingRecord& second = earlier_first ? *today : earlier;
  SettingRecord merged = second;
  merged.TakeOver(first);
  for (const SettingValue& v : second.adopted)
    if (!merged.HeldByRequest(v)) merged.adopted.push_back(v);
  merged.pending = true;
  return merged;
}

}  // namespace

EarlierBuildsLock::EarlierBuildsLock() {
  mutex_ = OpenEarlierBuildsMutex();
  if (!mutex_) return;
  const DWORD r = WaitForSingleObject(mutex_, 0);
  held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
}

EarlierBuildsLock::~EarlierBuildsLock() {
  if (!mutex_) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

EarlierJournal TakeInEarlierJournal() {
  JournalKey earlier;
  const JournalRead opened = JournalKey::Open(&earlier, JournalPlace::Earlier);
  if (opened == JournalRead::Absent) return EarlierJournal::None;
  if (opened == JournalRead::Unreadable) return EarlierJournal::Unreadable;
  EarlierBuildsLock lock;
  if (!lock.held()) return EarlierJournal::Busy;
  JournalContents found;
  if (earlier.ReadAll(&found) != JournalRead::Read) return EarlierJournal::Unreadable;

  // Today's journal first, made durable: only then do the earlier values go.
  std::vector<std::string> gone = found.foreign;
  bool taken = true;
  bool any = false;
  JournalKey today;
  JournalContents now;
  for (const FoundRecord& f : found.records) {
    gone.push_back(f.name);
    if (!found.Live(f.record)) continue;  // it outlived its request's end
    if (!any) {
      any = true;
      if (!JournalKey::Create(&today) || today.ReadAll(&now) != JournalRead::Read)
        return EarlierJournal::Unreadable;
    }
    size_t same = now.records.size();
    for (size_t i = 0; i < now.records.size(); ++i)
      if (IsRecordOf(now.records[i].record, f.record.kind, f.record.target)) same = i;
    const bool has_same = same < now.records.size();
    const SettingRecord merged = Merged(has_same ? &now.records[same].record : nullptr, f.record);
    if (has_same && merged == now.records[same].record) continue;
    taken = today.Write(merged) && taken;
    // A further earlier record of the same setting merges with this one.
    if (has_same) {
      now.records[same].record = merged;
    } else {
      now.records.push_back(FoundRecord{RecordName(merged.kind, merged.target), merged});
    }
  }
  if (any && !(taken && today.Flush())) return EarlierJournal::Unreadable;
  today.Close();

  bool removed = true;
  for (const std::string& name : gone) removed = earlier.Remove(name) && removed;
  return SettleJournal(&earlier, removed) ? EarlierJournal::None : EarlierJournal::Unreadable;
}
