// The default printer (profile section "windows", key "device") and a
// printer's default device mode in the spooler.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/win.h"
#include "platform/owners.h"

// Opens a printer by its name with the spooler's default access (no
// defaults record). An empty name opens nothing: to the spooler it would
// mean the print server, not a printer.
UniquePrinter OpenPrinterByName(const std::string& name);

// The printer's level-2 information in a new fixed block (a PRINTER_INFO_2A
// at its start), or an empty owner. The size is asked first; a size query
// that fails other than for want of a buffer, or gives no size, gives none.
UniqueGlobal FetchPrinterInfo2(HANDLE printer);

// The default printer's name: 1 and `name` set, or 0 and `name` untouched.
// A missing entry gives ",,,".
int ReadDefaultPrinter(std::string* name);

// The pure step: the printer name taken from a "device" entry.
std::string PrinterNameFromDeviceEntry(const std::string& entry);

// The "device" entry word for word, however long: true and its text (empty
// when there is no entry), or false when it could not be read.
bool ReadDeviceEntry(std::string* entry);

// Puts a "device" entry back word for word (an empty text removes the entry)
// and announces the change: 1, or 0 with nothing changed.
int WriteDeviceEntry(const std::string& entry);

// Sees the entry about to be written as the "device" entry, just before the
// write; it may put another text in its place.
using DeviceEntryHook = std::function<void(std::string* entry)>;

// Makes `name` the default printer: 1, or 0 with nothing changed.
int SwitchDefaultPrinter(const std::string& name, const DeviceEntryHook& before_write = nullptr);

// Whether the profile's "devices" section lists the printer (an installed printer).
bool PrinterInstalled(const std::string& name);

// A new fixed block holding the printer's current device mode (a DEVMODEA),
// or an empty owner. `size` (optional) receives the block's size, 0 on failure.
UniqueGlobal GetPrinterDeviceMode(const std::string& name, HANDLE printer, DWORD* size = nullptr);

// Whether a device mode of `size` bytes holds the 16-bit public member at
// `offset`: inside the block and inside its public part (dmSize), past which
// a driver keeps its private bytes.
bool DevModeHasMember(const DEVMODEA* dm, size_t size, size_t offset);

// A printer's default orientation and paper code (dmOrientation, dmPaperSize).
struct OrientationAndPaper {
  int32_t orientation = 0;
  int32_t paper = 0;
  bool operator==(const OrientationAndPaper& o) const {
    return orientation == o.orientation && paper == o.paper;
  }
  bool operator!=(const OrientationAndPaper& o) const { return !(*this == o); }
};

// Sees the printer's values before the change and the driver's merge of the
// new ones, just before they are set; false leaves the printer as it is.
using DefaultsHook =
    std::function<bool(const OrientationAndPaper& before, const OrientationAndPaper& merged)>;

// Sets the new orientation and paper as the printer's defaults: 1 when the
// printer took them, else 0. `before` (optional) receives the printer's own
// values once they are read, also when the printer then refuses the change.
int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<OrientationAndPaper>* before = nullptr,
                                  const DefaultsHook& before_set = nullptr);
