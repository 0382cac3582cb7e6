// One setting a request changes, as its journal keeps it: which setting, the
// request that changed it, the value the user had and the value the request
// wrote. The record is the request's whole memory of the change: its own end
// and a later process's recovery put the setting back from it alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

enum class SettingKind : uint32_t {
  PageSetupValue = 1,   // a browser page-setup value; target: its name
  DefaultPrinter = 2,   // the profile's "device" entry; no target
  PrinterDefaults = 3,  // a printer's default orientation and paper; target: the printer
};

// A setting's value as a record holds it. A page-setup value: its type and
// bytes as read. The default printer: the "device" entry's text (REG_SZ, no
// zero; empty: no entry), or only the former default's name (REG_NONE) when
// its entry could not be read. A printer's defaults: REG_BINARY, orientation
// and paper as four bytes each, lowest first.
using SettingValue = RegistryData;

SettingValue EntryValue(const std::string& entry);
SettingValue FormerPrinterOnly(const std::string& printer);
SettingValue DefaultsValue(const OrientationAndPaper& v);
// The orientation and paper a defaults value holds: false when it holds none.
bool DefaultsFromValue(const SettingValue& v, OrientationAndPaper* out);

struct SettingRecord {
  SettingKind kind = SettingKind::PageSetupValue;
  std::string target;
  RequestId request;
  // Outlived its request's end (the setting could not be put back then): it
  // is put back by whoever finds it, whichever request wrote it.
  bool pending = false;
  SettingValue before;   // what the user had
  SettingValue written;  // what the request wrote
  // What an earlier request, whose pending record this one took over, had
  // written: the setting holding it is still a request's, not the user's.
  std::optional<SettingValue> adopted;

  // Whether the setting, holding `now`, still holds a request's value.
  bool HeldByRequest(const SettingValue& now) const {
    return now == written || (adopted && now == *adopted);
  }
  bool operator==(const SettingRecord& o) const {
    return kind == o.kind && target == o.target && request == o.request && pending == o.pending &&
           before == o.before && written == o.written && adopted == o.adopted;
  }
};

// The registry value's name a record is kept under: one per setting, so a
// later request's record of the same setting takes the place of an earlier one.
std::string RecordName(SettingKind kind, const std::string& target);

// A record as its registry value's data (REG_BINARY): fixed-size fields, four
// bytes each, lowest first, so the records read the same whatever program wrote them.
RegistryData EncodeRecord(const SettingRecord& r);
// The record the data hold: false when they are not a whole record of ours
// (another type, cut short, bytes left over, an unknown kind).
bool DecodeRecord(const RegistryData& data, SettingRecord* r);

// A record in the layout of the library's first journal (no request, no
// mark), kept by a request of an earlier version that did not end: `name` is
// the value it was found under. It counts as pending, whoever finds it.
bool DecodeEarlierRecord(const std::string& name, const RegistryData& data, SettingRecord* r);

// The value that names the request whose records are live (its process may
// have died running it); absent while no request runs.
extern const char kRunningRequestValue[];
RegistryData EncodeRequestId(const RequestId& id);
bool DecodeRequestId(const RegistryData& data, RequestId* id);
