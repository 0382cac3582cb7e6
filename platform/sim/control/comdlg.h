// Test-only controls of the simulated print dialog: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/gdi.h"
#include "platform/sim/sim_comdlg.h"

namespace sim {
namespace comdlg {

void AddPrinter(const std::string& name, const sim::gdi::PrinterMetrics& metrics = {});
// The default printer; empty for none.
void SetDefaultPrinter(const std::string& name);

// How the next print setup dialog ends: the user confirms a printer, or
// cancels. No answer queued: cancel.
void QueueSetupChoice(const std::string& printer);
void QueueSetupCancel();

struct PrintDlgCall {
  DWORD size;
  DWORD flags;
  HWND owner;
  bool had_devmode;
  std::string named_printer;  // the device named by the record's hDevNames, if any
  bool had_dc;
};
const std::vector<PrintDlgCall>& PrintDlgCalls();

}  // namespace comdlg
}  // namespace sim
