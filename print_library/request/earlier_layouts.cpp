/*
 * Rebuilds today's setting records from raw journal values in two older binary layouts. The second
 * layout is recognised by its mark and version, the first only by the value's name, so the
 * journal's reader tries the second decoder and falls back to the first when it refuses. Both fill
 * a local record and copy it out only once the value has passed their checks, so a refusal leaves
 * the caller's record as it was. Both rebuild a printer's defaults from two plain numbers through
 * one shared helper.
 */
#include "print_library/request/earlier_layouts.h"

#include "platform/code_page.h"

#include "platform/ascii.h"
#include "print_library/request/record_bytes.h"
#include "print_library/request/setting_kinds.h"

namespace {

constexpr uint32_t kRecordMark = 0x524A4B51;  // "QKJR", as today's
constexpr uint32_t kSecondVersion = 2;
constexpr uint32_t kSecondPending = 1;
constexpr uint32_t kSecondAdopted = 2;

// Only the start is compared, so the caller can take what follows it as the target.
bool StartsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && EqualsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

// The printer's orientation and paper as both earlier layouts kept them.
SettingValue OrientationAndPaperValue(uint32_t orientation, uint32_t paper) {
  return DefaultsValue(
      OrientationAndPaperFields(static_cast<int32_t>(orientation), static_cast<int32_t>(paper)));
}

// Does not report a short read itself: the caller must ask the reader for Whole() before it trusts
// the value.
void GetSecondValue(RecordReader& rd, SettingValue* v) {
  uint32_t type = 0;
  rd.Number(&type).Text(&v->bytes);
  v->type = type;
}

// A second-layout value as today's: a printer's defaults were its orientation
// and paper; every other value stays as read.
bool ToToday(SettingKind kind, SettingValue* v) {
  if (kind != SettingKind::PrinterDefaults) return true;
  uint32_t orientation = 0, paper = 0;
  RecordReader rd(*v);
  // Exactly two numbers must fill the value; one with bytes left over is refused too.
  if (!rd.Number(&orientation).Number(&paper).Whole()) return false;
  *v = OrientationAndPaperValue(orientation, paper);
  return true;
}

// The names the second layout gave its records.
std::string SecondLayoutName(SettingKind kind, const std::string& target) {
  switch (kind) {
    case SettingKind::PageSetupValue:
      return "PageSetup " + target;
    case SettingKind::DefaultPrinter:
      return "DefaultPrinter";
    case SettingKind::PrinterDefaults:
      return "PrinterDefaults " + target;
    case SettingKind::UserDefaults:  // a kind that came after that layout
      break;
  }
  // Empty, so it matches no named value.
  return std::string();
}

}  // namespace

std::string TextOfEarlierLayout(const std::string& code_page_text) { return Utf8FromCodePage(code_page_text); }

bool DecodeSecondLayoutRecord(const std::string& name, const RegistryData& data, SettingRecord* out) {
  RecordReader rd(data);
  uint32_t mark = 0, version = 0, kind = 0, flags = 0;
  SettingRecord r;
  rd.Number(&mark).Number(&version).Number(&kind);
  if (!rd.ok() || mark != kRecordMark || version != kSecondVersion) return false;
  // The kinds that layout knew.
  if (kind < static_cast<uint32_t>(SettingKind::PageSetupValue) ||
      kind > static_cast<uint32_t>(SettingKind::PrinterDefaults))
    return false;
  r.kind = static_cast<SettingKind>(kind);
  rd.Text(&r.target).Number(&r.request.process).Number(&r.request.tick).Number(&r.request.serial).Number(&flags);
  GetSecondValue(rd, &r.before);
  GetSecondValue(rd, &r.written);
  // A flag bit this layout never had refuses the record: 3 is pending with an adopted value, 4 is
  // refused.
  if (flags & ~(kSecondPending | kSecondAdopted)) return false;
  r.pending = (flags & kSecondPending) != 0;
  // At most one adopted value follows, and only when its flag is set, so the check for leftover
  // bytes has to wait until after it.
  if (flags & kSecondAdopted) {
    r.adopted.emplace_back();
    GetSecondValue(rd, &r.adopted.back());
  }
  if (!rd.Whole() || !EqualsIgnoringAsciiCase(SecondLayoutName(r.kind, r.target), name)) return false;
  // What today's layout holds of the kind: a target only where it has one,
  // and values in its range.
  const SettingKindInfo* info = FindSettingKind(r.kind);
  if (!info || (!info->has_target && !r.target.empty())) return false;
  // Converted before the range checks, which judge values in today's form.
  if (!ToToday(r.kind, &r.before) || !ToToday(r.kind, &r.written)) return false;
  for (SettingValue& v : r.adopted)
    if (!ToToday(r.kind, &v)) return false;
  if (!info->in_range(r.before) || !info->in_range(r.written)) return false;
  for (const SettingValue& v : r.adopted)
    if (!info->in_range(v)) return false;
  // Turned into today's text only now: the name compared above is still in the code page's bytes,
  // and a converted non-ASCII target would no longer match it.
  r.target = TextOfEarlierLayout(r.target);
  *out = r;
  return true;
}

bool DecodeFirstLayoutRecord(const std::string& name, const RegistryData& data, SettingRecord* out) {
  SettingRecord r;
  r.pending = true;
  const std::string page_setup = "PageSetup ";
  if (StartsWithIgnoringCase(name, page_setup)) {
    uint32_t type = 0;
    std::string written;
    RecordReader rd(data);
    if (!rd.Number(&type).Text(&r.before.bytes).Text(&written).Whole()) return false;
    r.kind = SettingKind::PageSetupValue;
    // "PageSetup margin_left" gives the target margin_left.
    r.target = TextOfEarlierLayout(name.substr(page_setup.size()));
    r.before.type = type;
    // This layout stored a type for the former value only.
    r.written = RegistryData::Sz(written);
  } else if (EqualsIgnoringAsciiCase(name, "DefaultPrinter")) {
    std::string previous, before, written;
    uint32_t entry_known = 0;
    RecordReader rd(data);
    if (!rd.Text(&previous).Number(&entry_known).Text(&before).Text(&written).Whole()) return false;
    r.kind = SettingKind::DefaultPrinter;
    // The former entry's text is read even when the flag is zero, since the written entry lies
    // behind it; then only the former printer's name is kept.
    r.before = entry_known ? EntryValue(before) : FormerPrinterOnly(previous);
    r.written = EntryValue(written);
  } else if (EqualsIgnoringAsciiCase(name, "PrinterDefaults")) {
    uint32_t bo = 0, bp = 0, wo = 0, wp = 0;
    RecordReader rd(data);
    // The target comes from the data here, as the name carries none. Numbers 1, 9, 2, 9 after it
    // give orientation 1 and paper 9 before, 2 and 9 written.
    if (!rd.Text(&r.target).Number(&bo).Number(&bp).Number(&wo).Number(&wp).Whole()) return false;
    r.kind = SettingKind::PrinterDefaults;
    r.target = TextOfEarlierLayout(r.target);
    r.before = OrientationAndPaperValue(bo, bp);
    r.written = OrientationAndPaperValue(wo, wp);
  } else {
    return false;
  }
  *out = r;
  return true;
}
