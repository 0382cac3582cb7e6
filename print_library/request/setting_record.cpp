/*
 * Turns one changed setting into registry data and back, and tells whether a value found later is
 * still one a request wrote. EncodeRecord writes the envelope and then the values, and
 * ReadRecordData takes them in the same order, so a field moved in one must move in the other.
 * MarkedPending shares only the envelope reading, which lets it flag a later layout it cannot
 * otherwise read. Default-printer and device-mode values have encodings of their own, nested in a
 * record as its values' bytes.
 */
#include "print_library/request/setting_record.h"

#include <algorithm>
#include <climits>

#include "platform/ascii.h"
#include "platform/win.h"
#include "print_library/request/record_bytes.h"
#include "print_library/request/setting_kinds.h"

const char kRunningRequestValue[] = "Running request";

namespace {

// The records' layout: a mark and a version, so that data of another kind are
// never taken for a record, and a later layout is known for one.
constexpr uint32_t kRecordMark = 0x524A4B51;  // "QKJR"
// GetEnvelope refuses a lower version, and ReadRecordData gives a higher one back as Later.
constexpr uint32_t kRecordVersion = 3;
constexpr uint32_t kPending = 1;  // the one flag every later layout keeps
constexpr uint32_t kKnownFlags = kPending;

RecordWriter& PutValue(RecordWriter& w, const SettingValue& v) {
  return w.Number(static_cast<uint32_t>(v.form)).Number(v.type).Text(v.bytes);
}

// Nothing is checked here: the form may be a number ValueForm does not name, and a failed read
// shows only in the reader's state. Callers must test Whole and then KnownForm.
void GetValue(RecordReader& rd, SettingValue* v) {
  uint32_t form = 0, type = 0;
  rd.Number(&form).Number(&type).Text(&v->bytes);
  v->form = static_cast<ValueForm>(form);
  v->type = type;
}

bool KnownForm(const SettingValue& v) { return v.form == ValueForm::CodePage || v.form == ValueForm::Utf16; }

char HexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10)); }

}  // namespace

RequestId NewRequestId() {
  static uint32_t serial = 0;
  RequestId id;
  id.process = GetCurrentProcessId();
  id.tick = GetTickCount();
  // The count tells apart requests that start within the same tick; the first one gets 1.
  id.serial = ++serial;
  return id;
}

SettingValue EntryValue(const std::string& entry) {
  RegistryData d;
  d.type = REG_SZ;
  d.bytes = entry;
  return d;
}

SettingValue FormerPrinterOnly(const std::string& printer) {
  RegistryData d;
  d.type = REG_NONE;
  d.bytes = printer;
  return d;
}

SettingValue FormerPrinterNamed(const std::string& printer, ValueForm form) {
  SettingValue v = DeviceEntryValue(form, printer);
  // Set after the text is encoded in its form: the type alone marks it as a bare name instead of
  // an entry.
  v.type = REG_NONE;
  return v;
}

std::string DefaultPrinterText(const SettingValue& v) {
  SettingValue text = v;
  // The type is changed on a copy, so a bare name goes through the same decoding as an entry.
  text.type = REG_SZ;
  return DeviceEntryText(text);
}

SettingValue DefaultsValue(const DevModeFields& v) {
  RecordWriter w;
  w.Number(v.mask);
  // Only members in the mask are written, with nothing to say which is which, so the reader must
  // walk the same table in the same order. A negative short is widened with its sign: -1 is stored
  // as 0xFFFFFFFF and reads back as -1.
  for (const DevModeMember& m : kDevModeMembers)
    if (v.mask & m.flag) w.Number(static_cast<uint32_t>(static_cast<int32_t>(v.*m.field)));
  return w.Data();
}

