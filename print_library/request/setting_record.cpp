/*
 * Converts setting records and request ids to and from the bytes stored in the journal. Writer and
 * Reader mirror each other, so each encoder and its decoder must name the same fields in the same
 * order. Decoders fill a local value and copy it out only after every check has passed, which
 * leaves the caller's object untouched on failure. Data in the current layout are recognised by
 * their leading mark and version, those of the first layout by their value name.
 */
#include "print_library/request/setting_record.h"

#include "platform/win.h"

const char kRunningRequestValue[] = "Running request";

namespace {

// The records' layout: a mark and a version, so that data of another kind (or
// of a later layout) are never taken for a record.
constexpr uint32_t kRecordMark = 0x524A4B51;  // "QKJR"
// Only an equal version decodes. A record of another version that DecodeEarlierRecord does not
// take either ends up among the foreign values, which recovery removes.
constexpr uint32_t kRecordVersion = 2;
constexpr uint32_t kPending = 1;
constexpr uint32_t kAdopted = 2;

class Writer {
 public:
  // Lowest byte first, whatever the machine: 258 becomes 02 01 00 00.
  Writer& Number(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  // The length goes first, so text may contain zero bytes: "ab" becomes 02 00 00 00 61 62.
  Writer& Text(const std::string& t) {
    Number(static_cast<uint32_t>(t.size()));
    bytes_ += t;
    return *this;
  }
  Writer& Value(const SettingValue& v) { return Number(v.type).Text(v.bytes); }
  RegistryData Data() const {
    RegistryData d;
    d.type = REG_BINARY;
    d.bytes = bytes_;
    return d;
  }

 private:
  std::string bytes_;
};

// A failed read sticks: later reads do nothing to the position and ok() stays false, so a chain of
// reads needs one check at its end. The bytes are held by reference, so the data must outlive the
// reader.
class Reader {
 public:
  explicit Reader(const RegistryData& d) : bytes_(d.bytes), ok_(d.type == REG_BINARY) {}
  Reader& Number(uint32_t* v) {
    *v = 0;
    if (!ok_ || bytes_.size() - at_ < 4) {
      ok_ = false;
      return *this;
    }
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into the
    // higher bytes.
    for (int i = 0; i < 4; ++i)
      *v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return *this;
  }
  Reader& Text(std::string* t) {
    uint32_t n = 0;
    Number(&n);
    // Compared with what is left, not as at_ + n, which could wrap for a huge length where size_t
    // has 32 bits.
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return *this;
    }
    t->assign(bytes_, at_, n);
    at_ += n;
    return *this;
  }
  Reader& Value(SettingValue* v) {
    uint32_t type = 0;
    Number(&type).Text(&v->bytes);
    v->type = type;
    return *this;
  }
  bool ok() const { return ok_; }
  // Every field read, and nothing left over.
  bool Whole() const { return ok_ && at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_;
};

}  // namespace

// Windows reuses process ids, and two requests can fall in the same tick; the serial tells apart
// those of one process.
RequestId NewRequestId() {
  static uint32_t serial = 0;
  RequestId id;
  id.process = GetCurrentProcessId();
  id.tick = GetTickCount();
  id.serial = ++serial;
  return id;
}

SettingValue EntryValue(const std::string& entry) {
  SettingValue v;
  v.type = REG_SZ;
  v.bytes = entry;
  return v;
}

// The type REG_NONE makes the way back switch the default printer by name instead of writing an
// entry.
SettingValue FormerPrinterOnly(const std::string& printer) {
  SettingValue v;
  v.type = REG_NONE;
  v.bytes = printer;
  return v;
}

// Eight bytes, orientation then paper: 2 and 9 give 02 00 00 00 09 00 00 00. Negative numbers
// survive the casts both ways.
SettingValue DefaultsValue(const OrientationAndPaper& v) {
  RegistryData d = Writer()
                       .Number(static_cast<uint32_t>(v.orientation))
                       .Number(static_cast<uint32_t>(v.paper))
                       .Data();
  return d;
}

bool DefaultsFromValue(const SettingValue& v, OrientationAndPaper* out) {
  uint32_t orientation = 0, paper = 0;
  Reader r(v);
  r.Number(&orientation).Number(&paper);
  if (!r.Whole()) return false;
  out->orientation = static_cast<int32_t>(orientation);
  out->paper = static_cast<int32_t>(paper);
  return true;
}

// The name is the setting's identity in the journal. Changing its form would make ReadAll reject
// records already stored, as it compares their names with this one.
std::string RecordName(SettingKind kind, const std::string& target) {
  switch (kind) {
    case SettingKind::PageSetupValue:
      return "PageSetup " + target;
    case SettingKind::DefaultPrinter:
      return "DefaultPrinter";
    case SettingKind::PrinterDefaults:
      return "PrinterDefaults " + target;
  }
  return std::string();
}

RegistryData EncodeRecord(const SettingRecord& r) {
  Writer w;
  w.Number(kRecordMark)
      .Number(kRecordVersion)
      .Number(static_cast<uint32_t>(r.kind))
      .Text(r.target)
      .Number(r.request.process)
      .Number(r.request.tick)
      .Number(r.request.serial)
      .Number((r.pending ? kPending : 0) | (r.adopted ? kAdopted : 0))
      .Value(r.before)
      .Value(r.written);
  // Present only when its flag is set, and last, so the fields before it keep their places.
  if (r.adopted) w.Value(*r.adopted);
  return w.Data();
}

bool DecodeRecord(const RegistryData& data, SettingRecord* out) {
  Reader rd(data);
  uint32_t mark = 0, version = 0, kind = 0, flags = 0;
  SettingRecord r;
  rd.Number(&mark).Number(&version).Number(&kind);
  if (!rd.ok() || mark != kRecordMark || version != kRecordVersion) return false;
  // Checked before the cast, so that the switches over the kind only meet values they handle.
  if (kind < static_cast<uint32_t>(SettingKind::PageSetupValue) ||
      kind > static_cast<uint32_t>(SettingKind::PrinterDefaults))
    return false;
  r.kind = static_cast<SettingKind>(kind);
  rd.Text(&r.target)
      .Number(&r.request.process)
      .Number(&r.request.tick)
      .Number(&r.request.serial)
      .Number(&flags)
      .Value(&r.before)
      .Value(&r.written);
  // Flags 0 to 3 pass; 4 is refused, since an unknown bit could mean fields this reader does not
  // expect.
  if (flags & ~(kPending | kAdopted)) return false;
  r.pending = (flags & kPending) != 0;
  if (flags & kAdopted) {
    SettingValue adopted;
    rd.Value(&adopted);
    r.adopted = adopted;
  }
  if (!rd.Whole()) return false;
  *out = r;
  return true;
}

// The first layout has neither mark nor request id, so the value's name decides the kind. Marking
// the record pending makes it live whichever request is named as running.
bool DecodeEarlierRecord(const std::string& name, const RegistryData& data, SettingRecord* out) {
  SettingRecord r;
  r.pending = true;
  const std::string page_setup = "PageSetup ";
  if (name.compare(0, page_setup.size(), page_setup) == 0) {
    uint32_t type = 0;
    std::string written;
    Reader rd(data);
    if (!rd.Number(&type).Text(&r.before.bytes).Text(&written).Whole()) return false;
    r.kind = SettingKind::PageSetupValue;
    r.target = name.substr(page_setup.size());
    r.before.type = type;
    r.written = RegistryData::Sz(written);
  } else if (name == "DefaultPrinter") {
    std::string previous, before, written;
    uint32_t entry_known = 0;
    Reader rd(data);
    if (!rd.Text(&previous).Number(&entry_known).Text(&before).Text(&written).Whole()) return false;
    r.kind = SettingKind::DefaultPrinter;
    // Without a known entry only the previous printer's name is usable; the text in before is
    // still read to reach the fields after it.
    r.before = entry_known ? EntryValue(before) : FormerPrinterOnly(previous);
    r.written = EntryValue(written);
  } else if (name == "PrinterDefaults") {
    uint32_t bo = 0, bp = 0, wo = 0, wp = 0;
    Reader rd(data);
    // The printer is named inside the data, not in the value's name. RecordName therefore gives a
    // different name, and recovery removes the old value after writing the new one.
    if (!rd.Text(&r.target).Number(&bo).Number(&bp).Number(&wo).Number(&wp).Whole()) return false;
    r.kind = SettingKind::PrinterDefaults;
    r.before = DefaultsValue(OrientationAndPaper{static_cast<int32_t>(bo), static_cast<int32_t>(bp)});
    r.written = DefaultsValue(OrientationAndPaper{static_cast<int32_t>(wo), static_cast<int32_t>(wp)});
  } else {
    return false;
  }
  *out = r;
  return true;
}

RegistryData EncodeRequestId(const RequestId& id) {
  return Writer().Number(kRecordMark).Number(id.process).Number(id.tick).Number(id.serial).Data();
}

// Accepts exactly sixteen bytes: the mark and three numbers.
bool DecodeRequestId(const RegistryData& data, RequestId* id) {
  Reader r(data);
  uint32_t mark = 0;
  RequestId got;
  r.Number(&mark).Number(&got.process).Number(&got.tick).Number(&got.serial);
  if (!r.Whole() || mark != kRecordMark) return false;
  *id = got;
  return true;
}
