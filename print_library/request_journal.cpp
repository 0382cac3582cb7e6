#include "print_library/request_journal.h"

#include <cstdint>
#include <vector>

#include "print_library/page_setup_store.h"
#include "print_library/request_lock.h"
#include "print_library/settings_texts.h"

const char kJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal";

namespace {

// Each setting the request changes is one record, written whole (a single
// registry value) before the setting changes: its former value, and the
// value about to replace it. A setting without a record was never changed.
std::string PageSetupRecord(const std::string& name) { return "PageSetup " + name; }
const char kDefaultPrinterRecord[] = "DefaultPrinter";
const char kPrinterDefaultsRecord[] = "PrinterDefaults";

// A record's fields, in order: numbers as four bytes (lowest first), texts as
// their length and their bytes.
class RecordWriter {
 public:
  RecordWriter& Number(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  RecordWriter& Text(const std::string& t) {
    Number(static_cast<uint32_t>(t.size()));
    bytes_ += t;
    return *this;
  }
  RegistryData Data() const {
    RegistryData d;
    d.type = REG_BINARY;
    d.bytes = bytes_;
    return d;
  }

 private:
  std::string bytes_;
};

class RecordReader {
 public:
  explicit RecordReader(const RegistryData& d) : bytes_(d.bytes), ok_(d.type == REG_BINARY) {}
  RecordReader& Number(uint32_t* v) {
    if (!ok_ || bytes_.size() - at_ < 4) {
      ok_ = false;
      return *this;
    }
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return *this;
  }
  RecordReader& Number(int32_t* v) {
    uint32_t u = 0;
    Number(&u);
    *v = static_cast<int32_t>(u);
    return *this;
  }
  RecordReader& Text(std::string* t) {
    uint32_t n = 0;
    Number(&n);
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return *this;
    }
    t->assign(bytes_, at_, n);
    at_ += n;
    return *this;
  }
  // Every field read, and nothing left over.
  bool Whole() const { return ok_ && at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_;
};

// What recovery did with one record of the journal.
struct Outcome {
  std::string record;
  bool done = true;  // put back, or no longer to be put back
};

// The record's data: false when the journal holds no record of that name.
bool ReadRecord(HKEY journal, const std::string& name, RegistryData* data, Outcome* o) {
  o->record = name;
  const ValueRead read = QueryValueData(journal, name, data);
  if (read == ValueRead::Unreadable) o->done = false;  // there, but not to be read now
  return read == ValueRead::Read;
}

// The page-setup values the journal holds.
void RecoverPageSetup(HKEY journal, std::vector<Outcome>* outcomes) {
  UniqueKey page_setup;
  bool opened = false;
  for (const char* name : kSettingNames) {
    Outcome o;
    RegistryData data;
    if (!ReadRecord(journal, PageSetupRecord(name), &data, &o)) {
      if (!o.done) outcomes->push_back(o);
      continue;
    }
    RegistryData before;
    uint32_t type = 0;
    std::string written;
    // A record that does not read whole was never completed: nothing changed.
    if (RecordReader(data).Number(&type).Text(&before.bytes).Text(&written).Whole()) {
      before.type = type;
      if (!opened) {
        page_setup = OpenPageSetupKey();
        opened = true;
      }
      RegistryData now;
      const ValueRead read = page_setup ? QueryValueData(page_setup.get(), name, &now) : ValueRead::Unreadable;
      if (read == ValueRead::Unreadable) {
        o.done = false;
      } else if (read == ValueRead::Read && now == RegistryData::Sz(written)) {
        o.done = WriteValueData(page_setup.get(), name, before);
      }
    }
    outcomes->push_back(o);
  }
}

void RecoverDefaultPrinter(HKEY journal, std::vector<Outcome>* outcomes) {
  Outcome o;
  RegistryData data;
  if (!ReadRecord(journal, kDefaultPrinterRecord, &data, &o)) {
    if (!o.done) outcomes->push_back(o);
    return;
  }
  std::string previous, before, written;
  uint32_t entry_known = 0;
  if (RecordReader(data).Text(&previous).Number(&entry_known).Text(&before).Text(&written).Whole()) {
    std::string now;
    if (!ReadDeviceEntry(&now)) {
      o.done = false;
    } else if (now == written) {
      if (entry_known) {
        o.done = WriteDeviceEntry(before) == 1;
      } else {
        // Only the former default's name is known: it is made the default
        // again, unless it is no longer installed.
        o.done = SwitchDefaultPrinter(previous) == 1 || !PrinterInstalled(previous);
      }
    }
  }
  outcomes->push_back(o);
}

void RecoverPrinterDefaults(HKEY journal, std::vector<Outcome>* outcomes) {
  Outcome o;
  RegistryData data;
  if (!ReadRecord(journal, kPrinterDefaultsRecord, &data, &o)) {
    if (!o.done) outcomes->push_back(o);
    return;
  }
  std::string printer;
  OrientationAndPaper before, written;
  if (RecordReader(data)
          .Text(&printer)
          .Number(&before.orientation)
          .Number(&before.paper)
          .Number(&written.orientation)
          .Number(&written.paper)
          .Whole()) {
    bool changed_since = false;
    const int set = SetPrinterPaperAndOrientation(
        printer, before.orientation, before.paper, nullptr,
        [&](const OrientationAndPaper& now, const OrientationAndPaper&) {
          changed_since = now != written;
          return !changed_since;
        });
    o.done = set == 1 || changed_since || !PrinterInstalled(printer);
  }
  outcomes->push_back(o);
}

}  // namespace

HKEY RequestJournal::Key() {
  if (!opened_) {
    opened_ = true;
    HKEY raw = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        kReadWriteAccess, nullptr, &raw, nullptr) == ERROR_SUCCESS)
      key_ = UniqueKey(raw);
  }
  return key_.get();
}