bool DefaultsFromValue(const SettingValue& v, DevModeFields* out) {
  if (v.form != ValueForm::CodePage) return false;
  RecordReader rd(v);
  DevModeFields f;
  uint32_t mask = 0;
  rd.Number(&mask);
  f.mask = mask;
  // An unknown bit would stand for a member whose place among the others cannot be told.
  if (!rd.ok() || (f.mask & ~KnownDevModeMembers())) return false;
  for (const DevModeMember& m : kDevModeMembers) {
    if (!(f.mask & m.flag)) continue;
    uint32_t raw = 0;
    rd.Number(&raw);
    const int32_t value = static_cast<int32_t>(raw);
    // Checked before narrowing: 0x0000FFFF is 65535, which a bare cast would turn into -1.
    if (value < SHRT_MIN || value > SHRT_MAX) return false;
    f.*m.field = static_cast<short>(value);
  }
  if (!rd.Whole()) return false;
  *out = f;
  return true;
}

SettingValue UserDefaultsValue(const DevModeFields& v, bool own) {
  return RecordWriter().Number(own ? 1 : 0).Bytes(DefaultsValue(v).bytes).Data();
}

bool UserDefaultsFromValue(const SettingValue& v, DevModeFields* out, bool* own) {
  RecordReader rd(v);
  uint32_t whose = 0;
  rd.Number(&whose);
  if (!rd.ok() || whose > 1) return false;
  SettingValue members = v;
  // One number has been read, so the members start at offset 4. The copy keeps the type and form,
  // which DefaultsFromValue checks too.
  members.bytes = v.bytes.substr(rd.at());
  DevModeFields f;
  if (!DefaultsFromValue(members, &f)) return false;
  *out = f;
  *own = whose == 1;
  return true;
}

bool SettingRecord::HeldByRequest(const SettingValue& now) const {
  return now == written || std::find(adopted.begin(), adopted.end(), now) != adopted.end();
}

bool SettingRecord::Wrote(ValueForm form) const {
  if (written.form == form) return true;
  for (const SettingValue& v : adopted)
    if (v.form == form) return true;
  return false;
}

// If the earlier record went from A to B and this one from B to C, this one ends with before A,
// written C and B among the adopted. Its own written value is left alone, and any adopted list it
// had is replaced.
void SettingRecord::TakeOver(const SettingRecord& earlier) {
  before = earlier.before;
  adopted = earlier.adopted;
  if (std::find(adopted.begin(), adopted.end(), earlier.written) == adopted.end())
    adopted.push_back(earlier.written);
}

std::string RecordName(SettingKind kind, const std::string& target) {
  const SettingKindInfo* info = FindSettingKind(kind);
  if (!info) return std::string();
  std::string name = info->record_name;
  if (!info->has_target) return name;
  name += ' ';
  for (char c : target) {
    const unsigned char b = static_cast<unsigned char>(c);
    // '%' is escaped as well, so a target that really contains "%C3" cannot share a name with one
    // holding the byte 0xC3.
    if (b >= 0x80 || c == '%') {
      name += '%';
      name += HexDigit(b >> 4);
      name += HexDigit(b & 0xF);
    } else {
      name += c;
    }
  }
  return name;
}

