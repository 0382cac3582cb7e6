/*
 * Keeps setting records as values of one registry key under HKEY_CURRENT_USER and reads them back
 * sorted by what they decode to. Open or Create has to supply the key first; without it reading
 * gives Unreadable and the writing methods give false. Writing and removing work by the value name
 * that RecordName derives, so a later record of the same setting replaces the earlier one. Writes
 * become durable only with Flush.
 */
#include "print_library/request/journal.h"

#include "print_library/settings/key_walk.h"

const char kJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal";

namespace {

// The longest value name the registry allows, with its zero.
constexpr DWORD kValueNameBuffer = 16384;

}  // namespace

JournalRead JournalKey::Open(JournalKey* out) {
  HKEY raw = nullptr;
  const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, kReadWriteAccess, &raw);
  if (status == ERROR_FILE_NOT_FOUND) return JournalRead::Absent;
  if (status != ERROR_SUCCESS) return JournalRead::Unreadable;
  out->key_ = UniqueKey(raw);
  return JournalRead::Read;
}

bool JournalKey::Create(JournalKey* out) {
  // An existing key is opened as it is, whichever option is passed. The volatile try also succeeds
  // below a volatile parent, where Windows refuses a lasting key.
  for (DWORD options : {static_cast<DWORD>(REG_OPTION_NON_VOLATILE), static_cast<DWORD>(REG_OPTION_VOLATILE)}) {
    HKEY raw = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, nullptr, options, kReadWriteAccess,
                        nullptr, &raw, nullptr) == ERROR_SUCCESS) {
      out->key_ = UniqueKey(raw);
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
    // The call overwrites size with the length of the name it found, so the full capacity is set
    // again each round.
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
    // Gone since it was listed: nothing to read. Any other failure: unreadable.
    if (read == ValueRead::Missing && size_status == ERROR_FILE_NOT_FOUND) continue;
    if (read != ValueRead::Read) return JournalRead::Unreadable;
    if (n == kRunningRequestValue) {
      contents->has_running = true;
      // has_running stays true even when the id does not decode; Live then counts every record as
      // live.
      contents->running_known = DecodeRequestId(data, &contents->running);
      continue;
    }
    SettingRecord r;
    // The name must match too, because Remove(r) deletes by RecordName: a record of one setting
    // stored under another's name would otherwise lead to the wrong value being deleted.
    if (DecodeRecord(data, &r) && RecordName(r.kind, r.target) == n) {
      contents->records.push_back(r);
    } else if (DecodeEarlierRecord(n, data, &r)) {
      contents->earlier.emplace_back(n, r);
    } else {
      contents->foreign.push_back(n);
    }
  }
  return JournalRead::Read;
}

bool JournalKey::Write(const SettingRecord& r) const {
  return key_ && WriteValueData(key_.get(), RecordName(r.kind, r.target), EncodeRecord(r));
}

bool JournalKey::Remove(const std::string& name) const {
  if (!key_) return false;
  const LONG status = RegDeleteValueA(key_.get(), name.c_str());
  // A value already gone counts as removed, so a removal can be repeated after an interrupted
  // recovery.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool JournalKey::SetRunning(const RequestId& id) const {
  return key_ && WriteValueData(key_.get(), kRunningRequestValue, EncodeRequestId(id));
}

bool JournalKey::Flush() const { return key_ && RegFlushKey(key_.get()) == ERROR_SUCCESS; }

void RemoveJournalKey() { RegDeleteKeyA(HKEY_CURRENT_USER, kJournalPath); }
