#include "print_library/request/journal.h"

#include "print_library/request/earlier_layouts.h"
#include "print_library/settings/key_walk.h"

const char kJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal v3";
const char kEarlierJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal";

namespace {

// The longest value name the registry allows, with its zero.
constexpr DWORD kValueNameBuffer = 16384;

const char* PathOf(JournalPlace place) {
  return place == JournalPlace::Today ? kJournalPath : kEarlierJournalPath;
}

// A value of today's journal, in today's layout or a later one.
void SortToday(const std::string& name, const RegistryData& data, JournalContents* contents) {
  SettingRecord r;
  RecordEnvelope envelope;
  switch (ReadRecordData(data, &r, &envelope)) {
    case RecordData::Ours:
      // Under its own name (in any case), or it is not the record it says.
      if (SameRecordName(RecordName(r.kind, r.target), name)) {
        contents->records.push_back(FoundRecord{name, r});
        return;
      }
      break;
    case RecordData::Later:
      contents->later.push_back(LaterRecord{name, envelope, data});
      return;
    case RecordData::Foreign:
      break;
  }
  contents->foreign.push_back(name);
}

// A value of the earlier builds' journal, in the second layout or the first.
void SortEarlier(const std::string& name, const RegistryData& data, JournalContents* contents) {
  SettingRecord r;
  if (DecodeSecondLayoutRecord(name, data, &r) || DecodeFirstLayoutRecord(name, data, &r)) {
    contents->records.push_back(FoundRecord{name, r});
  } else {
    contents->foreign.push_back(name);
  }
}

}  // namespace

JournalRead JournalKey::Open(JournalKey* out, JournalPlace place) {
  HKEY raw = nullptr;
  const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, PathOf(place), 0, kReadWriteAccess, &raw);
  if (status == ERROR_FILE_NOT_FOUND) return JournalRead::Absent;
  if (status != ERROR_SUCCESS) return JournalRead::Unreadable;
  out->key_ = UniqueKey(raw);
  out->place_ = place;
  return JournalRead::Read;
}

bool JournalKey::Create(JournalKey* out) {
  for (DWORD options : {static_cast<DWORD>(REG_OPTION_NON_VOLATILE), static_cast<DWORD>(REG_OPTION_VOLATILE)}) {
    HKEY raw = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, nullptr, options, kReadWriteAccess,
                        nullptr, &raw, nullptr) == ERROR_SUCCESS) {
      out->key_ = UniqueKey(raw);
      out->place_ = JournalPlace::Today;
      return true;
    }
  }
  return false;
}

JournalRead JournalKey::ReadAll(JournalContents* contents) const {
  *contents = JournalContents();
  if (!key_) return JournalRead::Unreadable;
  // The names first: the values are read (and later removed) by name.
  std::vector<std::string> names;
  std::string name(kValueNameBuffer, '\0');
  for (DWORD index = 0;; ++index) {
    DWORD size = kValueNameBuffer;
    const LONG status =
        RegEnumValueA(key_.get(), index, &name[0], &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || size >= kValueNameBuffer) return JournalRead::Unreadable;
    names.emplace_back(name.data(), size);
  }
  for (const std::string& n : names) {
    RegistryData data;
    LONG size_status = ERROR_SUCCESS;
    const ValueRead read = QueryValueData(key_.get(), n, &data, &size_status);
    // Gone since it was listed: nothing to read. Any other failure:
    // unreadable, the running value's as much as a record's.
    if (read == ValueRead::Missing && size_status == ERROR_FILE_NOT_FOUND) continue;
    if (read != ValueRead::Read) return JournalRead::Unreadable;
    if (SameRecordName(n, kRunningRequestValue)) {
      contents->has_running = true;
      // Only a whole id of ours names a request; anything else (another
      // mark or type, cut short) leaves every record live.
      contents->running_known = DecodeRequestId(data, &contents->running);
      continue;
    }
    if (place_ == JournalPlace::Today) {
      SortToday(n, data, contents);
    } else {
      SortEarlier(n, data, contents);
    }
  }
  return JournalRead::Read;
}

bool JournalKey::Write(const SettingRecord& r) const {
  return WriteData(RecordName(r.kind, r.target), EncodeRecord(r));
}

bool JournalKey::WriteData(const std::string& name, const RegistryData& data) const {
  return key_ && WriteValueData(key_.get(), name, data);
}

bool JournalKey::Remove(const std::string& name) const {
  if (!key_) return false;
  const LONG status = RegDeleteValueA(key_.get(), name.c_str());
  // A value already gone counts as removed, so a removal can be repeated after an interrupted
  // recovery.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool JournalKey::SetRunning(const RequestId& id) const {
  return WriteData(kRunningRequestValue, EncodeRequestId(id));
}

bool JournalKey::Flush() const { return key_ && RegFlushKey(key_.get()) == ERROR_SUCCESS; }

void JournalKey::CloseAndRemove() {
  key_.reset();
  RegDeleteKeyA(HKEY_CURRENT_USER, PathOf(place_));
}

bool SettleJournal(JournalKey* journal, bool settled) {
  if (!settled || !*journal) return false;
  if (!journal->Remove(kRunningRequestValue) && !journal->SetRunning(RequestId())) return false;
  JournalContents rest;
  if (journal->ReadAll(&rest) == JournalRead::Read && rest.Empty()) journal->CloseAndRemove();
  return true;
}

bool JournalMayBeThere() {
  for (JournalPlace place : {JournalPlace::Today, JournalPlace::Earlier}) {
    JournalKey journal;
    if (JournalKey::Open(&journal, place) != JournalRead::Absent) return true;
  }
  return false;
}
