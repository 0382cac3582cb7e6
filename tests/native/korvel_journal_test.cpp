// The journal's records as values, and what a request writes into the
// journal and announces: one record per setting it changes, nothing for a
// setting that already holds its value, all of it made durable before the
// first change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "print_library/exports/print_exports.h"
#include "print_library/request/earlier_layouts.h"
#include "print_library/request/setting_record.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

// Four bytes, lowest first.
std::string Le(uint32_t v) {
  // Shifting makes the result independent of the host's byte order: 1234 is 0x04D2 and gives D2 04
  // 00 00.
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
// A length and then the bytes, without a terminator: "header" becomes 06 00 00 00 and six letters.
// Because the length is counted, zero bytes inside the text survive.
std::string Text(const std::string& t) { return Le(static_cast<uint32_t>(t.size())) + t; }

RegistryData Binary(const std::string& bytes) {
  RegistryData d;
  d.type = REG_BINARY;
  d.bytes = bytes;
  return d;
}

// The bytes stay those of a valid record, so the registry type alone must make the reader refuse
// it.
RegistryData WithType(DWORD type, const std::string& bytes) {
  RegistryData d = Binary(bytes);
  d.type = type;
  return d;
}

constexpr uint32_t kMark = 0x524A4B51;

// A value as today's layout writes it: its form, its type, its bytes.
std::string ValueBytes(uint32_t form, uint32_t type, const std::string& bytes) {
  return Le(form) + Le(type) + Text(bytes);
}

// Today's layout written out by hand: the envelope (mark, version, kind,
// target, the request's three numbers, the flags), then the former and the
// written value and the values adopted.
std::string Envelope(uint32_t version, uint32_t kind, const std::string& target, uint32_t flags) {
  return Le(kMark) + Le(version) + Le(kind) + Text(target) + Le(1234) + Le(99) + Le(7) + Le(flags);
}
std::string HeaderRecordBytes(uint32_t flags = 0) {
  return Envelope(3, 1, "header", flags) + ValueBytes(0, REG_SZ, std::string("user\0", 5)) +
         ValueBytes(0, REG_SZ, std::string("req\0", 4)) + Le(0);
}

// The same record as HeaderRecordBytes(0), as a value. The two must be changed together; pending
// and adopted stay unset, hence flags of 0.
SettingRecord HeaderRecord() {
  SettingRecord r;
  r.kind = SettingKind::PageSetupValue;
  r.target = "header";
  r.request = RequestId{1234, 99, 7};
  r.before = RegistryData::Sz("user");
  r.written = RegistryData::Sz("req");
  return r;
}

TEST(JournalRecord, IsWrittenInFixedLittleEndianFields) {
  EXPECT_EQ(EncodeRecord(HeaderRecord()), Binary(HeaderRecordBytes()));
  SettingRecord decoded;
  ASSERT_TRUE(DecodeRecord(Binary(HeaderRecordBytes()), &decoded));
  EXPECT_TRUE(decoded == HeaderRecord());
  // A printer's defaults: the mask, then the members it holds in the order of
  // their flags.
  EXPECT_EQ(DefaultsValue(OrientationAndPaperFields(2, -3)),
            Binary(Le(DM_ORIENTATION | DM_PAPERSIZE) + Le(2) + Le(0xFFFFFFFD)));
  DevModeFields only_paper;
  only_paper.mask = DM_PAPERSIZE;
  only_paper.paper = DMPAPER_A4;
  EXPECT_EQ(DefaultsValue(only_paper), Binary(Le(DM_PAPERSIZE) + Le(DMPAPER_A4)));
}

// Record names: plain ASCII whatever the target, so that no code page takes
// part in them; compared without regard to ASCII case, as the registry and
// the spooler compare them.
TEST(JournalRecord, NamesArePlainAsciiAndCompareIgnoringCase) {
  struct Case {
    SettingKind kind;
    std::string target;
    std::string name;
  } cases[] = {
      {SettingKind::PageSetupValue, "header", "PageSetup header"},
      {SettingKind::DefaultPrinter, "", "DefaultPrinter"},
      {SettingKind::PrinterDefaults, "\\\\server\\B", "PrinterDefaults \\\\server\\B"},
      {SettingKind::PrinterDefaults, "B\xC3\xBCro", "PrinterDefaults B%C3%BCro"},
      {SettingKind::PrinterDefaults, "Page \xE2\x86\x92 2", "PrinterDefaults Page %E2%86%92 2"},
      {SettingKind::PrinterDefaults, "50% grey", "PrinterDefaults 50%25 grey"},
      {SettingKind::PrinterDefaults, "%C3", "PrinterDefaults %25C3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordName(c.kind, c.target), c.name);
  }
  EXPECT_TRUE(SameRecordName("PrinterDefaults office", "PRINTERDEFAULTS Office"));
  EXPECT_TRUE(SameRecordName("PrinterDefaults B%c3%bcro", "PrinterDefaults b%C3%BCRO"));
  // Only A-Z and a-z fold: "B\xC3\x9Cro" is another name than "B\xC3\xBCro".
  EXPECT_FALSE(SameRecordName(RecordName(SettingKind::PrinterDefaults, "B\xC3\x9Cro"),
                              RecordName(SettingKind::PrinterDefaults, "B\xC3\xBCro")));
  // "%25C3" (the text "%C3") is not "%C3" (the byte 0xC3).
  EXPECT_FALSE(SameRecordName(RecordName(SettingKind::PrinterDefaults, "%C3"),
                              RecordName(SettingKind::PrinterDefaults, "\xC3")));
  SettingRecord office;
  office.kind = SettingKind::PrinterDefaults;
  office.target = "office";
  EXPECT_TRUE(IsRecordOf(office, SettingKind::PrinterDefaults, "OFFICE"));
  EXPECT_FALSE(IsRecordOf(office, SettingKind::PrinterDefaults, "offic"));
  EXPECT_FALSE(IsRecordOf(office, SettingKind::PageSetupValue, "office"));
}

TEST(JournalRecord, PendingTheAdoptedChainAndEachFormComeBackAsWritten) {
  SettingRecord r;
  r.kind = SettingKind::PrinterDefaults;
  r.target = "B\xC3\xBCro";
  r.request = RequestId{1, 2, 3};
  r.pending = true;
  r.before = DefaultsValue(OrientationAndPaperFields(-3, 256));
  r.written = DefaultsValue(OrientationAndPaperFields(2, 9));
  r.adopted = {DefaultsValue(OrientationAndPaperFields(1, 8)), DefaultsValue(OrientationAndPaperFields(2, 8))};
  SettingRecord back;
  ASSERT_TRUE(DecodeRecord(EncodeRecord(r), &back));
  EXPECT_TRUE(back == r);
  DevModeFields v;
  ASSERT_TRUE(DefaultsFromValue(back.before, &v));
  EXPECT_EQ(v, OrientationAndPaperFields(-3, 256));

  SettingRecord header = HeaderRecord();
  header.before = SettingValue(WithType(REG_EXPAND_SZ, std::string("\xA3\x03\xB1\x03\0\0", 6)), ValueForm::Utf16);
  ASSERT_TRUE(DecodeRecord(EncodeRecord(header), &back));
  EXPECT_TRUE(back == header);
  EXPECT_EQ(back.before.form, ValueForm::Utf16);
}

// What a record takes over: the user's value, and every value the requests
// before wrote.
TEST(JournalRecord, ATakeOverKeepsEveryValueTheRequestsBeforeWrote) {
  SettingRecord first = HeaderRecord();
  first.written = RegistryData::Sz("first");
  SettingRecord second = HeaderRecord();
  second.written = RegistryData::Sz("second");
  second.TakeOver(first);
  SettingRecord third = HeaderRecord();
  third.written = RegistryData::Sz("third");
  third.TakeOver(second);
  EXPECT_EQ(third.before, RegistryData::Sz("user"));
  for (const char* held : {"first", "second", "third"}) EXPECT_TRUE(third.HeldByRequest(RegistryData::Sz(held))) << held;
  EXPECT_FALSE(third.HeldByRequest(RegistryData::Sz("user")));
  EXPECT_FALSE(third.HeldByRequest(SettingValue(RegistryData::Sz("third"), ValueForm::Utf16)));
  // Taking the same record over again adds nothing.
  third.TakeOver(second);
  EXPECT_EQ(third.adopted.size(), 2u);
}

// Data that are no record are never taken for one.
struct DataCase {
  const char* what;
  RegistryData data;
};
std::ostream& operator<<(std::ostream& out, const DataCase& c) { return out << c.what; }

const DataCase kNotRecords[] = {
    {"empty", Binary("")},
    {"cut in the mark", Binary(HeaderRecordBytes().substr(0, 3))},
    {"cut in the envelope", Binary(HeaderRecordBytes().substr(0, 20))},
    {"cut in the last value", Binary(HeaderRecordBytes().substr(0, HeaderRecordBytes().size() - 5))},
    {"a byte left over", Binary(HeaderRecordBytes() + "x")},
    {"another type", WithType(REG_SZ, HeaderRecordBytes())},
    {"another mark", Binary(Le(0x11111111) + HeaderRecordBytes().substr(4))},
    {"the second layout's version", Binary(Le(kMark) + Le(2) + HeaderRecordBytes().substr(8))},
    {"more adopted values than the data hold",
     Binary(HeaderRecordBytes().substr(0, HeaderRecordBytes().size() - 4) + Le(0x7FFFFFFF))},
    {"a text longer than the data", Binary(Le(kMark) + Le(3) + Le(1) + Le(0x7FFFFFFF) + "header")},
    {"the first layout", Binary(Le(REG_SZ) + Text("user") + Text("req"))},
};

class NotWhole : public ::testing::TestWithParam<DataCase> {};

TEST_P(NotWhole, IsNoRecord) {
  SettingRecord r = HeaderRecord();
  r.target = "untouched";
  EXPECT_EQ(ReadRecordData(GetParam().data, &r), RecordData::Foreign);
  EXPECT_FALSE(DecodeRecord(GetParam().data, &r));
  EXPECT_EQ(r.target, "untouched");
}

INSTANTIATE_TEST_SUITE_P(JournalRecord, NotWhole, ::testing::ValuesIn(kNotRecords), CaseName<DataCase>);

// A later build's records, in the same key: a later version, kind or flag, or
// a value this build cannot read back. Never taken for one of ours, never
// for junk either; their envelope says whose they are.
const DataCase kLaterRecords[] = {
    {"a later version", Binary(Envelope(4, 1, "header", 0) + "anything at all")},
    {"a later kind", Binary(Envelope(3, 9, "Office", 0) + ValueBytes(0, REG_BINARY, "x") +
                            ValueBytes(0, REG_BINARY, "y") + Le(0))},
    {"a later flag", Binary(HeaderRecordBytes(4))},
    {"a later form",
     Binary(Envelope(3, 1, "header", 0) + ValueBytes(7, REG_SZ, "a") + ValueBytes(0, REG_SZ, "b") + Le(0))},
    {"a device-mode member this build does not know",
     Binary(Envelope(3, 3, "Office", 0) + ValueBytes(0, REG_BINARY, Le(DM_DUPLEX) + Le(2)) +
            ValueBytes(0, REG_BINARY, Le(DM_DUPLEX) + Le(1)) + Le(0))},
    {"a paper no device mode holds",
     Binary(Envelope(3, 3, "Office", 0) + ValueBytes(0, REG_BINARY, Le(DM_PAPERSIZE) + Le(70000)) +
            ValueBytes(0, REG_BINARY, Le(DM_PAPERSIZE) + Le(1)) + Le(0))},
    {"a default printer that is no entry",
     Binary(Envelope(3, 2, "", 0) + ValueBytes(0, REG_DWORD, "1234") + ValueBytes(0, REG_SZ, "x") + Le(0))},
};

class ALaterBuildsRecord : public ::testing::TestWithParam<DataCase> {};

TEST_P(ALaterBuildsRecord, IsKeptForItsBuild) {
  SettingRecord r = HeaderRecord();
  r.target = "untouched";
  RecordEnvelope envelope;
  EXPECT_EQ(ReadRecordData(GetParam().data, &r, &envelope), RecordData::Later);
  EXPECT_EQ(r.target, "untouched");
  EXPECT_EQ(envelope.request, (RequestId{1234, 99, 7}));
  EXPECT_EQ(envelope.pending(), (envelope.flags & 1) != 0);
  // Marked pending, it keeps every other byte.
  const RegistryData marked = MarkedPending(GetParam().data);
  RecordEnvelope after;
  EXPECT_EQ(ReadRecordData(marked, nullptr, &after), RecordData::Later);
  EXPECT_TRUE(after.pending());
  EXPECT_EQ(after.flags, envelope.flags | 1);
  ASSERT_EQ(marked.bytes.size(), GetParam().data.bytes.size());
  size_t differing = 0;
  for (size_t i = 0; i < marked.bytes.size(); ++i) differing += marked.bytes[i] != GetParam().data.bytes[i];
  EXPECT_LE(differing, 1u);
}

INSTANTIATE_TEST_SUITE_P(JournalRecord, ALaterBuildsRecord, ::testing::ValuesIn(kLaterRecords), CaseName<DataCase>);

TEST(JournalRecord, TheRunningRequestsIdIsTwelveBytesAfterTheMark) {
  const RequestId id{0x01020304, 5, 6};
  EXPECT_EQ(EncodeRequestId(id), Binary(Le(kMark) + Le(0x01020304) + Le(5) + Le(6)));
  RequestId back;
  ASSERT_TRUE(DecodeRequestId(EncodeRequestId(id), &back));
  EXPECT_EQ(back, id);
  const RegistryData not_ids[] = {
      Binary(Le(kMark) + Le(1) + Le(2)),                                   // cut short
      Binary(Le(0x11111111) + Le(0x01020304) + Le(5) + Le(6)),             // another mark
      WithType(REG_SZ, EncodeRequestId(id).bytes),                         // another type
      Binary(EncodeRequestId(id).bytes + "x"),                             // a byte left over
  };
  for (const RegistryData& d : not_ids) {
    RequestId untouched{9, 9, 9};
    EXPECT_FALSE(DecodeRequestId(d, &untouched));
    EXPECT_EQ(untouched, (RequestId{9, 9, 9}));
  }
}

// ---- the earlier builds' layouts ----

// The second layout: mark, version 2, kind, target, request, flags (1
// pending, 2 adopted), the former and the written value (type and bytes),
// then the adopted one.
std::string SecondLayout(uint32_t kind, const std::string& target, uint32_t flags, const std::string& values) {
  return Le(kMark) + Le(2) + Le(kind) + Text(target) + Le(1234) + Le(99) + Le(7) + Le(flags) + values;
}

TEST(EarlierLayouts, ASecondLayoutRecordIsReadAsTodays) {
  SettingRecord r;
  ASSERT_TRUE(DecodeSecondLayoutRecord(
      "PageSetup header",
      Binary(SecondLayout(1, "header", 0, Le(REG_SZ) + Text(std::string("user\0", 5)) + Le(REG_SZ) +
                                               Text(std::string("req\0", 4)))),
      &r));
  EXPECT_TRUE(r == HeaderRecord());
  // A printer's orientation and paper become its device-mode members; the
  // one adopted value comes along; the name may be in any case.
  ASSERT_TRUE(DecodeSecondLayoutRecord(
      "PrinterDefaults office",
      Binary(SecondLayout(3, "Office", 3,
                          Le(REG_BINARY) + Text(Le(2) + Le(9)) + Le(REG_BINARY) + Text(Le(1) + Le(11)) +
                              Le(REG_BINARY) + Text(Le(1) + Le(0xFFFFFFFD)))),
      &r));
  EXPECT_EQ(r.kind, SettingKind::PrinterDefaults);
  EXPECT_EQ(r.target, "Office");
  EXPECT_TRUE(r.pending);
  EXPECT_EQ(r.before, DefaultsValue(OrientationAndPaperFields(2, 9)));
  EXPECT_EQ(r.written, DefaultsValue(OrientationAndPaperFields(1, 11)));
  EXPECT_EQ(r.adopted, (std::vector<SettingValue>{DefaultsValue(OrientationAndPaperFields(1, -3))}));
  // Under another record's name, or not whole: not one.
  const std::string header = SecondLayout(1, "header", 0, Le(REG_SZ) + Text("a") + Le(REG_SZ) + Text("b"));
  EXPECT_FALSE(DecodeSecondLayoutRecord("PageSetup footer", Binary(header), &r));
  EXPECT_FALSE(DecodeSecondLayoutRecord("PageSetup header", Binary(header + "x"), &r));
  EXPECT_FALSE(DecodeSecondLayoutRecord("PageSetup header", Binary(HeaderRecordBytes()), &r));
  EXPECT_FALSE(DecodeSecondLayoutRecord(
      "PageSetup header", Binary(SecondLayout(4, "header", 0, Le(REG_SZ) + Text("a") + Le(REG_SZ) + Text("b"))), &r));
  // What today's layout could not hold: a target on the default printer, an
  // entry of another type.
  EXPECT_FALSE(DecodeSecondLayoutRecord(
      "DefaultPrinter", Binary(SecondLayout(2, "header", 0, Le(REG_SZ) + Text("a") + Le(REG_SZ) + Text("b"))), &r));
  EXPECT_FALSE(DecodeSecondLayoutRecord(
      "DefaultPrinter", Binary(SecondLayout(2, "", 0, Le(REG_DWORD) + Text("a") + Le(REG_SZ) + Text("b"))), &r));
}

TEST(EarlierLayouts, AFirstLayoutRecordIsPending) {
  SettingRecord r;
  ASSERT_TRUE(DecodeFirstLayoutRecord(
      "PrinterDefaults", Binary(Text("Office") + Le(2) + Le(9) + Le(1) + Le(11)), &r));
  EXPECT_TRUE(r.pending);
  EXPECT_EQ(r.target, "Office");
  EXPECT_EQ(r.before, DefaultsValue(OrientationAndPaperFields(2, 9)));
  ASSERT_TRUE(DecodeFirstLayoutRecord("DefaultPrinter",
                                      Binary(Text("Laser") + Le(0) + Text("") + Text("Office,x,y")), &r));
  EXPECT_EQ(r.before, FormerPrinterOnly("Laser"));
  EXPECT_FALSE(DecodeFirstLayoutRecord("Another", Binary(Text("Office")), &r));
}

// ---- what a request writes, announces and puts back ----

class RequestChanges : public KorvelMachine {
 protected:
  void SetUp() override {
    KorvelMachine::SetUp();
    sim::Reset();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");  // portrait Letter, the default
    // Differs from Laser in both paper and orientation, so a request can name Office with A4 and
    // landscape and change the default printer alone.
    InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    SetDefaultEntry("Laser,Sim Driver,LPT1:");
    SetPageSetupValue("header", "user header");
  }
};

struct Change {
  const char* what;
  const char* printer;
  const char* paper;
  // 1 is portrait, 2 landscape.
  int orientation;
  // Broadcasts of the request, the apply's and the restore's, in order.
  std::vector<UINT> broadcasts;
  // The journal's values while the page prints (the header always changes).
  std::vector<std::string> records;
};
std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.what; }

const Change kChanges[] = {
    {"nothing changed", "", "Letter", 1, {}, {"PageSetup header", "Running request"}},
    {"only the printer", "Office", "A4", 2, {WM_WININICHANGE, WM_WININICHANGE},
     {"DefaultPrinter", "PageSetup header", "Running request"}},
    {"only the paper", "", "A4", 1, {WM_DEVMODECHANGE, WM_DEVMODECHANGE},
     {"PageSetup header", "Running request", "UserDefaults Laser"}},
    {"both", "Office", "A5", 2,
     {WM_WININICHANGE, WM_DEVMODECHANGE, WM_WININICHANGE, WM_DEVMODECHANGE},
     {"DefaultPrinter", "PageSetup header", "Running request", "UserDefaults Office"}},
};

class ARequestThatChanges : public RequestChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(ARequestThatChanges, AnnouncesAndRecordsOnlyWhatItChanges) {
  const Change& c = GetParam();
  const UserSettings before = UserSettings::Read();
  std::vector<std::string> records;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    records = sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey);
  });
  sim::ClearCalls();
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", c.paper, c.orientation, 1,
                              c.printer),
            1);
  std::vector<UINT> broadcasts;
  for (const auto& b : sim::broadcast::Log()) {
    broadcasts.push_back(b.msg);
    EXPECT_EQ(b.flags, static_cast<UINT>(SMTO_NORMAL | SMTO_ABORTIFHUNG));
    EXPECT_EQ(b.timeout, 1000u);
  }
  EXPECT_EQ(broadcasts, c.broadcasts);
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, c.records);
  // The printer and the profile are written only where something changes.
  const int printer_changes = c.printer[0] ? 2 : 0;
  EXPECT_EQ(CallsOfEitherForm("WriteProfileString"), printer_changes);
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"),
            static_cast<int>(std::count(c.broadcasts.begin(), c.broadcasts.end(), WM_DEVMODECHANGE)));
  EXPECT_TRUE(UserSettings::Read() == before) << UserSettings::Read().Describe();
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
}