void RequestJournal::Write(const std::string& name, const RegistryData& data) {
  if (HKEY key = Key()) WriteValueData(key, name, data);
}

void RequestJournal::RecordPageSetupValue(const std::string& name, const RegistryData& before,
                                          const std::string& written) {
  Write(PageSetupRecord(name), RecordWriter().Number(before.type).Text(before.bytes).Text(written).Data());
}

void RequestJournal::RecordDefaultPrinter(const std::string& previous,
                                          const std::string* entry_before,
                                          const std::string& entry_written) {
  Write(kDefaultPrinterRecord, RecordWriter()
                                   .Text(previous)
                                   .Number(entry_before ? 1 : 0)
                                   .Text(entry_before ? *entry_before : std::string())
                                   .Text(entry_written)
                                   .Data());
}

void RequestJournal::RecordPrinterDefaults(const std::string& printer,
                                           const OrientationAndPaper& before,
                                           const OrientationAndPaper& written) {
  Write(kPrinterDefaultsRecord, RecordWriter()
                                    .Text(printer)
                                    .Number(static_cast<uint32_t>(before.orientation))
                                    .Number(static_cast<uint32_t>(before.paper))
                                    .Number(static_cast<uint32_t>(written.orientation))
                                    .Number(static_cast<uint32_t>(written.paper))
                                    .Data());
}

void RequestJournal::Close() { key_.reset(); }

void RequestJournal::Remove() {
  if (!opened_) return;  // nothing was written
  key_.reset();
  RegDeleteKeyA(HKEY_CURRENT_USER, kJournalPath);
}

bool JournalExists() {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
  UniqueKey opened(raw);  // only asked whether it opens
  return true;
}

bool RecoverJournal() {
  HKEY raw = nullptr;
  const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, kReadWriteAccess, &raw);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND;
  UniqueKey journal(raw);
  std::vector<Outcome> outcomes;
  RecoverPageSetup(journal.get(), &outcomes);
  RecoverDefaultPrinter(journal.get(), &outcomes);
  RecoverPrinterDefaults(journal.get(), &outcomes);
  bool left = false;
  for (const Outcome& o : outcomes) left = left || !o.done;
  if (left) {
    // What was put back goes; the rest stays for the next call.
    for (const Outcome& o : outcomes)
      if (o.done) RegDeleteValueA(journal.get(), o.record.c_str());
    return false;
  }
  journal.reset();
  RegDeleteKeyA(HKEY_CURRENT_USER, kJournalPath);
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