bool SameRecordName(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

bool IsRecordOf(const SettingRecord& r, SettingKind kind, const std::string& target) {
  // Comparing the built names ignores ASCII case in the target, and ignores the target altogether
  // for a kind that has none. The kind is compared first because unknown kinds all give an empty
  // name.
  return r.kind == kind && SameRecordName(RecordName(r.kind, r.target), RecordName(kind, target));
}

RegistryData EncodeRecord(const SettingRecord& r) {
  RecordWriter w;
  w.Number(kRecordMark)
      .Number(kRecordVersion)
      .Number(static_cast<uint32_t>(r.kind))
      .Text(r.target)
      .Number(r.request.process)
      .Number(r.request.tick)
      .Number(r.request.serial)
      .Number(r.pending ? kPending : 0);
  PutValue(w, r.before);
  PutValue(w, r.written);
  w.Number(static_cast<uint32_t>(r.adopted.size()));
  for (const SettingValue& v : r.adopted) PutValue(w, v);
  return w.Data();
}

bool RecordEnvelope::pending() const { return (flags & kPending) != 0; }

namespace {

// The envelope, read from the data's start: false when the data do not begin
// with one of today's or a later layout.
bool GetEnvelope(RecordReader& rd, RecordEnvelope* e) {
  uint32_t mark = 0;
  rd.Number(&mark).Number(&e->version).Number(&e->kind);
  // The version is tested before the target is read, since only today's and later layouts are
  // known to continue this way.
  if (!rd.ok() || mark != kRecordMark || e->version < kRecordVersion) return false;
  rd.Text(&e->target)
      .Number(&e->request.process)
      .Number(&e->request.tick)
      .Number(&e->request.serial)
      .Number(&e->flags);
  return rd.ok();
}

}  // namespace

RecordData ReadRecordData(const RegistryData& data, SettingRecord* record, RecordEnvelope* envelope) {
  RecordReader rd(data);
  RecordEnvelope e;
  if (!GetEnvelope(rd, &e)) return RecordData::Foreign;
  if (envelope) *envelope = e;
  const SettingKindInfo* info = FindSettingKind(e.kind);
  // Decided before any value is read, because the layout after the envelope is known only for this
  // version, kind and set of flags.
  if (e.version != kRecordVersion || !info || (e.flags & ~kKnownFlags)) return RecordData::Later;
  SettingRecord r;
  r.kind = info->kind;
  r.target = e.target;
  r.request = e.request;
  r.pending = e.pending();
  GetValue(rd, &r.before);
  GetValue(rd, &r.written);
  uint32_t adopted = 0;
  rd.Number(&adopted);
  // Each adopted value takes at least its three numbers: a count the data
  // cannot hold is no record, and no room is made for it.
  if (!rd.ok() || adopted > rd.left() / 12) return RecordData::Foreign;
  // The bound above keeps this small: with 30 bytes left, a count of 2 passes and 3 is refused.
  r.adopted.resize(adopted);
  for (SettingValue& v : r.adopted) GetValue(rd, &v);
  // Must come before the checks of form and range: data cut short would leave empty values behind,
  // and those could pass for a later build's.
  if (!rd.Whole()) return RecordData::Foreign;
  // A value this build does not know the form or the members of is a later
  // build's, and so is a target on a kind that has none.
  bool known = !(!info->has_target && !r.target.empty());
  for (const SettingValue* v : {&r.before, &r.written}) known = known && KnownForm(*v) && info->in_range(*v);
  for (const SettingValue& v : r.adopted) known = known && KnownForm(v) && info->in_range(v);
  if (!known) return RecordData::Later;
  if (record) *record = r;
  return RecordData::Ours;
}

bool DecodeRecord(const RegistryData& data, SettingRecord* r) {
  SettingRecord got;
  // Later records give false as well, and `r` is then left untouched.
  if (ReadRecordData(data, &got) != RecordData::Ours) return false;
  *r = got;
  return true;
}

RegistryData MarkedPending(const RegistryData& later) {
  RecordReader rd(later);
  RecordEnvelope e;
  if (!GetEnvelope(rd, &e)) return later;
  // The flags are the envelope's last field: the four bytes before the rest.
  const size_t flags_at = rd.at() - 4;
  RegistryData marked = later;
  // The lowest byte comes first, so the pending bit is in this one; flags of 4 become 5 and the
  // other bits stay.
  marked.bytes[flags_at] = static_cast<char>(marked.bytes[flags_at] | kPending);
  return marked;
}

RegistryData EncodeRequestId(const RequestId& id) {
  return RecordWriter().Number(kRecordMark).Number(id.process).Number(id.tick).Number(id.serial).Data();
}

bool DecodeRequestId(const RegistryData& data, RequestId* id) {
  RecordReader r(data);
  uint32_t mark = 0;
  RequestId got;
  r.Number(&mark).Number(&got.process).Number(&got.tick).Number(&got.serial);
  // Whole demands exactly the four numbers, 16 bytes, so a longer value that starts with the same
  // mark is not taken for an id.
  if (!r.Whole() || mark != kRecordMark) return false;
  *id = got;
  return true;
}
