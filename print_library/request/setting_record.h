// One setting a request changes, as its journal keeps it: which setting, the
// request that changed it, the value the user had and the value the request
// wrote. The record is the request's whole memory of the change: its own end
// and a later process's recovery put the setting back from it alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_value.h"
#include "print_library/printers/printers.h"

// Which request wrote a record: unique on the machine for as long as a journal
// can outlive its request (the process, the time it started, a count).
struct RequestId {
  uint32_t process = 0;
  uint32_t tick = 0;
  uint32_t serial = 0;
  bool operator==(const RequestId& o) const {
    return process == o.process && tick == o.tick && serial == o.serial;
  }
  bool operator!=(const RequestId& o) const { return !(*this == o); }
};

// A new id for a request of this process.
RequestId NewRequestId();

// The kinds of setting a request changes; each has its entry in the table of
// kinds (setting_kinds.h), and its number in the records.
enum class SettingKind : uint32_t {
  PageSetupValue = 1,   // a browser page-setup value; target: its name
  DefaultPrinter = 2,   // the profile's "device" entry; no target
  PrinterDefaults = 3,  // a printer's global default device mode (level 2); target: the printer
  UserDefaults = 4,     // the user's own default device mode of a printer (level 9); target: the printer
};

// A setting's value as a record holds it: the data as read and their form
// (platform/registry_value.h). A page-setup value: its type and bytes. The
// default printer: the "device" entry's text (REG_SZ, no zero; empty: no
// entry), or only the former default's name (REG_NONE) when its entry could
// not be read, each in its form. A printer's defaults: REG_BINARY, the
// device-mode members it holds (see DefaultsValue); the user's own defaults
// likewise, with whose they were (see UserDefaultsValue).
using SettingValue = StoredValue;

// An entry, and a former default's name, in the code page.
SettingValue EntryValue(const std::string& entry);
SettingValue FormerPrinterOnly(const std::string& printer);
// The former default's name (UTF-8) kept in `form`.
SettingValue FormerPrinterNamed(const std::string& printer, ValueForm form);
// The text (UTF-8) of a default printer's value: its entry, or the name.
std::string DefaultPrinterText(const SettingValue& v);
// A printer's defaults as a value: the mask, then each member it holds in the
// order of their flags, four bytes each, lowest first.
SettingValue DefaultsValue(const DevModeFields& v);
// The members a defaults value holds: false when it is not one (another type,
// cut short, a member this build does not know, a value no device mode holds).
bool DefaultsFromValue(const SettingValue& v, DevModeFields* out);
// The user's own defaults as a value: four bytes saying whose the members
// are (1: the user's own device mode's; 0: the user had none, and they are
// the printer's, which the user saw), then the members as DefaultsValue
// holds them.
SettingValue UserDefaultsValue(const DevModeFields& v, bool own);
bool UserDefaultsFromValue(const SettingValue& v, DevModeFields* out, bool* own);

struct SettingRecord {
  SettingKind kind = SettingKind::PageSetupValue;
  std::string target;  // UTF-8
  RequestId request;
  // Outlived its request's end (the setting could not be put back then): it
  // is put back by whoever finds it, whichever request wrote it.
  bool pending = false;
  SettingValue before;   // what the user had
  SettingValue written;  // what the request wrote
  // What earlier requests, whose pending records this one took over (each
  // the one before it), wrote: a setting holding any of them still holds a
  // request's value, not the user's.
  std::vector<SettingValue> adopted;

  // Whether the setting, holding `now`, still holds a request's value.
  bool HeldByRequest(const SettingValue& now) const;
  // Whether a request's value of the setting was written in this form (a
  // record taken over from an earlier layout holds the code page's).
  bool Wrote(ValueForm form) const;
  // Takes over `earlier`, a pending record of the same setting: the user's
  // value is the one it kept, and what it and the requests before it wrote
  // are still requests' values.
  void TakeOver(const SettingRecord& earlier);
  bool operator==(const SettingRecord& o) const {
    return kind == o.kind && target == o.target && request == o.request && pending == o.pending &&
           before == o.before && written == o.written && adopted == o.adopted;
  }
};

// The registry value's name a record is kept under: one per setting, so a
// later request's record of the same setting takes the place of an earlier
// one. Plain ASCII whatever the target: its bytes of 0x80 and above and the
// escape character '%' are written "%XX". The registry compares value names
// without regard to case, and keeps the case a value was made with: names are
// compared so too (SameRecordName), as targets are (a printer's name, which
// the spooler opens in any case).
std::string RecordName(SettingKind kind, const std::string& target);
bool SameRecordName(const std::string& a, const std::string& b);
// Whether the record is of this setting.
bool IsRecordOf(const SettingRecord& r, SettingKind kind, const std::string& target);

// A record as its registry value's data (REG_BINARY), in today's layout:
// fixed-size fields, four bytes each, lowest first, so the records read the
// same whatever program wrote them. First the envelope, which every later
// layout keeps: the mark, the layout's version, the kind, the target, the
// request's three numbers and the flags (bit 0: pending); then the former and
// the written value and the values adopted, each as its form, its type and
// its bytes.
RegistryData EncodeRecord(const SettingRecord& r);

// What data under a record's name are to this build.
enum class RecordData {
  Ours,     // a whole record of today's layout, of a kind this build puts back
  Later,    // a record of a later build (a later version, kind or flag, a value
            // this build does not know): kept as it is, never put back here
  Foreign,  // no record (another type or mark, cut short, bytes left over)
};

// The envelope of a record of today's or a later layout.
struct RecordEnvelope {
  uint32_t version = 0;
  uint32_t kind = 0;
  std::string target;
  RequestId request;
  uint32_t flags = 0;
  bool pending() const;
};

// `record` receives the record when it is Ours, `envelope` (optional) the
// envelope when it is Ours or Later.
RecordData ReadRecordData(const RegistryData& data, SettingRecord* record,
                          RecordEnvelope* envelope = nullptr);
// True and the record when the data are a whole record of ours.
bool DecodeRecord(const RegistryData& data, SettingRecord* r);
// A later build's record marked pending, every other byte as it was.
RegistryData MarkedPending(const RegistryData& later);

// The value that names the request whose records are live (its process may
// have died running it); absent while no request runs.
extern const char kRunningRequestValue[];
RegistryData EncodeRequestId(const RequestId& id);
bool DecodeRequestId(const RegistryData& data, RequestId* id);
