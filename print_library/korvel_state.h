// Process-wide state of the library: zero or empty at load, unlocked, alive
// until unload. Requests must not overlap, so nothing here is guarded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print_library/frame/string_list.h"

// Page margins in thousandths of an inch; all four zero means unset.
struct MarginRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Choices carried from the page-setup dialog and the queries; a zero field is unset.
struct DeviceSettings {
  int32_t paper_width;   // thousandths of an inch
  int32_t paper_height;  // thousandths of an inch
  int32_t paper_code;    // the device mode's dmPaperSize
  int32_t copies;
  int32_t orientation;   // 1 portrait, 2 landscape
};

extern MarginRect RememberedMargins;
extern std::string RememberedPrinterName;
extern DeviceSettings RememberedDeviceSettings;
extern std::string ActivePrinterName;
extern std::string PreviousDefaultPrinter;
extern double BrowserVersion;
extern StringList SavedValueNames;
extern StringList SavedValues;
// The request printer's own orientation and paper code before the request,
// as decimal texts (empty when never read); the restore gives the printer
// these, even where the page-setup key held other texts under those names.
extern std::string PrinterOrientationBefore;
// For each entry of SavedValues, whether it holds a page-setup text that was
// actually read; the restore writes back only those, so a value the apply
// could not read (or never reached) is not overwritten with empty text.
extern std::vector<bool> SavedValueKnown;
extern std::string PrinterPaperBefore;
// The profile's "device" entry word for word before the request switched the
// default printer (empty when it was missing), and whether it was switched:
// the restore writes it back when the former default cannot be switched to by
// name (an entry naming no installed printer, or a name longer than the read).
// DefaultPrinterSwitched is set only when the former entry is known.
extern std::string DeviceEntryBefore;
extern bool DefaultPrinterSwitched;

// The SavedValues entry at the position of `name` in SavedValueNames, or null
// when the name is not there or SavedValues does not reach its position.
std::string* SavedEntry(const char* name);

// Puts every value above back to its load-time state (used between native tests).
void ResetProcessState();
