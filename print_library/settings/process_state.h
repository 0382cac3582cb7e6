// Process-wide state of the library: zero or empty at load, alive until
// unload. Requests do not overlap (the request slot and lock see to it), and
// what a request replaced is its own backup value, not state kept here.
#pragma once

#include <string>

#include "print_library/settings/values.h"

extern MarginRect RememberedMargins;
extern std::string RememberedPrinterName;
extern DeviceSettings RememberedDeviceSettings;
extern double BrowserVersion;

// Puts every value above back to its load-time state (used between native tests).
void ResetProcessState();
