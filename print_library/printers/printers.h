// The default printer (profile section "windows", key "device") and a
// printer's default device mode in the spooler.
#pragma once

#include <cstddef>
#include <cstdint>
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
// `size` (optional) receives the block's size.
UniqueGlobal FetchPrinterInfo2(HANDLE printer, DWORD* size = nullptr);

// The one read of a profile entry: GetProfileStringA into a zero-filled
// buffer of `buffer_size` bytes, `fallback` given where there is no entry.
// The count of characters it gives (0 for a failed read or an empty text) and
// the text, cut to the buffer.
DWORD ReadProfileText(const char* section, const char* key, const char* fallback, DWORD buffer_size,
                      std::string* text);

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

// The "device" entry that makes `name` the default printer ("name,driver,port",
// the name as given and the driver and port as the spooler has them): true
// and the entry, or false when the printer cannot be opened or lacks either.
bool DeviceEntryFor(const std::string& name, std::string* entry);

// Makes `name` the default printer: 1, or 0 with nothing changed.
int SwitchDefaultPrinter(const std::string& name);

// Whether two printer names name the same printer, compared as the spooler
// compares them (without regard to ASCII case).
bool SamePrinterName(const std::string& a, const std::string& b);

// Whether the profile's "devices" section lists the printer (an installed printer).
bool PrinterInstalled(const std::string& name);

// A new fixed block holding the printer's current device mode (a DEVMODEA),
// or an empty owner. `size` (optional) receives the block's size, 0 on failure.
UniqueGlobal GetPrinterDeviceMode(const std::string& name, HANDLE printer, DWORD* size = nullptr);

// Whether a device mode of `size` bytes holds the 16-bit public member at
// `offset`: inside the block and inside its public part (dmSize), past which
// a driver keeps its private bytes.
bool DevModeHasMember(const DEVMODEA* dm, size_t size, size_t offset);

// A printer's default device-mode members as a request reads and sets them:
// each known by its DM_ flag, and holding a value only where `mask` has that
// flag. Equal when both hold the same members with the same values.
struct DevModeFields {
  DWORD mask = 0;
  short orientation = 0;  // dmOrientation
  short paper = 0;        // dmPaperSize

  bool operator==(const DevModeFields& o) const;
  bool operator!=(const DevModeFields& o) const { return !(*this == o); }
};

// The members DevModeFields knows, in the order of their flags: a new one is
// its field above and its line here.
struct DevModeMember {
  DWORD flag;
  short DevModeFields::*field;
  size_t offset;     // in DEVMODEA
  const char* name;  // as the journal's listing shows it
};
inline constexpr DevModeMember kDevModeMembers[] = {
    {DM_ORIENTATION, &DevModeFields::orientation, offsetof(DEVMODEA, dmOrientation), "orientation"},
    {DM_PAPERSIZE, &DevModeFields::paper, offsetof(DEVMODEA, dmPaperSize), "paper"},
};
// The flags of every member above.
DWORD KnownDevModeMembers();

// Orientation and paper, each cut to 16 bits as a device mode holds them.
DevModeFields OrientationAndPaperFields(int32_t orientation, int32_t paper);

// "orientation 2, paper 9": the members held, in the order of their flags.
std::string DevModeFieldsText(const DevModeFields& f);

// The pure step: how many bytes of a stored device mode at the start of
// `available` bytes are really there: its public part (dmSize, as far as the
// bytes reach) and, where the bytes hold it whole, its driver part; 0 when they
// do not even hold dmSize and dmDriverExtra. `has_driver_part` says whether the
// driver part is among them.
size_t StoredDevModeBytes(const DEVMODEA* dm, size_t available, bool* has_driver_part);

// A change of a printer's default device-mode members made ready and not
// yet made: the printer open, its level-2 record as the spooler gave it, and
// the driver's merge of the new values in a block of the size the driver asks
// for. What the driver is given is only what the stored device mode really
// holds: its dmSize and dmDriverExtra checked against the spooler's block.
class PreparedDefaults {
 public:
  enum class Status {
    Ready,       // the merge is made: Commit() stores it
    NoPrinter,   // the printer could not be opened
    Unreadable,  // its record or device mode could not be had
    NotHeld,     // its device mode does not hold every member asked for (or their flags)
    Refused,     // the driver refused the merge
  };
  PreparedDefaults() = default;
  PreparedDefaults(PreparedDefaults&&) = default;
  PreparedDefaults& operator=(PreparedDefaults&&) = default;

  Status status() const { return status_; }
  // The printer's own values of the members asked for (known from NotHeld's
  // flags check on, and for Refused and Ready).
  const std::optional<DevModeFields>& before() const { return before_; }
  // What the driver made of the values asked for (Ready only).
  const DevModeFields& merged() const { return merged_; }
  // Stores the merged device mode as the printer's defaults, every other
  // member of its level-2 record as read (its security left as it is), and
  // announces the change: 1, or 0 with the printer unchanged.
  int Commit();

 private:
  friend PreparedDefaults PreparePrinterDefaults(const std::string&, const DevModeFields&);
  Status status_ = Status::NoPrinter;
  std::string name_;
  UniquePrinter printer_;
  UniqueGlobal info_;
  UniqueGlobal merged_block_;
  std::optional<DevModeFields> before_;
  DevModeFields merged_;
};

// Reads the printer's defaults and has the driver merge the members `wanted`
// holds into them; nothing is changed.
PreparedDefaults PreparePrinterDefaults(const std::string& name, const DevModeFields& wanted);

int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<DevModeFields>* before = nullptr);
