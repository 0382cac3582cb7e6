#include "print_library/request_journal.h"

#include <vector>

#include "print_library/page_setup_store.h"
#include "print_library/request_lock.h"
#include "print_library/settings_texts.h"

const char kJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal";

namespace {

const char kJournalParent[] = "Software\\Ostrova Quenby\\Korvel";
const char kJournalName[] = "Journal";

// The journal's values: a setting's former value is written before the value
// about to replace it, and that before the setting itself changes, so a
// setting whose "written" value is missing was never changed.
std::string PageSetupBefore(const std::string& name) { return "PageSetup " + name + " before"; }
std::string PageSetupWritten(const std::string& name) { return "PageSetup " + name + " written"; }
const char kDefaultPrinterBefore[] = "DefaultPrinter before";
const char kDeviceEntryBefore[] = "DeviceEntry before";
const char kDeviceEntryWritten[] = "DeviceEntry written";
const char kPrinter[] = "Printer";
const char kPrinterOrientationBefore[] = "Printer orientation before";
const char kPrinterPaperBefore[] = "Printer paper before";
const char kPrinterOrientationWritten[] = "Printer orientation written";
const char kPrinterPaperWritten[] = "Printer paper written";

RegistryData Dword(int32_t value) {
  RegistryData d;
  d.type = REG_DWORD;
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) d.bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return d;
}

bool ReadDword(HKEY key, const char* name, int32_t* value) {
  RegistryData d;
  if (QueryValueData(key, name, &d) != ValueRead::Read || d.type != REG_DWORD || d.bytes.size() != 4)
    return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(d.bytes[i])) << (8 * i);
  *value = static_cast<int32_t>(v);
  return true;
}

bool ReadData(HKEY key, const std::string& name, RegistryData* data) {
  return QueryValueData(key, name, data) == ValueRead::Read;
}

// What a recovery step did with one setting of the journal.
struct Outcome {
  bool present = false;          // the journal holds the setting
  bool done = true;              // put back, or no longer to be put back
  std::vector<std::string> values;  // the journal's values of the setting
};

// The page-setup values the journal holds.
std::vector<Outcome> RecoverPageSetup(HKEY journal) {
  std::vector<Outcome> outcomes;
  UniqueKey page_setup;
  bool opened = false;
  for (const char* name : kSettingNames) {
    Outcome o;
    o.values = {PageSetupBefore(name), PageSetupWritten(name)};
    RegistryData before, written;
    const bool has_before = ReadData(journal, o.values[0], &before);
    const bool has_written = ReadData(journal, o.values[1], &written);
    o.present = has_before || has_written;
    if (!o.present) continue;
    if (has_before && has_written) {
      if (!opened) {
        page_setup = OpenPageSetupKey();
        opened = true;
      }
      RegistryData now;
      const ValueRead read = page_setup ? QueryValueData(page_setup.get(), name, &now) : ValueRead::Unreadable;
      if (read == ValueRead::Unreadable) {
        o.done = false;
      } else if (read == ValueRead::Read && now == written) {
        o.done = WriteValueData(page_setup.get(), name, before);
      }
    }
    outcomes.push_back(o);
  }
  return outcomes;
}

Outcome RecoverDefaultPrinter(HKEY journal) {
  Outcome o;
  o.values = {kDefaultPrinterBefore, kDeviceEntryBefore, kDeviceEntryWritten};
  RegistryData name, before, written;
  const bool has_name = ReadData(journal, kDefaultPrinterBefore, &name);
  const bool has_before = ReadData(journal, kDeviceEntryBefore, &before);
  const bool has_written = ReadData(journal, kDeviceEntryWritten, &written);
  o.present = has_name || has_before || has_written;
  if (!has_written || !(has_name || has_before)) return o;
  std::string now;
  if (!ReadDeviceEntry(&now)) {
    o.done = false;
  } else if (now == written.Text()) {
    if (has_before) {
      o.done = WriteDeviceEntry(before.Text()) == 1;
    } else {
      // Only the former default's name is known: it is made the default
      // again, unless it is no longer installed.
      o.done = SwitchDefaultPrinter(name.Text()) == 1 || !PrinterInstalled(name.Text());
    }
  }
  return o;
}

