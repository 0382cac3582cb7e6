// The default printer (profile section "windows", key "device"), the
// installed printers (section "devices") and a printer's default device mode
// in the spooler.
//
// Texts are UTF-8 here. On the NT family the spooler, the profile and the
// broadcasts are reached through their Unicode functions, so that a printer
// named in any script is found, switched to and given back whole; on the
// 95/98 family, whose spooler and profile are ANSI, through the ANSI ones,
// the texts in the code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/owners.h"
#include "platform/registry_value.h"
#include "platform/win.h"
#include "print_library/printers/device_modes.h"

// The form in which the spooler is asked: UTF-16 where its Unicode functions
// are there, else the code page.
ValueForm SpoolerForm();
// The form in which the profile is read and written.
ValueForm ProfileForm();

// Opens a printer by its name with the spooler's default access (no
// defaults record). An empty name opens nothing: to the spooler it would
// mean the print server, not a printer.
UniquePrinter OpenPrinterByName(const std::string& name);

// The same through the ANSI functions, the name in the code page; and the
// printer's level-2 information as they give it, in a new fixed block (a
// PRINTER_INFO_2A at its start), or an empty owner. The size is asked first;
// a size query that fails other than for want of a buffer, or gives no size,
// gives none. `size` (optional) receives the block's size. For the job
// watch, which runs on the 95/98 family alone.
UniquePrinter OpenPrinterInCodePage(const std::string& name);
UniqueGlobal FetchPrinterInfo2(HANDLE printer, DWORD* size = nullptr);

// The printer's driver and port as its level-2 record names them: false when
// it cannot be opened or read.
bool ReadDriverAndPort(const std::string& name, std::string* driver, std::string* port);

// The one read of a profile entry (a null key: the section's key names, the
// first of them here): GetProfileString into a zero-filled buffer of
// `buffer_size` characters, `fallback` given where there is no entry. The
// count of characters it gives (0 for a failed read or an empty text) and the
// text, cut to the buffer.
DWORD ReadProfileText(const char* section, const char* key, const char* fallback, DWORD buffer_size,
                      std::string* text);

// The default printer's name: 1 and `name` set, or 0 and `name` untouched.
// A missing entry gives ",,,".
int ReadDefaultPrinter(std::string* name);

// The pure step: the printer name taken from a "device" entry.
std::string PrinterNameFromDeviceEntry(const std::string& entry);

// The "device" entry word for word, however long, read in `form`: true and
// the entry as a REG_SZ value of that form without its zero (its bytes the
// code page's, or UTF-16 units; empty when there is no entry), or false when
// it could not be read (or that form's functions are not to be had).
bool ReadDeviceEntry(ValueForm form, StoredValue* entry);
// A "device" entry's text (UTF-8) as a REG_SZ value of `form`, without its
// zero, and back.
StoredValue DeviceEntryValue(ValueForm form, const std::string& text);
std::string DeviceEntryText(const StoredValue& entry);

// Puts a "device" entry back word for word, by the functions of its form (an
// empty one removes the entry), and announces the change: 1, or 0 with
// nothing changed.
int WriteDeviceEntry(const StoredValue& entry);

// The "device" entry that makes `name` the default printer ("name,driver,port",
// the name as given and the driver and port as the spooler has them), in the
// profile's form: true and the entry, or false when the printer cannot be
// opened or lacks either.
bool DeviceEntryFor(const std::string& name, StoredValue* entry);

// Makes `name` the default printer: 1, or 0 with nothing changed.
int SwitchDefaultPrinter(const std::string& name);

// Whether two printer names name the same printer, compared as the spooler
// compares them (without regard to ASCII case).
bool SamePrinterName(const std::string& a, const std::string& b);

// Whether the profile's "devices" section lists the printer (an installed printer).
bool PrinterInstalled(const std::string& name);

