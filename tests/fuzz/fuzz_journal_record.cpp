// Journal records and stored device modes from any bytes at all: a record
// read from data is written back as the very same data and reads back the
// same; a later build's record marked pending stays one, every other byte as
// it was; a printer's defaults value reads back as written; a record of the
// earlier layouts or the running request's id never reads past its data; of
// a stored device mode of either layout no more is taken than the bytes hold.
#include <cstring>
#include <vector>

#include "print_library/printers/printers.h"
#include "print_library/request/earlier_layouts.h"
#include "print_library/request/setting_record.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

template <typename DevMode>
void CheckStoredDevMode(const DevMode* dm, size_t size, ValueForm form) {
  bool has_driver_part = false;
  const size_t held = StoredDevModeBytes(dm, size, &has_driver_part);
  FUZZ_CHECK(held <= size);
  if (has_driver_part) {
    WORD dm_size = 0, extra = 0;
    std::memcpy(&dm_size, reinterpret_cast<const unsigned char*>(dm) + offsetof(DevMode, dmSize), sizeof dm_size);
    std::memcpy(&extra, reinterpret_cast<const unsigned char*>(dm) + offsetof(DevMode, dmDriverExtra), sizeof extra);
    FUZZ_CHECK(held == static_cast<size_t>(dm_size) + extra);
  }
  for (const DevModeOffset& member : {kOrientationMember, kPaperSizeMember, kCopiesMember}) {
    short value = 0;
    if (ReadDevModeMember(dm, size, form, member, &value)) FUZZ_CHECK(member.In(form) + sizeof(short) <= size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegistryData d;
  d.type = REG_BINARY;
  d.bytes.assign(reinterpret_cast<const char*>(data), size);

  SettingRecord r;
  RecordEnvelope envelope;
  switch (ReadRecordData(d, &r, &envelope)) {
    case RecordData::Ours: {
      FUZZ_CHECK(EncodeRecord(r) == d);
      SettingRecord again;
      FUZZ_CHECK(DecodeRecord(EncodeRecord(r), &again) && again == r);
      break;
    }
    case RecordData::Later: {
      const RegistryData marked = MarkedPending(d);
      RecordEnvelope after;
      FUZZ_CHECK(ReadRecordData(marked, nullptr, &after) == RecordData::Later);
      FUZZ_CHECK(after.pending() && after.request == envelope.request && after.kind == envelope.kind);
      FUZZ_CHECK(marked.bytes.size() == d.bytes.size());
      break;
    }
    case RecordData::Foreign:
      break;
  }
  DevModeFields fields;
  if (DefaultsFromValue(d, &fields)) FUZZ_CHECK(DefaultsValue(fields) == d);
  bool own = false;
  if (UserDefaultsFromValue(d, &fields, &own)) FUZZ_CHECK(UserDefaultsValue(fields, own) == d);
  // A record of an earlier layout becomes a whole record of today's.
  for (const char* name :
       {"PageSetup header", "DefaultPrinter", "PrinterDefaults", "PrinterDefaults x", "other"}) {
    SettingRecord earlier, again;
    if (DecodeFirstLayoutRecord(name, d, &earlier)) {
      FUZZ_CHECK(earlier.pending);
      FUZZ_CHECK(DecodeRecord(EncodeRecord(earlier), &again) && again == earlier);
    }
    if (DecodeSecondLayoutRecord(name, d, &earlier))
      FUZZ_CHECK(DecodeRecord(EncodeRecord(earlier), &again) && again == earlier);
  }
  RequestId id;
  if (DecodeRequestId(d, &id)) FUZZ_CHECK(EncodeRequestId(id) == d);

  // The same bytes as a stored device mode of either layout in a block of
  // exactly their size: no more is taken than they hold, and a member is
  // read only inside them.
  std::vector<unsigned char> block(data, data + size);
  CheckStoredDevMode(reinterpret_cast<const DEVMODEA*>(size ? block.data() : nullptr), size, ValueForm::CodePage);
  CheckStoredDevMode(reinterpret_cast<const DEVMODEW*>(size ? block.data() : nullptr), size, ValueForm::Utf16);
  return 0;
}
