#include "print_library/request/put_back.h"

#include <optional>

#include "print_library/printers/printers.h"
#include "print_library/settings/page_setup_store.h"

PutBackResult PageSetupValueBack(const SettingRecord& r) {
  UniqueKey key = OpenPageSetupKey();
  if (!key) return PutBackResult::Pending;
  // The value as it is now, read in each form a request's value of it was
  // written in, so that it is compared with that value as that value was read.
  bool held = false;
  for (ValueForm form : {ValueForm::Utf16, ValueForm::CodePage}) {
    if (held || !r.Wrote(form)) continue;
    StoredValue now;
    LONG size_status = ERROR_SUCCESS;
    const ValueRead read = ReadStoredValue(key.get(), r.target, form, &now, &size_status);
    // Removed since (by the user or another program): it is not created again.
    if (read == ValueRead::Missing && size_status == ERROR_FILE_NOT_FOUND) return PutBackResult::Done;
    if (read != ValueRead::Read) return PutBackResult::Pending;
    held = r.HeldByRequest(now);
  }
  if (!held) return PutBackResult::Done;
  // Written back exactly as it was read: its type and every byte, by the
  // functions of its form (where they are missing it waits: pending).
  return WriteStoredValue(key.get(), r.target, r.before) ? PutBackResult::Done : PutBackResult::Pending;
}

PutBackResult DefaultPrinterBack(const SettingRecord& r) {
  // The entry as it is now, read in each form a request's value of it was
  // written in, so that it is compared with that value as that value was read.
  bool held = false;
  for (ValueForm form : {ValueForm::Utf16, ValueForm::CodePage}) {
    if (held || !r.Wrote(form)) continue;
    StoredValue now;
    if (!ReadDeviceEntry(form, &now)) return PutBackResult::Pending;
    held = r.HeldByRequest(now);
  }
  if (!held) return PutBackResult::Done;
  // Written back word for word by the functions of its form (where they are
  // missing it waits: pending).
  if (r.before.type != REG_NONE)
    return WriteDeviceEntry(r.before) == 1 ? PutBackResult::Done : PutBackResult::Pending;
  // Only the former default's name is known: it is made the default again,
  // unless it is no longer installed (then there is nothing to go back to).
  if (r.before.form == ValueForm::Utf16 && ProfileForm() != ValueForm::Utf16) return PutBackResult::Pending;
  const std::string name = DefaultPrinterText(r.before);
  if (SwitchDefaultPrinter(name) == 1) return PutBackResult::Done;
  return PrinterInstalled(name) ? PutBackResult::Pending : PutBackResult::Done;
}

namespace {

// What a put-back of a printer's defaults comes to before the values are
// compared; none when they can be compared.
std::optional<PutBackResult> BeforeComparing(const SettingRecord& r, const PreparedDefaults& prepared) {
  using Status = PreparedDefaults::Status;
  switch (prepared.status()) {
    case Status::NoPrinter:
      // Still listed but not to be opened now (an offline network printer):
      // later. No longer installed: nothing to go back to.
      return PrinterInstalled(r.target) ? PutBackResult::Pending : PutBackResult::Done;
    case Status::Unreadable:
      return PutBackResult::Pending;
    case Status::NotHeld:
      // Its defaults no longer hold what the request set (another program
      // rewrote them without these members): they are not the request's.
      return PutBackResult::Done;
    case Status::Refused:
    case Status::Ready:
      break;
  }
  if (!prepared.before()) return PutBackResult::Done;
  return std::nullopt;
}

// The user's values merged back, once the defaults are known to hold a
// request's values.
PutBackResult CommitBack(PreparedDefaults& prepared) {
  // A merge that failed may work later; one the driver made while keeping
  // the request's values (it no longer takes the user's) never will.
  if (prepared.status() != PreparedDefaults::Status::Ready) return PutBackResult::Pending;
  if (prepared.merged() == *prepared.before()) return PutBackResult::Done;
  return prepared.Commit() == 1 ? PutBackResult::Done : PutBackResult::Pending;
}

}  // namespace

PutBackResult PrinterDefaultsBack(const SettingRecord& r) {
  DevModeFields before;
  if (!DefaultsFromValue(r.before, &before)) return PutBackResult::Done;
  PreparedDefaults prepared = PrepareDefaultsAt(r.target, before, DefaultsLevel::Printer);
  if (const std::optional<PutBackResult> early = BeforeComparing(r, prepared)) return *early;
  if (!r.HeldByRequest(DefaultsValue(*prepared.before()))) return PutBackResult::Done;
  return CommitBack(prepared);
}

PutBackResult UserDefaultsBack(const SettingRecord& r) {
  DevModeFields before;
  bool own = false;
  if (!UserDefaultsFromValue(r.before, &before, &own)) return PutBackResult::Done;
  PreparedDefaults prepared = PrepareDefaultsAt(r.target, before, DefaultsLevel::User);
  if (const std::optional<PutBackResult> early = BeforeComparing(r, prepared)) return *early;
  if (!r.HeldByRequest(UserDefaultsValue(*prepared.before(), prepared.users_own()))) return PutBackResult::Done;
  // A user who had no device mode of their own has none again where the
  // spooler removes the request's (and it holds nothing the user set since);
  // else the user's former values are set in it.
  if (!own && prepared.status() == PreparedDefaults::Status::Ready && prepared.RemoveUsersOwn() == 1)
    return PutBackResult::Done;
  return CommitBack(prepared);
}

PutBackResult PutBack(const SettingRecord& r) {
  const SettingKindInfo* kind = FindSettingKind(r.kind);
  return kind ? kind->put_back(r) : PutBackResult::Pending;
}

PutBackOutcome PutBackRecords(const JournalKey& journal, const std::vector<SettingRecord>& records) {
  PutBackOutcome outcome;
  for (const SettingRecord& r : records) {
    if (PutBack(r) == PutBackResult::Done) {
      // One that cannot be removed outlives its request's end: never put
      // back again once no request's records are live.
      journal.Remove(r);
      continue;
    }
    SettingRecord kept = r;
    kept.pending = true;
    outcome.pending.push_back(kept);
    if (!r.pending && !journal.Write(kept)) outcome.settled = false;
  }
  return outcome;
}
