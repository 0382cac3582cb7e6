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

// The layout written out by hand: mark, version, kind, target, the request's
// three numbers, the flags, the former and the written value (type, bytes).
std::string HeaderRecordBytes(uint32_t flags) {
  // The explicit length 5 in std::string("user\0", 5) keeps the closing zero, which belongs to the
  // REG_SZ data and is counted in its length. The mark takes bytes 0 to 3, the version 4 to 7 and
  // the kind 8 to 11; the damaged records below rely on these positions.
  return Le(0x524A4B51) + Le(2) + Le(1) + Text("header") + Le(1234) + Le(99) + Le(7) + Le(flags) +
         Le(REG_SZ) + Text(std::string("user\0", 5)) + Le(REG_SZ) + Text(std::string("req\0", 4));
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
  // Each direction is held against the handwritten bytes. A round trip alone would also pass if
  // writer and reader shared the same mistake.
  EXPECT_EQ(EncodeRecord(HeaderRecord()), Binary(HeaderRecordBytes(0)));
  SettingRecord decoded;
  ASSERT_TRUE(DecodeRecord(Binary(HeaderRecordBytes(0)), &decoded));
  EXPECT_TRUE(decoded == HeaderRecord());
  // The name is the kind, a blank and the target. Without a target there is no trailing blank, and
  // backslashes in a printer name are kept as they are.
  EXPECT_EQ(RecordName(SettingKind::PageSetupValue, "header"), "PageSetup header");
  EXPECT_EQ(RecordName(SettingKind::DefaultPrinter, ""), "DefaultPrinter");
  EXPECT_EQ(RecordName(SettingKind::PrinterDefaults, "\\\\server\\B"), "PrinterDefaults \\\\server\\B");
}

TEST(JournalRecord, PendingAndAdoptedComeBackAsWritten) {
  SettingRecord r;
  r.kind = SettingKind::PrinterDefaults;
  r.target = "Office";
  r.request = RequestId{1, 2, 3};
  r.pending = true;
  // -3 shows that the sign survives, and 256 that the number is not cut to one byte.
  r.before = DefaultsValue(OrientationAndPaper{-3, 256});
  r.written = DefaultsValue(OrientationAndPaper{2, 9});
  // The three values differ, so a mix-up between before, written and adopted would show in the
  // comparison.
  r.adopted = DefaultsValue(OrientationAndPaper{1, 8});
  SettingRecord back;
  ASSERT_TRUE(DecodeRecord(EncodeRecord(r), &back));
  EXPECT_TRUE(back == r);
  OrientationAndPaper v;
  ASSERT_TRUE(DefaultsFromValue(back.before, &v));
  EXPECT_EQ(v, (OrientationAndPaper{-3, 256}));
}

// Data that are not a whole record of ours are never taken for one.
struct NotARecord {
  const char* what;
  RegistryData data;
};
std::ostream& operator<<(std::ostream& out, const NotARecord& c) { return out << c.what; }

// The bytes stay those of a valid record, so the registry type alone must make the reader refuse
// it.
RegistryData WithType(DWORD type, const std::string& bytes) {
  RegistryData d = Binary(bytes);
  d.type = type;
  return d;
}

// Most faults are made by replacing leading fields: substr(4) drops the mark, substr(8) the
// version too, substr(12) also the kind. Flag 2 promises an adopted value that does not follow,
// and 4 is no known flag. The length 0x7FFFFFFF must be checked against the bytes left before
// anything is read.
const NotARecord kNotRecords[] = {
    {"empty", Binary("")},
    {"cut in the mark", Binary(HeaderRecordBytes(0).substr(0, 3))},
    {"cut in the last text", Binary(HeaderRecordBytes(0).substr(0, HeaderRecordBytes(0).size() - 1))},
    {"a byte left over", Binary(HeaderRecordBytes(0) + "x")},
    {"another type", WithType(REG_SZ, HeaderRecordBytes(0))},
    {"another mark", Binary(Le(0x11111111) + HeaderRecordBytes(0).substr(4))},
    {"another version", Binary(Le(0x524A4B51) + Le(3) + HeaderRecordBytes(0).substr(8))},
    {"an unknown kind", Binary(Le(0x524A4B51) + Le(2) + Le(4) + HeaderRecordBytes(0).substr(12))},
    {"an unknown flag", Binary(HeaderRecordBytes(4))},
    {"adopted flag without the value", Binary(HeaderRecordBytes(2))},
    {"a text longer than the data", Binary(Le(0x524A4B51) + Le(2) + Le(1) + Le(0x7FFFFFFF) + "header")},
    {"the earlier layout", Binary(Le(REG_SZ) + Text("user") + Text("req"))},
};

class NotWhole : public ::testing::TestWithParam<NotARecord> {};

TEST_P(NotWhole, IsNoRecord) {
  // The target is changed to see that a refused record leaves the caller's output as it was, with
  // no fields half filled in.
  SettingRecord r = HeaderRecord();
  r.target = "untouched";
  EXPECT_FALSE(DecodeRecord(GetParam().data, &r));
  EXPECT_EQ(r.target, "untouched");
}

INSTANTIATE_TEST_SUITE_P(JournalRecord, NotWhole, ::testing::ValuesIn(kNotRecords), CaseName<NotARecord>);

