// Simulated page-setup common dialog: PageSetupDlgA on a record whose device
// mode and device names a test reads back, answered by the test with OK and
// chosen values, with cancel, or with a failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_types.h"
#include "platform/sim/sim_spooler.h"

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_RETURNDEFAULT 0x00000400

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_NODEFAULTPRN 0x1008

typedef struct tagDEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
} DEVNAMES, *LPDEVNAMES;

typedef struct tagPSDA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPageSetupHook;
  void* lpfnPagePaintHook;
  LPCSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA, *LPPAGESETUPDLGA;

// Nonzero when the user pressed OK; the record then holds the choices.
BOOL PageSetupDlgA(LPPAGESETUPDLGA record);
// The error of the last common dialog that failed, 0 after OK or cancel.
DWORD CommDlgExtendedError(void);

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
  // Ok: a printer the user chose in the dialog. Not empty: the dialog frees
  // the blocks it was handed and gives new ones for this printer. Empty with
  // no blocks handed in: the default printer of the profile's device entry
  // when the spooler has it, else "Default Printer".
  std::string device;
  std::string driver = "winspool";
  std::string port = "LPT1:";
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
  // The device mode as a record (zero when none or too short).
  DEVMODEA DevMode() const;
};

// The error CommDlgExtendedError gives, set by every common dialog.
void SetDialogError(DWORD error);

// Answers for the coming dialogs, in order; a dialog with none queued is cancelled.
void QueueAnswer(const Answer& answer);
const std::vector<Shown>& Dialogs();

}  // namespace pagesetup
}  // namespace sim
