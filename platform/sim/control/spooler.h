// Test-only controls of the simulated spooler: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_spooler.h"

namespace sim {
namespace spool {

// A printer's name as a control takes it: in the ANSI code page
// (std::string, char*) or in UTF-16 (std::u16string). Names compare without
// regard to letter case, as the spooler compares them.
using PrinterName = sim::text::Text;

struct PrinterSpec {
  std::string name;       // in the ANSI code page
  std::u16string wide_name;  // not empty: the name, in place of `name` (for one the code page lacks)
  std::string driver = "Sim Driver";  // empty: the level-2 record has no driver name
  std::string port = "LPT1:";         // empty: no port name
  DWORD attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL;
  short orientation = DMORIENT_PORTRAIT;
  short paper_size = DMPAPER_LETTER;
  short copies = 1;
  // Members the driver supports (its device modes' dmFields).
  DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLLATE;
  // Paper codes the driver accepts in a merge; empty: every code from 1 to 118.
  std::vector<short> papers;
  WORD driver_extra = 16;         // private bytes after the public device mode
  // The public part of the device modes DocumentPropertiesA gives (their
  // dmSize, in the ANSI layout; the wide one is as much longer as its names
  // are): a driver of an older, shorter layout ends it early, the members
  // past it are not there and its private bytes follow at once. The
  // spooler's level-2 record keeps the full layout.
  WORD public_size = sizeof(DEVMODEA);
  bool info_has_devmode = true;   // level 2 carries pDevMode
  bool devmode_size_zero = false; // DocumentPropertiesA mode 0 reports 0
  bool can_open = true;
  // A strict driver refuses a merge with a paper code it does not accept or
  // an orientation other than portrait and landscape; a lenient one (as the
  // Wine environment's PostScript driver) keeps its paper for such a code
  // and takes any orientation as given.
  bool lenient = false;
};

void AddPrinter(const PrinterSpec& wanted);

// The texts of a printer's level-2 record as the ANSI functions give them.
struct LevelTwoTexts {
  std::string share;
  std::string port;
  std::string driver;
  std::string comment;
  std::string location;
  std::string sep_file;
  std::string print_processor = "WinPrint";
  std::string datatype = "RAW";
  std::string parameters;
  bool operator==(const LevelTwoTexts& o) const {
    return share == o.share && port == o.port && driver == o.driver && comment == o.comment &&
           location == o.location && sep_file == o.sep_file &&
           print_processor == o.print_processor && datatype == o.datatype &&
           parameters == o.parameters;
  }
};
LevelTwoTexts Texts(const PrinterName& name);
// The global device mode as another program may have stored it: these bytes
// (in the ANSI layout), whatever their members claim (a driver part missing,
// or running past the end). The driver's own view takes their orientation,
// paper and fields. SetPrinter at level 2 or 8 replaces them.
void SetStoredDevMode(const PrinterName& name, const std::string& bytes);
// The level-2 record laid out with the printer's texts first and its device
// mode last, ending exactly at the record's end (a device mode cut short
// then ends there too); by default the device mode comes first.
void PlaceDevModeLast(const PrinterName& name, bool last = true);
bool HasPrinter(const PrinterName& name);

// Device modes, in the ANSI layout (the wide one where the name says so).
// What the current user's programs see and print with: the user's own
// device mode where there is one, else the global one.
DEVMODEA DefaultDevMode(const PrinterName& name);
DEVMODEW DefaultDevModeW(const PrinterName& name);
// Changes fields of the device mode DefaultDevMode reads, directly.
void EditDefaultDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit);
// The printer's global device mode (level 8), set by its administrator.
DEVMODEA GlobalDevMode(const PrinterName& name);
void SetGlobalDevMode(const PrinterName& name, const DEVMODEA& dm);
void EditGlobalDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit);
// The current user's own device mode (level 9): false when the user has
// none. Setting or editing one gives the user one (an edit starts from what
// the user sees); clearing it lets the global one apply again.
bool UserDevMode(const PrinterName& name, DEVMODEA* dm = nullptr);
void SetUserDevMode(const PrinterName& name, const DEVMODEA& dm);
void EditUserDevMode(const PrinterName& name, const std::function<void(DEVMODEA&)>& edit);
void ClearUserDevMode(const PrinterName& name);
// The same edits of the wide layout, whose names hold any script.
void EditGlobalDevModeW(const PrinterName& name, const std::function<void(DEVMODEW&)>& edit);
void EditUserDevModeW(const PrinterName& name, const std::function<void(DEVMODEW&)>& edit);
// The two layouts of a whole device mode, as the ANSI functions convert them
// (the names through the ANSI code page).
DEVMODEW ToWide(const DEVMODEA& dm);
DEVMODEA ToAnsi(const DEVMODEW& dm);

// An extra check of the driver's: a merge whose result it refuses fails.
void SetDriverCheck(const PrinterName& name, std::function<bool(const DEVMODEA&)> accept);
// Whether OpenPrinter opens the printer (false: access denied, as an
// offline network printer or one of another user's).
void SetCanOpen(const PrinterName& name, bool can_open);
// SetPrinter on this printer fails with access denied.
void DenySetPrinter(const PrinterName& name, bool deny = true);
// Whether the last SetPrinter that changed the printer's level-2 record
// asked to rewrite its security.
bool SecurityRewritten(const PrinterName& name);

// Adds a job to the end of the printer's queue; gives its id.
DWORD AddJob(const PrinterName& printer, const sim::text::Text& owner, DWORD status,
             const sim::text::Text& document = "document");
void ClearJobs(const PrinterName& printer);

// A document started on a printer's device context is a job of the current
// user, spooling, until the document ends (then it is printed and gone).
DWORD StartDocumentJob(const PrinterName& printer, const sim::text::Text& document);
void EndDocumentJob(const PrinterName& printer, DWORD job);

}  // namespace spool
}  // namespace sim
