/*
 * Answers PrintDlgA from a printer table and a queue of answers set up by tests, and logs what
 * calls passed in. A default-printer request or a confirmed setup ends in Fill, which makes new
 * blocks for the caller's record and, if asked, a device context. Device-names blocks are
 * remembered with their device, so a later call that passes one back can be logged by name.
 */
#include "platform/sim/control/comdlg.h"

#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/memory.h"
#include "platform/sim/control/pagesetup.h"

namespace {

struct Setup {
  bool confirm;
  std::string printer;
};

struct ComDlg {
  std::map<std::string, sim::gdi::PrinterMetrics> printers;
  std::string default_printer;
  std::deque<Setup> answers;
  std::vector<sim::comdlg::PrintDlgCall> calls;
  std::map<HGLOBAL, std::string> devnames;  // device-names blocks handed out, by device
};

ComDlg& C() {
  static ComDlg c;
  return c;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { C() = ComDlg(); });
  }
} reset_hook;

HGLOBAL MakeDevNames(const std::string& device) {
  const std::string driver = "winspool", port = "LPT1:";
  std::vector<BYTE> data(sizeof(DEVNAMES));
  DEVNAMES names{};
  // Offsets count from the start of the block, past the 8-byte header. For a device "P1" the
  // driver is at 8, the device at 17 and the port at 20.
  names.wDriverOffset = static_cast<WORD>(data.size());
  data.insert(data.end(), driver.begin(), driver.end());
  data.push_back(0);
  names.wDeviceOffset = static_cast<WORD>(data.size());
  data.insert(data.end(), device.begin(), device.end());
  data.push_back(0);
  names.wOutputOffset = static_cast<WORD>(data.size());
  data.insert(data.end(), port.begin(), port.end());
  data.push_back(0);
  names.wDefault = device == C().default_printer ? 1 : 0;
  // The header goes in last, once the offsets are known.
  std::memcpy(data.data(), &names, sizeof names);
  HGLOBAL h = sim::mem::MakeBlock(GHND, data.data(), data.size());
  C().devnames[h] = device;
  return h;
}

// A device-mode block: the device name at its start, as the spooler writes it.
HGLOBAL MakeDevMode(const std::string& device) {
  std::vector<BYTE> data(156, 0);
  // Copies at most 31 bytes into the zeroed block, so a longer name is cut but still ends in a
  // zero byte.
  std::memcpy(data.data(), device.data(), device.size() < 31 ? device.size() : 31);
  return sim::mem::MakeBlock(GHND, data.data(), data.size());
}

// The device name in a device-names block that a dialog handed out; empty
// for any other (or a freed) block.
std::string DeviceName(HGLOBAL devnames) {
  auto it = C().devnames.find(devnames);
  // Entries stay in the map after their block is freed, so the block itself has to be checked too.
  return it != C().devnames.end() && sim::mem::IsBlock(devnames) ? it->second : std::string();
}

bool Fill(PRINTDLGA* pd, const std::string& printer) {
  auto it = C().printers.find(printer);
  // An unknown printer leaves the record untouched.
  if (it == C().printers.end()) return false;
  pd->hDevNames = MakeDevNames(printer);
  pd->hDevMode = MakeDevMode(printer);
  if (pd->Flags & PD_RETURNDC) pd->hDC = sim::gdi::CreatePrinterDC(printer, it->second);
  return true;
}

}  // namespace

BOOL PrintDlgA(LPPRINTDLGA pd) {
  std::ostringstream detail;
  detail << "flags=0x" << std::hex << (pd ? pd->Flags : 0);
  if (sim::Enter("PrintDlgA", detail.str())) return FALSE;
  if (!pd) return FALSE;
  // Logged before the size check, so a call refused for its size still shows up; an injected
  // failure or a null record doesn't.
  C().calls.push_back({pd->lStructSize, pd->Flags, pd->hwndOwner, pd->hDevMode != nullptr,
                       DeviceName(pd->hDevNames), pd->hDC != nullptr});
  auto fail = [](DWORD error) {
    sim::pagesetup::SetDialogError(error);
    return FALSE;
  };
  if (pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
  sim::pagesetup::SetDialogError(0);
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The default request refuses a record that already holds blocks.
    if (pd->hDevMode || pd->hDevNames) return fail(PDERR_RETDEFFAILURE);
    if (C().default_printer.empty()) return fail(PDERR_NODEFAULTPRN);
    // A default name that was not added as a printer fails like having no default.
    return Fill(pd, C().default_printer) ? TRUE : fail(PDERR_NODEFAULTPRN);
  }
  if (pd->Flags & PD_PRINTSETUP) {
    // An empty queue counts as a cancel, which returns FALSE with the dialog error at 0.
    Setup answer{false, std::string()};
    if (!C().answers.empty()) {
      answer = C().answers.front();
      C().answers.pop_front();
    }
    // Decided before anything is freed, so after a cancel or an unknown printer the caller still
    // owns its blocks.
    if (!answer.confirm || !C().printers.count(answer.printer)) return FALSE;
    // The dialog replaces the blocks it was handed.
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    pd->hDevNames = pd->hDevMode = nullptr;
    return Fill(pd, answer.printer) ? TRUE : FALSE;
  }
  return FALSE;
}

namespace sim {
namespace comdlg {

void AddPrinter(const std::string& name, const sim::gdi::PrinterMetrics& metrics) {
  C().printers[name] = metrics;
}
void SetDefaultPrinter(const std::string& name) { C().default_printer = name; }
void QueueSetupChoice(const std::string& printer) { C().answers.push_back({true, printer}); }
void QueueSetupCancel() { C().answers.push_back({false, std::string()}); }
const std::vector<PrintDlgCall>& PrintDlgCalls() { return C().calls; }


}  // namespace comdlg
}  // namespace sim