// The device mode the user's programs print with on the printer, as its
// driver gives it (DocumentProperties' output: the user's own defaults where
// there are any), in `form`'s layout (the spooler's unless said). `printer`
// is the printer's open handle. An empty one on failure.
DeviceMode GetPrinterDeviceMode(const std::string& name, HANDLE printer);
DeviceMode GetPrinterDeviceMode(const std::string& name, HANDLE printer, ValueForm form);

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
  DevModeOffset offset;
  const char* name;  // as the journal's listing shows it
};
inline constexpr DevModeMember kDevModeMembers[] = {
    {DM_ORIENTATION, &DevModeFields::orientation, kOrientationMember, "orientation"},
    {DM_PAPERSIZE, &DevModeFields::paper, kPaperSizeMember, "paper"},
};
// The flags of every member above.
DWORD KnownDevModeMembers();

// Orientation and paper, each cut to 16 bits as a device mode holds them.
DevModeFields OrientationAndPaperFields(int32_t orientation, int32_t paper);

// "orientation 2, paper 9": the members held, in the order of their flags.
std::string DevModeFieldsText(const DevModeFields& f);

// Where a printer's defaults are read and set: the printer's own (level 2,
// which needs the right to administer the printer, and is all that NT 4.0 and
// the 95/98 family know), or the user's own (level 9, which every user who
// may print on the printer may set and no other user sees).
enum class DefaultsLevel { Printer, User };

// A change of a printer's default device-mode members made ready and not
// yet made: the printer open, its defaults as the spooler gave them, and the
// driver's merge of the new values in a block of the size the driver asks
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
  // The level read (and to be set).
  DefaultsLevel level() const { return level_; }
  // At the user's level: whether the user has a device mode of their own
  // (without one, the values read are the printer's, which the user sees).
  bool users_own() const { return users_own_; }
  // The values of the members asked for that the user's programs see (known
  // from NotHeld's flags check on, and for Refused and Ready).
  const std::optional<DevModeFields>& before() const { return before_; }
  // What the driver made of the values asked for (Ready only).
  const DevModeFields& merged() const { return merged_; }
  // Stores the merged device mode at the level read, and announces the
  // change: 1, or 0 with the printer unchanged. At level 2 every other member
  // of the record stays as read (its security left as it is).
  int Commit();
  // At the user's level, for a user who had no device mode of their own:
  // removes the one the user has now, where it holds nothing but the members
  // asked for that the printer's own device mode does not (so that nothing
  // the user set since is lost), and announces the change. 1 when the user
  // has none afterwards; 0 with nothing changed otherwise (the spooler
  // refuses it, as Wine's does): the merge may then be committed.
  int RemoveUsersOwn();

 private:
  template <typename Spooler>
  friend PreparedDefaults PrepareWith(const std::string&, const DevModeFields&, std::optional<DefaultsLevel>);
  template <typename Spooler>
  int CommitWith();
  template <typename Spooler>
  int RemoveWith();

  Status status_ = Status::NoPrinter;
  DefaultsLevel level_ = DefaultsLevel::Printer;
  bool users_own_ = false;
  ValueForm form_ = ValueForm::CodePage;
  std::string name_;
  UniquePrinter printer_;
  UniqueGlobal info_;  // the level-2 record, or the level-9 one
  DWORD info_size_ = 0;
  UniqueGlobal merged_block_;
  std::optional<DevModeFields> before_;
  DevModeFields merged_;
};

// Reads the printer's defaults as a request changes them and has the driver
// merge the members `wanted` holds into them; nothing is changed. On the NT
// family at the user's level, unless the system knows none (NT 4.0 refuses it
// with ERROR_INVALID_LEVEL); on the 95/98 family at the printer's.
PreparedDefaults PreparePrinterDefaults(const std::string& name, const DevModeFields& wanted);
// The same at the level given (where that level cannot be read: Unreadable).
PreparedDefaults PrepareDefaultsAt(const std::string& name, const DevModeFields& wanted, DefaultsLevel level);

int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<DevModeFields>* before = nullptr);
