// Test-only controls of the simulated spooler: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_spooler.h"

namespace sim {
namespace spool {

struct PrinterSpec {
  std::string name;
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
  // dmSize): a driver of an older, shorter layout ends it early, the members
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

// The texts of a printer's level-2 record as the spooler keeps them.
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
LevelTwoTexts Texts(const std::string& name);
// The device mode the spooler keeps for the printer, as another program may
// have stored it: these bytes, whatever their members claim (a driver part
// missing, or running past the end). The driver's own view takes their
// orientation, paper and fields. SetPrinterA replaces them.
void SetStoredDevMode(const std::string& name, const std::string& bytes);
bool HasPrinter(const std::string& name);
// The printer's default device mode as SetPrinterA last left it.
DEVMODEA DefaultDevMode(const std::string& name);
// Lets a test change fields of the default device mode directly.
void EditDefaultDevMode(const std::string& name, const std::function<void(DEVMODEA&)>& edit);
// An extra check of the driver's: a merge whose result it refuses fails.
void SetDriverCheck(const std::string& name, std::function<bool(const DEVMODEA&)> accept);
// Whether OpenPrinterA opens the printer (false: access denied, as an
// offline network printer or one of another user's).
void SetCanOpen(const std::string& name, bool can_open);
// SetPrinterA on this printer fails with access denied.
void DenySetPrinter(const std::string& name, bool deny = true);
// Whether the last SetPrinterA that changed the printer asked to rewrite its
// security.
bool SecurityRewritten(const std::string& name);

// Adds a job to the end of the printer's queue; gives its id.
DWORD AddJob(const std::string& printer, const std::string& owner, DWORD status,
             const std::string& document = "document");
void ClearJobs(const std::string& printer);

// A document started on a printer's device context is a job of the current
// user, spooling, until the document ends (then it is printed and gone).
DWORD StartDocumentJob(const std::string& printer, const std::string& document);
void EndDocumentJob(const std::string& printer, DWORD job);

}  // namespace spool
}  // namespace sim
