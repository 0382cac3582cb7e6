/*
 * Defines the library's shared variables with their load-time values, a lookup that pairs the
 * saved names and texts by position, and a reset that gives the variables those values again.
 */
#include "print_library/korvel_state.h"

MarginRect RememberedMargins = {0, 0, 0, 0};
std::string RememberedPrinterName;
DeviceSettings RememberedDeviceSettings = {0, 0, 0, 0, 0};
std::string ActivePrinterName;
std::string PreviousDefaultPrinter;
double BrowserVersion = 0.0;
StringList SavedValueNames;
StringList SavedValues;
std::string PrinterOrientationBefore;
std::string PrinterPaperBefore;
std::vector<bool> SavedValueKnown;
std::string DeviceEntryBefore;
bool DefaultPrinterSwitched = false;

// The first matching name decides: with three names and two texts, the third name gives null. The
// pointer leads into SavedValues itself, so it must not be kept past a change to that list.
std::string* SavedEntry(const char* name) {
  for (size_t i = 0; i < SavedValueNames.size(); ++i)
    if (SavedValueNames[i] == name) return i < SavedValues.size() ? &SavedValues[i] : nullptr;
  return nullptr;
}

void ResetProcessState() {
  RememberedMargins = MarginRect{0, 0, 0, 0};
  RememberedPrinterName.clear();
  RememberedDeviceSettings = DeviceSettings{0, 0, 0, 0, 0};
  ActivePrinterName.clear();
  PreviousDefaultPrinter.clear();
  BrowserVersion = 0.0;
  SavedValueNames.clear();
  SavedValues.clear();
  PrinterOrientationBefore.clear();
  PrinterPaperBefore.clear();
  SavedValueKnown.clear();
  DeviceEntryBefore.clear();
  DefaultPrinterSwitched = false;
}
