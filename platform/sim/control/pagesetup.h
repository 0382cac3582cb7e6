// Test-only controls of the simulated page-setup dialog: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_pagesetup.h"

namespace sim {
namespace pagesetup {

// How the next dialog ends. While it is up, the dialog is a window owned by
// the record's owner, which it disables, captioned "Page Setup".
struct Answer {
  enum Kind { Ok, Cancel, Fail } kind = Cancel;
  // Runs while the dialog is up (not for Fail), given its window and caption.
  std::function<void(HWND dialog, const std::string& caption)> look;
  // Ok: the margins and paper size the user leaves in the dialog, or the
  // margins as they were handed in.
  RECT margins{};
  bool keeps_margins = false;
  POINT paper_size{};
  // Ok: device-mode members the user set; 0 leaves the member as handed in.
  short orientation = 0;
  short paper_code = 0;
  short copies = 0;
  // Ok: a printer the user chose in the dialog (in the ANSI code page, or
  // `device_w` for a name it lacks). Not empty: the dialog frees
  // the blocks it was handed and gives new ones for this printer. Empty with
  // no blocks handed in: the default printer of the profile's device entry
  // when the spooler has it, else "Default Printer".
  std::string device;
  std::u16string device_w;
  std::string driver = "winspool";
  std::string port = "LPT1:";
  // Ok: the device-names block handed back holds these bytes in place of the
  // one the dialog would give (empty: the dialog gives no block at all).
  std::optional<std::vector<BYTE>> devnames;
  // Ok: locking the device-names block handed back fails.
  bool devnames_lock_fails = false;
  // Fail: what CommDlgExtendedError gives.
  DWORD error = CDERR_INITIALIZATION;
};

// What the dialog was handed when it came up.
struct Shown {
  DWORD lStructSize;
  HWND hwndOwner;
  DWORD Flags;
  RECT rtMargin;
  bool has_devmode;
  bool devmode_moveable;
  std::vector<BYTE> devmode;  // the whole block
  bool has_devnames;
  bool devnames_moveable;
  std::vector<BYTE> devnames;  // the whole block
  bool wide;                   // PageSetupDlgW was handed the record
  // The device mode as a record (zero when none or too short), a wide one
  // converted to the ANSI layout.
  DEVMODEA DevMode() const;
  // The device mode of a wide record as it is.
  DEVMODEW DevModeW() const;
};

// The error CommDlgExtendedError gives, set by every common dialog.
void SetDialogError(DWORD error);

// Answers for the coming dialogs, in order; a dialog with none queued is cancelled.
void QueueAnswer(const Answer& answer);
const std::vector<Shown>& Dialogs();

}  // namespace pagesetup
}  // namespace sim