INSTANTIATE_TEST_SUITE_P(RequestChanges, ARequestThatChanges, ::testing::ValuesIn(kChanges),
                         CaseName<Change>);

TEST_F(RequestChanges, NothingToChangeMakesNoJournal) {
  // The header already holds the requested text, and Laser is already portrait Letter, so no
  // setting is left to change.
  SetPageSetupValue("header", "request header");
  sim::ClearCalls();
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", "Letter", 1, 1, ""), 1);
  for (const std::string& d : sim::CallDetails("RegCreateKeyExA"))
    EXPECT_EQ(d.find("Journal"), std::string::npos) << d;
  EXPECT_EQ(sim::CountCalls("RegSetValueExA"), 0);
  EXPECT_TRUE(sim::broadcast::Log().empty());
}

// The journal is on the disk, whole, before the first setting changes: one
// flush, after the last record is written and before any write of a setting.
TEST_F(RequestChanges, TheJournalIsFlushedOnceBeforeTheFirstChange) {
  sim::ClearCalls();
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "10|10|10|10", "request header", "", "A5", 2, 1,
                              "Office"),
            1);
  const std::vector<sim::Call>& calls = sim::Calls();
  size_t flush = calls.size(), last_record = 0, first_change = calls.size();
  int flushes = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const sim::Call& call = calls[i];
    if (call.name == "RegFlushKey") {
      ++flushes;
      flush = i;
    }
    const bool journal_value = call.detail.rfind("PageSetup ", 0) == 0 ||
                               call.detail.rfind("DefaultPrinter", 0) == 0 ||
                               call.detail.rfind("PrinterDefaults ", 0) == 0 ||
                               call.detail.rfind("UserDefaults ", 0) == 0 ||
                               call.detail.rfind("Running request", 0) == 0;
    if (call.name == "RegSetValueExA" && journal_value && first_change == calls.size()) last_record = i;
    const bool change = (IsCallOf(call.name, "RegSetValueEx") && !journal_value) ||
                        IsCallOf(call.name, "WriteProfileString") || IsCallOf(call.name, "SetPrinter");
    if (change && first_change == calls.size()) first_change = i;
  }
  EXPECT_EQ(flushes, 1);
  EXPECT_LT(last_record, flush);
  EXPECT_LT(flush, first_change);
  EXPECT_LT(first_change, calls.size());
}

}  // namespace
