#include "print_library/page_settings.h"

#include "print_library/browser_version.h"
#include "print_library/frame/handles.h"
#include "print_library/korvel_state.h"
#include "print_library/page_setup_store.h"
#include "print_library/printers.h"
#include "print_library/settings_texts.h"
#include "print_library/text_numbers.h"

namespace {

bool PrinterExists(const std::string& name) {
  if (name.empty()) return false;
  HANDLE raw = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &raw, nullptr) || !raw) return false;
  UniquePrinter close_now(raw);
  return true;
}

// Sets the request's orientation and paper on a printer. The printer's own
// previous values are kept apart for the restore; the saved entries end as
// the recording step leaves them (page-setup texts win where there were any).
void SetRequestPrinterDefaults(const std::string& printer, int32_t orientation, int32_t paper) {
  if (printer.empty()) return;  // no default printer could be read
  std::string* saved_orientation = SavedEntry("orientation");
  std::string* saved_paper = SavedEntry("paper_size");
  std::string page_setup_orientation, page_setup_paper;
  if (saved_orientation) page_setup_orientation.swap(*saved_orientation);
  if (saved_paper) page_setup_paper.swap(*saved_paper);

  SetPrinterPaperAndOrientation(printer, orientation, paper);

  if (saved_orientation) {
    PrinterOrientationBefore = *saved_orientation;
    if (!page_setup_orientation.empty()) *saved_orientation = page_setup_orientation;
  }
  if (saved_paper) {
    PrinterPaperBefore = *saved_paper;
    if (!page_setup_paper.empty()) *saved_paper = page_setup_paper;
  }
}

}  // namespace

int ApplyPageSettings(PageSettings settings) {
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
  SavedValueNames.assign(std::begin(kSettingNames), std::end(kSettingNames));
  PrinterOrientationBefore.clear();
  PrinterPaperBefore.clear();

  // Nine entries in every case, so the printer steps and the restore find
  // their positions even when the key cannot be reached.
  SavedValues.assign(9, std::string());
  SavedValueKnown.assign(9, false);
  if (UniqueKey key = OpenPageSetupKey()) {
    for (int i = 0; i < 9; ++i) {
      std::string current;
      PageSetupValueRead read = QueryPageSetupValueText(key.get(), kSettingNames[i], &current);
      if (read == PageSetupValueRead::Missing) continue;
      // A value whose text could not be read is left alone: it could not be put back.
      if (read == PageSetupValueRead::Unreadable) continue;
      SavedValues[i] = current;
      SavedValueKnown[i] = true;
      if (texts[i].empty() && i >= 2) continue;  // header and footer are written even empty
      WritePageSetupValue(key.get(), kSettingNames[i], texts[i]);
    }
  }

  PreviousDefaultPrinter.clear();
  DeviceEntryBefore.clear();
  DefaultPrinterSwitched = false;
  if (IsExactly55(BrowserVersion)) {
    ActivePrinterName = printer.empty() ? ReadPageSetupValue("printer") : printer;
    return 1;
  }
  const int32_t orientation_code = TextToInt(orientation);
  const int32_t paper_code = TextToInt(paper);
  if (printer.empty()) {
    ReadDefaultPrinter(&PreviousDefaultPrinter);
    SetRequestPrinterDefaults(PreviousDefaultPrinter, orientation_code, paper_code);
    ActivePrinterName = PreviousDefaultPrinter;
  } else {
    ActivePrinterName = printer;
    // Without the former default's name the switch could not be undone.
    if (ReadDefaultPrinter(&PreviousDefaultPrinter)) {
      DeviceEntryBefore = ReadDeviceEntry();
      // Nothing read although a name was: the former entry is unknown and is
      // never written back (",,," is what a missing entry reads as).
      const bool entry_known = !DeviceEntryBefore.empty() || PreviousDefaultPrinter == ",,,";
      DefaultPrinterSwitched = SwitchDefaultPrinter(printer) == 1 && entry_known;
    }
    SetRequestPrinterDefaults(printer, orientation_code, paper_code);
  }
  return 1;
}

void RestorePageSettings() {
  if (UniqueKey key = OpenPageSetupKey()) {
    for (size_t i = 0; i < SavedValueNames.size() && i < SavedValues.size(); ++i) {
      if (i >= SavedValueKnown.size() || !SavedValueKnown[i]) continue;  // never replaced
      if (!QueryPageSetupValue(key.get(), SavedValueNames[i], nullptr)) continue;
      WritePageSetupValue(key.get(), SavedValueNames[i], SavedValues[i]);
    }
  }
  if (IsExactly55(BrowserVersion)) return;

  // The printer gets back its own former values as the apply read them; the
  // saved page-setup texts of the same names are the browser's, not the printer's.
  const std::string orientation = PrinterOrientationBefore;
  const std::string paper = PrinterPaperBefore;

  if (!SwitchDefaultPrinter(PreviousDefaultPrinter) && DefaultPrinterSwitched) {
    // The former default cannot be switched to by name: put its entry back
    // as it was (or remove it again when there was none).
    WriteDeviceEntry(DeviceEntryBefore);
  }
  // Values never read are not pushed into the printer as 0.
  if (orientation.empty() || paper.empty()) return;
  SetPrinterPaperAndOrientation(ActivePrinterName, TextToInt(orientation), TextToInt(paper));
}