TEST(JournalRecord, TheRunningRequestsIdIsTwelveBytesAfterTheMark) {
  const RequestId id{0x01020304, 5, 6};
  // 0x01020304 has four different bytes, so a wrong byte order would show; it is stored as 04 03
  // 02 01.
  EXPECT_EQ(EncodeRequestId(id), Binary(Le(0x524A4B51) + Le(0x01020304) + Le(5) + Le(6)));
  RequestId back;
  ASSERT_TRUE(DecodeRequestId(EncodeRequestId(id), &back));
  EXPECT_EQ(back, id);
  // One number short: 12 bytes in all instead of 16.
  EXPECT_FALSE(DecodeRequestId(Binary(Le(0x524A4B51) + Le(1) + Le(2)), &back));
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

// Broadcasts come in pairs of apply and restore. In "both", Office holds A4 landscape and A5 is
// asked for, so the default printer and that printer's defaults change: two messages on applying
// and the same two on restoring. The paper in "only the printer" is Office's own, hence no
// device-mode message.
const Change kChanges[] = {
    {"nothing changed", "", "Letter", 1, {}, {"PageSetup header", "Running request"}},
    {"only the printer", "Office", "A4", 2, {WM_WININICHANGE, WM_WININICHANGE},
     {"DefaultPrinter", "PageSetup header", "Running request"}},
    {"only the paper", "", "A4", 1, {WM_DEVMODECHANGE, WM_DEVMODECHANGE},
     {"PageSetup header", "PrinterDefaults Laser", "Running request"}},
    {"both", "Office", "A5", 2,
     {WM_WININICHANGE, WM_DEVMODECHANGE, WM_WININICHANGE, WM_DEVMODECHANGE},
     {"DefaultPrinter", "PageSetup header", "PrinterDefaults Office", "Running request"}},
};

class ARequestThatChanges : public RequestChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(ARequestThatChanges, AnnouncesAndRecordsOnlyWhatItChanges) {
  const Change& c = GetParam();
  const UserSettings before = UserSettings::Read();
  std::vector<std::string> records;
  // The journal is read from inside the print call, because it is gone again by the time the
  // export returns.
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    records = sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey);
  });
  // The fixture's own calls are dropped, so that the counts below belong to the request alone.
  sim::ClearCalls();
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", c.paper, c.orientation, 1,
                              c.printer),
            1);
  std::vector<UINT> broadcasts;
  for (const auto& b : sim::broadcast::Log()) {
    broadcasts.push_back(b.msg);
    // These flags and the 1000 ms limit keep a window that does not answer from holding up the
    // request for long.
    EXPECT_EQ(b.flags, static_cast<UINT>(SMTO_NORMAL | SMTO_ABORTIFHUNG));
    EXPECT_EQ(b.timeout, 1000u);
  }
  EXPECT_EQ(broadcasts, c.broadcasts);
  // The order in which the registry lists values is not part of the check; the expected lists are
  // in alphabetical order.
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, c.records);
  // The printer and the profile are written only where something changes.
  const int printer_changes = c.printer[0] ? 2 : 0;
  // Two when a printer is named: one write to make it the default, one to put the former default
  // back.
  EXPECT_EQ(sim::CountCalls("WriteProfileStringA"), printer_changes);
  // Each write of a printer's defaults has its own device-mode message, so "both" expects 2 and
  // "only the printer" 0.
  EXPECT_EQ(sim::CountCalls("SetPrinterA"),
            static_cast<int>(std::count(c.broadcasts.begin(), c.broadcasts.end(), WM_DEVMODECHANGE)));
  // The request leaves no trace: the user's settings are as before and the journal's key is
  // deleted.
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
  // Margins, header, default printer, paper and orientation are all given so that each way of
  // writing a setting takes part: registry, profile and printer.
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "10|10|10|10", "request header", "", "A5", 2, 1,
                              "Office"),
            1);
  const std::vector<sim::Call>& calls = sim::Calls();
  // calls.size() stands for "not seen". If no flush came, flush would keep that value and the
  // comparison with first_change would fail.
  size_t flush = calls.size(), last_record = 0, first_change = calls.size();
  int flushes = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const sim::Call& call = calls[i];
    if (call.name == "RegFlushKey") {
      ++flushes;
      flush = i;
    }
    // Journal records and page-setup values both go through RegSetValueExA; the start of the
    // logged detail tells them apart.
    const bool journal_value = call.detail.rfind("PageSetup ", 0) == 0 ||
                               call.detail.rfind("DefaultPrinter", 0) == 0 ||
                               call.detail.rfind("PrinterDefaults ", 0) == 0 ||
                               call.detail.rfind("Running request", 0) == 0;
    // Stops at the first change, so a journal write during the later clean-up would not move
    // last_record.
    if (call.name == "RegSetValueExA" && journal_value && first_change == calls.size()) last_record = i;
    const bool change = (call.name == "RegSetValueExA" && !journal_value) ||
                        call.name == "WriteProfileStringA" || call.name == "SetPrinterA";
    if (change && first_change == calls.size()) first_change = i;
  }
  EXPECT_EQ(flushes, 1);
  // Together these demand last record, then flush, then first change; the last check makes sure
  // that a change took place at all.
  EXPECT_LT(last_record, flush);
  EXPECT_LT(flush, first_change);
  EXPECT_LT(first_change, calls.size());
}

}  // namespace