Outcome RecoverPrinterDefaults(HKEY journal) {
  Outcome o;
  o.values = {kPrinter, kPrinterOrientationBefore, kPrinterPaperBefore, kPrinterOrientationWritten,
              kPrinterPaperWritten};
  RegistryData printer;
  OrientationAndPaper before, written;
  const bool has_printer = ReadData(journal, kPrinter, &printer);
  const bool has_before = ReadDword(journal, kPrinterOrientationBefore, &before.orientation) &&
                          ReadDword(journal, kPrinterPaperBefore, &before.paper);
  const bool has_written = ReadDword(journal, kPrinterOrientationWritten, &written.orientation) &&
                           ReadDword(journal, kPrinterPaperWritten, &written.paper);
  o.present = has_printer || has_before || has_written;
  if (!has_printer || !has_before || !has_written) return o;
  const std::string name = printer.Text();
  bool changed_since = false;
  const int set = SetPrinterPaperAndOrientation(
      name, before.orientation, before.paper, nullptr,
      [&](const OrientationAndPaper& now, const OrientationAndPaper&) {
        changed_since = now != written;
        return !changed_since;
      });
  o.done = set == 1 || changed_since || !PrinterInstalled(name);
  return o;
}

bool RemoveJournalKey() {
  HKEY parent = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kJournalParent, 0, kReadWriteAccess, &parent) != ERROR_SUCCESS)
    return false;
  UniqueKey close(parent);
  return RegDeleteKeyA(parent, kJournalName) == ERROR_SUCCESS;
}

}  // namespace

HKEY RequestJournal::Key() {
  if (!opened_) {
    opened_ = true;
    key_ = WalkFromSoftware(HKEY_CURRENT_USER, {"Ostrova Quenby", "Korvel", kJournalName});
  }
  return key_.get();
}

void RequestJournal::Write(const std::string& name, const RegistryData& data) {
  if (HKEY key = Key()) WriteValueData(key, name, data);
}

void RequestJournal::RecordPageSetupValue(const std::string& name, const RegistryData& before,
                                          const std::string& written) {
  Write(PageSetupBefore(name), before);
  Write(PageSetupWritten(name), RegistryData::Sz(written));
}

void RequestJournal::RecordDefaultPrinter(const std::string& previous,
                                          const std::string* entry_before,
                                          const std::string& entry_written) {
  Write(kDefaultPrinterBefore, RegistryData::Sz(previous));
  if (entry_before) Write(kDeviceEntryBefore, RegistryData::Sz(*entry_before));
  Write(kDeviceEntryWritten, RegistryData::Sz(entry_written));
}

void RequestJournal::RecordPrinterDefaults(const std::string& printer,
                                           const OrientationAndPaper& before,
                                           const OrientationAndPaper& written) {
  Write(kPrinter, RegistryData::Sz(printer));
  Write(kPrinterOrientationBefore, Dword(before.orientation));
  Write(kPrinterPaperBefore, Dword(before.paper));
  Write(kPrinterOrientationWritten, Dword(written.orientation));
  Write(kPrinterPaperWritten, Dword(written.paper));
}

void RequestJournal::Close() { key_.reset(); }

void RequestJournal::Remove() {
  if (!opened_) return;  // nothing was written
  key_.reset();
  RemoveJournalKey();
}

bool JournalExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool RecoverJournal() {
  HKEY raw = nullptr;
  const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, kReadWriteAccess, &raw);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND;
  UniqueKey journal(raw);
  std::vector<Outcome> outcomes = RecoverPageSetup(journal.get());
  outcomes.push_back(RecoverDefaultPrinter(journal.get()));
  outcomes.push_back(RecoverPrinterDefaults(journal.get()));
  bool left = false;
  for (const Outcome& o : outcomes) left = left || (o.present && !o.done);
  if (left) {
    // What was put back goes; the rest stays for the next call.
    for (const Outcome& o : outcomes)
      if (o.present && o.done)
        for (const std::string& v : o.values) RegDeleteValueA(journal.get(), v.c_str());
    return false;
  }
  journal.reset();
  RemoveJournalKey();
  return true;
}

void RecoverUnownedJournal() {
  // A request of this process owns any journal there is (and holds the lock).
  if (RequestRunning()) return;
  if (!JournalExists()) return;
  RequestLock lock = RequestLock::TryAcquire();
  if (!lock.held()) return;  // another process's request is running: its journal
  RecoverJournal();
}
