#include "print_library/request/apply.h"

#include "platform/owners.h"
#include "print_library/printers/printers.h"
#include "print_library/request/journal.h"
#include "print_library/request/put_back.h"
#include "print_library/settings/browser_version.h"
#include "print_library/settings/page_setup_store.h"
#include "print_library/settings/settings_texts.h"
#include "print_library/settings/text_numbers.h"

namespace {

bool PrinterExists(const std::string& name) { return static_cast<bool>(OpenPrinterByName(name)); }

// The record of the setting, whatever the case its target is spelled in.
const SettingRecord* FindRecord(const std::vector<SettingRecord>& records, SettingKind kind,
                                const std::string& target) {
  for (const SettingRecord& r : records)
    if (IsRecordOf(r, kind, target)) return &r;
  return nullptr;
}

// The request's record of a change: the value the setting holds now was the
// user's, unless an earlier request's pending record says what the user had
// (and what requests wrote since).
SettingRecord NewRecord(const AppliedRequest& request, SettingKind kind, const std::string& target,
                        const SettingValue& now, const SettingValue& written,
                        const std::vector<SettingRecord>& pending) {
  SettingRecord r;
  r.kind = kind;
  r.target = target;
  r.request = request.id;
  r.before = now;
  r.written = written;
  if (const SettingRecord* earlier = FindRecord(pending, kind, target)) r.TakeOver(*earlier);
  return r;
}

// The journal written whole and made durable: the running request's id, then
// every record. False when any of it failed, with the journal as it was: the
// records go, a pending one taken over is written back as it was, and the
// journal is settled as at any request's end.
bool WriteJournal(const AppliedRequest& request, const std::vector<SettingRecord>& pending) {
  JournalKey journal;
  if (!JournalKey::Create(&journal)) return false;
  bool whole = journal.SetRunning(request.id);
  for (const SettingRecord& r : request.records) whole = whole && journal.Write(r);
  whole = whole && journal.Flush();
  if (whole) return true;
  // A record that cannot be removed is harmless (nothing has changed, and it
  // outlives the request); one taken over that cannot be written back keeps
  // this request's records live, since this one stands in for it.
  bool undone = true;
  for (const SettingRecord& r : request.records) {
    if (const SettingRecord* earlier = FindRecord(pending, r.kind, r.target)) {
      undone = journal.Write(*earlier) && undone;
    } else {
      journal.Remove(r);
    }
  }
  SettleJournal(&journal, undone);
  return false;
}

// The former "device" entry as a record keeps it: word for word when it was
// read and agrees with the name read before it (",,," is what a missing
// entry reads as), else only the former default's name.
SettingValue FormerEntry(const std::string& previous_default) {
  StoredValue entry;
  if (!ReadDeviceEntry(ProfileForm(), &entry) || (entry.bytes.empty() && previous_default != ",,,"))
    return FormerPrinterNamed(previous_default, ProfileForm());
  return entry;
}

// A printer's defaults as the request's record keeps them: at the user's
// level with whose they were.
SettingKind DefaultsKind(const PreparedDefaults& p) {
  return p.level() == DefaultsLevel::User ? SettingKind::UserDefaults : SettingKind::PrinterDefaults;
}
SettingValue DefaultsRecordValue(const PreparedDefaults& p, const DevModeFields& v, bool own) {
  return p.level() == DefaultsLevel::User ? UserDefaultsValue(v, own) : DefaultsValue(v);
}

}  // namespace

const SettingRecord* AppliedRequest::Find(SettingKind kind, const std::string& target) const {
  return FindRecord(records, kind, target);
}

