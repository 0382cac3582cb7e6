/*
 * Defines the process-wide values and clears them together; the reset repeats the initial values,
 * so a change to one belongs in both.
 */
#include "print_library/settings/process_state.h"

#include "print_library/base/unicode_functions.h"

MarginRect RememberedMargins = {0, 0, 0, 0};
std::string RememberedPrinterName;
DeviceSettings RememberedDeviceSettings = {0, 0, 0, 0, 0};
double BrowserVersion = 0.0;

void ResetProcessState() {
  RememberedMargins = MarginRect{0, 0, 0, 0};
  RememberedPrinterName.clear();
  RememberedDeviceSettings = DeviceSettings{0, 0, 0, 0, 0};
  BrowserVersion = 0.0;
  ForgetSystemFunctions();
}
