#include "print_library/page_settings.h"

#include "print_library/browser_version.h"
#include "platform/owners.h"
#include "print_library/korvel_state.h"
#include "print_library/page_setup_store.h"
#include "print_library/printers.h"
#include "print_library/settings_texts.h"
#include "print_library/text_numbers.h"

namespace {

bool PrinterExists(const std::string& name) { return static_cast<bool>(OpenPrinterByName(name)); }

// Sets the request's orientation and paper on a printer, keeping the
// printer's own former values in the backup.
void SetRequestPrinterDefaults(RequestBackup* b, RequestJournal* journal, const std::string& printer,
                               int32_t orientation, int32_t paper) {
  b->active_printer = printer;
  if (printer.empty()) return;  // no default printer could be read
  std::optional<OrientationAndPaper> before;
  b->printer_defaults_set =
      SetPrinterPaperAndOrientation(
          printer, orientation, paper, &before,
          [&](const OrientationAndPaper& former, const OrientationAndPaper& merged) {
            if (journal) journal->RecordPrinterDefaults(printer, former, merged);
            return true;
          }) == 1;
  b->printer_defaults_read = before.has_value();
  if (before) b->printer_defaults = *before;
}

// The former "device" entry word for word: known when it was read and agrees
// with the name read before it (",,," is what a missing entry reads as).
void ReadFormerEntry(RequestBackup* b) {
  std::string entry;
  if (!ReadDeviceEntry(&entry)) return;
  if (entry.empty() && b->previous_default_printer != ",,,") return;
  b->device_entry_read = true;
  b->device_entry = entry;
}

}  // namespace

RequestBackup ApplyPageSettings(PageSettings settings, RequestJournal* journal) {
  const MarginParts margins = MarginTexts(settings.margins, RememberedMargins);
  const std::string orientation = OrientationText(settings.orientation);
  const std::string paper = PaperText(settings.paper_name, RememberedDeviceSettings.paper_code);
  std::string printer = settings.printer.empty() && !RememberedPrinterName.empty()
                            ? RememberedPrinterName
                            : settings.printer;
  if (!PrinterExists(printer)) printer.clear();

  const std::string texts[9] = {settings.header, settings.footer, margins.left, margins.right,
                                margins.top,     margins.bottom,  orientation,  paper,
                                printer};
  RequestBackup b;
  b.five_five_route = IsExactly55(BrowserVersion);
  if (UniqueKey key = OpenPageSetupKey()) {
    for (int i = 0; i < 9; ++i) {
      RequestBackup::PageSetupValue& saved = b.page_setup[i];
      // A value whose data could not be read is left alone: it could not be put back.
      if (QueryValueData(key.get(), kSettingNames[i], &saved.before) != ValueRead::Read) continue;
      saved.read = true;
      if (texts[i].empty() && i >= 2) continue;  // header and footer are written even empty
      if (journal) journal->RecordPageSetupValue(kSettingNames[i], saved.before, texts[i]);
      saved.written = WritePageSetupValue(key.get(), kSettingNames[i], texts[i]);
    }
  }

  if (b.five_five_route) {
    ActivePrinterName = printer.empty() ? ReadPageSetupValue("printer") : printer;
    if (journal) journal->Close();
    return b;
  }
  const int32_t orientation_code = TextToInt(orientation);
  const int32_t paper_code = TextToInt(paper);
  if (printer.empty()) {
    ReadDefaultPrinter(&b.previous_default_printer);
    if (!b.previous_default_printer.empty()) ReadFormerEntry(&b);
    SetRequestPrinterDefaults(&b, journal, b.previous_default_printer, orientation_code, paper_code);
    ActivePrinterName = b.previous_default_printer;
  } else {
    ActivePrinterName = printer;
    // Without the former default's name the switch could not be undone.
    if (ReadDefaultPrinter(&b.previous_default_printer)) {
      ReadFormerEntry(&b);
      b.default_switched = SwitchDefaultPrinter(printer, [&](std::string* entry) {
                             if (journal)
                               journal->RecordDefaultPrinter(
                                   b.previous_default_printer,
                                   b.device_entry_read ? &b.device_entry : nullptr, *entry);
                           }) == 1;
    }
    SetRequestPrinterDefaults(&b, journal, printer, orientation_code, paper_code);
  }
  if (journal) journal->Close();
  return b;
}

bool RestorePageSettings(const RequestBackup& b) {
  bool all_back = true;
  UniqueKey key = OpenPageSetupKey();
  for (size_t i = 0; i < b.page_setup.size(); ++i) {
    const RequestBackup::PageSetupValue& saved = b.page_setup[i];
    if (!saved.read) continue;  // never read: never replaced
    // Written back exactly as it was read: its type and every byte.
    const bool back = key && QueryPageSetupValue(key.get(), kSettingNames[i], nullptr) &&
                      WriteValueData(key.get(), kSettingNames[i], saved.before);
    if (saved.written && !back) all_back = false;
  }
  key.reset();
  if (b.five_five_route) return all_back;

  // The former default comes back with its entry word for word where it was
  // read; only an entry that could not be read is rebuilt from the spooler.
  const std::string* former = b.device_entry_read && !b.device_entry.empty() ? &b.device_entry : nullptr;
  bool default_back = SwitchDefaultPrinter(b.previous_default_printer,
                                           [former](std::string* entry) {
                                             if (former) *entry = *former;
                                           }) == 1;
  // A former default that cannot be switched to by name (an entry naming no
  // installed printer, or none at all) gets its entry back as it was.
  if (!default_back && b.default_switched && b.device_entry_read)
    default_back = WriteDeviceEntry(b.device_entry) == 1;
  if (b.default_switched && !default_back) all_back = false;

  // Values never read are not pushed into the printer as 0.
  if (!b.printer_defaults_read) return all_back;
  const bool defaults_back =
      SetPrinterPaperAndOrientation(b.active_printer, b.printer_defaults.orientation,
                                    b.printer_defaults.paper) == 1;
  if (b.printer_defaults_set && !defaults_back) all_back = false;
  return all_back;
}