AppliedRequest ApplyPageSettings(const PageSettings& settings, const RequestContext& context,
                                 const std::vector<SettingRecord>& pending) {
  const MarginParts margins = MarginTexts(settings.margins, context.remembered_margins);
  const std::string orientation = OrientationText(settings.orientation);
  const std::string paper = PaperText(settings.paper_name, context.remembered_paper_code);
  std::string printer = settings.printer.empty() && !context.remembered_printer.empty()
                            ? context.remembered_printer
                            : settings.printer;
  if (!PrinterExists(printer)) printer.clear();

  AppliedRequest request;
  request.id = NewRequestId();
  request.five_five_route = IsExactly55(context.browser_version);

  // The page-setup values the request writes, by name, in the order they are
  // written. Header and footer are written even empty; an empty margin,
  // orientation, paper or printer leaves its value alone.
  struct PageSetupText {
    const char* name;
    std::string text;
    bool even_empty;
  };
  const PageSetupText texts[] = {
      {"header", settings.header, true},         {"footer", settings.footer, true},
      {"margin_left", margins.left, false},      {"margin_right", margins.right, false},
      {"margin_top", margins.top, false},        {"margin_bottom", margins.bottom, false},
      {"orientation", orientation, false},       {"paper_size", paper, false},
      {"printer", printer, false},
  };
  // Of those, the ones that exist and can be read, and do not already hold
  // the request's text.
  UniqueKey page_setup = OpenPageSetupKey();
  std::vector<const PageSetupText*> page_setup_changes;
  if (page_setup) {
    for (const PageSetupText& t : texts) {
      if (t.text.empty() && !t.even_empty) continue;
      StoredValue now;
      // A value whose data could not be read is left alone: it could not be put back.
      if (ReadStoredValue(page_setup.get(), t.name, StoredForm(), &now) != ValueRead::Read) continue;
      const StoredValue wanted = StoredText(t.text);
      if (now == wanted) continue;
      request.records.push_back(NewRecord(request, SettingKind::PageSetupValue, t.name, now, wanted, pending));
      page_setup_changes.push_back(&t);
    }
  }

  // The default printer and the printer's defaults, unless on exactly 5.5.
  StoredValue entry_written;
  PreparedDefaults defaults;
  bool switch_default = false;
  bool set_defaults = false;
  if (request.five_five_route) {
    request.printer = printer.empty() ? ReadPageSetupValue("printer") : printer;
  } else {
    std::string previous_default;
    const bool previous_known = ReadDefaultPrinter(&previous_default) == 1;
    request.printer = printer.empty() ? previous_default : printer;
    // Without the former default's name the switch could not be undone; a
    // printer that already is the default is not switched to.
    if (!printer.empty() && previous_known && !SamePrinterName(previous_default, printer) &&
        DeviceEntryFor(printer, &entry_written)) {
      switch_default = true;
      request.records.push_back(NewRecord(request, SettingKind::DefaultPrinter, std::string(),
                                          FormerEntry(previous_default), entry_written,
                                          pending));
    }
    if (!request.printer.empty()) {
      defaults = PreparePrinterDefaults(request.printer,
                                        OrientationAndPaperFields(TextToInt(orientation), TextToInt(paper)));
      if (defaults.status() == PreparedDefaults::Status::Ready && defaults.merged() != *defaults.before()) {
        set_defaults = true;
        request.records.push_back(NewRecord(request, DefaultsKind(defaults), request.printer,
                                            DefaultsRecordValue(defaults, *defaults.before(), defaults.users_own()),
                                            DefaultsRecordValue(defaults, defaults.merged(), true), pending));
      }
    }
  }
  if (request.records.empty()) return request;

  // No setting changes before the whole journal is on the disk; where none
  // can be made, nothing changes.
  if (!WriteJournal(request, pending)) {
    request.applied = false;
    request.records.clear();
    return request;
  }
  for (const PageSetupText* t : page_setup_changes) WritePageSetupValue(page_setup.get(), t->name, t->text);
  page_setup.reset();
  if (switch_default) WriteDeviceEntry(entry_written);
  if (set_defaults) defaults.Commit();
  return request;
}

bool RestorePageSettings(const AppliedRequest& request) {
  if (request.records.empty()) return true;
  JournalKey journal;
  // A journal that cannot be opened now: the settings are put back all the
  // same, and its records, still live, are found done by the next call.
  JournalKey::Open(&journal);
  const PutBackOutcome outcome = PutBackRecords(journal, request.records);
  SettleJournal(&journal, outcome.settled);
  return outcome.pending.empty();
}
