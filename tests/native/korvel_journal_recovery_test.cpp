// The journal across requests, processes and builds: a printer named in any
// letter case, pending records taken over again and again, the journal an
// earlier build of the library left, a later build's records, and what a
// request that cannot write its journal, or dies right after writing it,
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ascii.h"
#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/exports/print_exports.h"
#include "print_library/exports/query_exports.h"
#include "print_library/request/journal_view.h"
#include "print_library/request/recovery.h"
#include "print_library/request/setting_record.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

const char kLock[] = "Global\\Ostrova Quenby Korvel request";
const char kPlainLock[] = "Ostrova Quenby Korvel request";

// Four bytes, lowest first; a text as its length and its bytes.
std::string Le(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string LenText(const std::string& t) { return Le(static_cast<uint32_t>(t.size())) + t; }
constexpr uint32_t kMark = 0x524A4B51;

// A record of the second layout, as the build before today's wrote it: the
// mark, version 2, kind, target, request, flags (1 pending), the user's and
// the request's value (type and bytes).
std::string SecondLayout(uint32_t kind, const std::string& target, const RequestId& id, bool pending,
                         DWORD type, const std::string& before, const std::string& written) {
  return Le(kMark) + Le(2) + Le(kind) + LenText(target) + Le(id.process) + Le(id.tick) + Le(id.serial) +
         Le(pending ? 1 : 0) + Le(type) + LenText(before) + Le(type) + LenText(written);
}
// That layout's printer defaults: orientation and paper.
std::string OrientationPaper(uint32_t orientation, uint32_t paper) { return Le(orientation) + Le(paper); }

// Laser the default (portrait Letter), Office landscape A4, the user's own
// page setup, a browser of version 6.
class JournalRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    ResetProcessState();
    Arrange();
    user_ = UserSettings::Read();
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_EQ(sim::browser::LiveObjects(), 0);
    EXPECT_EQ(sim::kernel::OpenHandles(), 0);
  }
  static void Arrange() {
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");
    InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
    SetPageSetupValue("header", "user header");
    SetPageSetupValue("footer", "user footer");
  }

  static int Print(const std::string& printer, const char* paper, int orientation,
                   const char* header = "request header") {
    // The footer the user has: only the header of the page-setup values changes.
    return KorvelExecWBPrint("http://page/", 0, "", header, "user footer", paper, orientation, 1, printer.c_str());
  }
  // A request whose process is killed while the browser prints: every call
  // from then on fails without effect, then the process and its state go.
  static void KilledWhilePrinting(const std::string& printer, const char* paper, int orientation,
                                  const char* header = "request header") {
    sim::browser::OnExec([](const sim::browser::ExecCall&) { sim::FailFromNthCall(1); });
    Print(printer, paper, orientation, header);
    NextProcess();
  }
  // The process dies at its current call; a new one starts with the machine as it was left.
  static void NextProcess() {
    sim::ClearFailures();
    sim::browser::OnExec(nullptr);
    sim::proc::Kill();
    ResetProcessState();
  }
  static bool JournalExists() { return sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey); }
  static bool EarlierJournalExists() { return sim::reg::KeyExists(HKEY_CURRENT_USER, kEarlierJournalKey); }
  // The journal's records of a printer's defaults (the user's own, or the
  // printer's), whatever case their names are in.
  static size_t PrinterRecords() {
    size_t n = 0;
    for (const std::string& name : sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey))
      for (const std::string kind : {"UserDefaults ", "PrinterDefaults "})
        n += name.size() > kind.size() && EqualsIgnoringAsciiCase(name.substr(0, kind.size()), kind);
    return n;
  }
  static std::string Text(const std::string& name) {
    std::string bytes = sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
    return bytes.substr(0, bytes.find('\0'));
  }
  static void WriteRecord(const char* key, const SettingRecord& r) {
    const RegistryData d = EncodeRecord(r);
    sim::reg::SetValue(HKEY_CURRENT_USER, key, RecordName(r.kind, r.target), d.type, d.bytes);
  }
  static void SetRunning(const char* key, const RegistryData& d) {
    sim::reg::SetValue(HKEY_CURRENT_USER, key, kRunningRequestValue, d.type, d.bytes);
  }
  // Every value of a key: its name, type and bytes.
  static std::vector<std::string> Values(const char* key) {
    std::vector<std::string> all;
    for (const std::string& name : sim::reg::ValueNames(HKEY_CURRENT_USER, key))
      all.push_back(name + "=" + std::to_string(sim::reg::ValueType(HKEY_CURRENT_USER, key, name)) + ":" +
                    sim::reg::ValueBytes(HKEY_CURRENT_USER, key, name));
    return all;
  }

  UserSettings user_;
};

// Runs `arrange` then `act` on a fresh machine once to find the first call
// of `name` whose detail begins with `detail` that `act` makes, then again
// with that call failing (with every call from it on, when `from_then_on`:
// the process dies there). False when `act` makes no such call.
bool WithCallFailing(const std::string& name, const std::string& detail, const std::function<void()>& arrange,
                     const std::function<void()>& act, bool from_then_on = false) {
  sim::Reset();
  ResetProcessState();
  arrange();
  sim::ClearCalls();
  act();
  const std::vector<sim::Call> calls = sim::Calls();
  size_t at = calls.size();
  for (size_t i = 0; i < calls.size() && at == calls.size(); ++i)
    if (calls[i].name == name && calls[i].detail.rfind(detail, 0) == 0) at = i;
  if (at == calls.size()) return false;
  sim::Reset();
  ResetProcessState();
  arrange();
  sim::ClearCalls();
  if (from_then_on) {
    sim::FailFromNthCall(static_cast<int>(at + 1));
  } else {
    sim::FailNthCall(static_cast<int>(at + 1));
  }
  act();
  return true;
}

// ---- a printer named in any letter case ----

struct Spellings {
  const char* what;
  const char* names[3];
};
std::ostream& operator<<(std::ostream& out, const Spellings& c) { return out << c.what; }

const Spellings kSpellings[] = {
    {"as installed then upper then lower", {"Office", "OFFICE", "office"}},
    {"lower then as installed then upper", {"office", "Office", "OFFICE"}},
    {"upper then lower then mixed", {"OFFICE", "office", "oFfIcE"}},
};

class APrinterInThreeSpellings : public JournalRecovery, public ::testing::WithParamInterface<Spellings> {};

// The spooler opens a printer in any case and the registry compares value
// names so: one record of the printer's defaults, whichever spelling a
// request names, and the user's defaults come back in the end.
TEST_P(APrinterInThreeSpellings, GetsItsDefaultsBackAcrossAKillAPendingRecordAndATakeOver) {
  const auto& names = GetParam().names;
  // A request on the first spelling is killed while it prints.
  KilledWhilePrinting(names[0], "A5", 1);
  ASSERT_EQ(Paper("Office"), DMPAPER_A5);
  // For a while Office's defaults cannot be changed: the next call puts the
  // rest back, and the record of Office stays, pending.
  sim::spool::DenySetPrinter("Office");
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(PrinterRecords(), 1u);
  // A request on the second spelling takes that record over.
  EXPECT_EQ(Print(names[1], "Legal", 2), 1);
  EXPECT_EQ(PrinterRecords(), 1u);
  EXPECT_EQ(Paper("Office"), DMPAPER_A5);
  // A request on the third takes it over again, and is killed while it prints.
  KilledWhilePrinting(names[2], "Letter", 2);
  EXPECT_EQ(PrinterRecords(), 1u);
  // Once Office's defaults can be changed, the next process's first call
  // gives the user their landscape A4.
  sim::spool::DenySetPrinter("Office", false);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, APrinterInThreeSpellings, ::testing::ValuesIn(kSpellings),
                         CaseName<Spellings>);

// The default printer named in another case is the default already: the
// profile is not written and no program is told of a change.
class TheDefaultInAnotherCase : public JournalRecovery, public ::testing::WithParamInterface<const char*> {};

TEST_P(TheDefaultInAnotherCase, IsNoChange) {
  HWND program = sim::broadcast::AddReceiver();
  std::string entry_during;
  std::vector<std::string> records_during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    entry_during = DefaultEntry();
    records_during = sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey);
  });
  EXPECT_EQ(Print(GetParam(), "Letter", 1), 1);
  EXPECT_EQ(entry_during, "Laser,winspool,LPT1:");
  EXPECT_EQ(std::count(records_during.begin(), records_during.end(), "DefaultPrinter"), 0);
  EXPECT_FALSE(records_during.empty());
  for (UINT msg : sim::broadcast::Received(program)) EXPECT_NE(msg, static_cast<UINT>(WM_WININICHANGE));
  EXPECT_TRUE(UserSettings::Read() == user_);
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, TheDefaultInAnotherCase, ::testing::Values("LASER", "laser", "lAsEr"));

// ---- a pending record taken over, again and again ----

// After a killed request left Office portrait A5, requests on Office run while
// its defaults cannot be changed (refused with access denied): each takes the
// pending record over, the last one killed or not. Each of them still knows
// Office's defaults for a request's; once they can be changed, the next call
// gives the user theirs back.
class TakeOvers : public JournalRecovery, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(TakeOvers, KeepEveryValueTheRequestsBeforeWrote) {
  const auto [count, last_killed] = GetParam();
  KilledWhilePrinting("Office", "A5", 1);
  sim::spool::DenySetPrinter("Office");
  const char* papers[] = {"Legal", "A3", "B5"};
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(papers[i]);
    if (last_killed && i == count - 1) {
      KilledWhilePrinting("Office", papers[i], 2);
    } else {
      EXPECT_EQ(Print("Office", papers[i], 2), 1);
    }
    EXPECT_EQ(Paper("Office"), DMPAPER_A5);
    EXPECT_EQ(PrinterRecords(), 1u);
    EXPECT_EQ(Text("header"), last_killed && i == count - 1 ? "request header" : "user header");
  }
  sim::spool::DenySetPrinter("Office", false);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, TakeOvers, ::testing::Combine(::testing::Values(2, 3), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& i) {
                           return std::to_string(std::get<0>(i.param)) + "TakeOvers" +
                                  (std::get<1>(i.param) ? "TheLastKilled" : "");
                         });

// A pending record of each kind the request changes: the printer's defaults
// (which cannot be changed for a while) or the header (whose first write
// back fails once).
enum class PendingKind { PrinterDefaults, Header };

void LeavePending(PendingKind kind) {
  if (kind == PendingKind::PrinterDefaults) {
    sim::spool::DenySetPrinter("Office");
  } else {
    sim::FailCall("RegSetValueExW", 1);
  }
  KorvelGetCopies();
  sim::ClearFailures();
}

class PendingRecords : public JournalRecovery {
 protected:
  // A killed request's journal, one record of it pending.
  static void Arranged(PendingKind kind) {
    Arrange();
    KilledWhilePrinting("Office", "A5", 1);
    LeavePending(kind);
  }
  static std::string RecordOf(PendingKind kind) {
    return kind == PendingKind::PrinterDefaults ? "UserDefaults Office" : "PageSetup header";
  }
  // The next request cannot put the record back at its start either (so it
  // takes it over): Office's defaults are still refused, or the header's
  // first write fails again.
  static void StillPending(PendingKind kind) {
    if (kind == PendingKind::Header) sim::FailCall("RegSetValueExW", 1);
  }
  // The setting holds what the earlier, killed request wrote.
  static bool HeldByTheKilledRequest(PendingKind kind) {
    return kind == PendingKind::PrinterDefaults ? Paper("Office") == DMPAPER_A5 : Text("header") == "request header";
  }
};

class APendingRecord : public PendingRecords, public ::testing::WithParamInterface<PendingKind> {};

// A request killed right after its journal is on the disk, before it changed
// anything: the earlier request's value it took over is the one the setting
// holds, and the next call puts the user's back from it.
TEST_P(APendingRecord, TakenOverByARequestKilledRightAfterItsFlushIsPutBack) {
  const PendingKind kind = GetParam();
  ASSERT_TRUE(WithCallFailing(
      "RegFlushKey", "", [&] { Arranged(kind); },
      [&] {
        StillPending(kind);
        Print("Office", "Legal", 2, "second header");
      },
      true));
  // The call after the flush is where the process died: nothing changed.
  sim::ClearFailures();
  EXPECT_TRUE(HeldByTheKilledRequest(kind));
  const std::string name = RecordOf(kind);
  SettingRecord taken;
  ASSERT_TRUE(DecodeRecord(RegistryData{REG_BINARY, sim::reg::ValueBytes(HKEY_CURRENT_USER, kJournalKey, name)},
                           &taken));
  EXPECT_FALSE(taken.adopted.empty());
  NextProcess();
  sim::spool::DenySetPrinter("Office", false);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

// A request whose journal cannot be written or made durable changes nothing;
// the pending record it would have taken over is there as it was, and no
// request is named as running.
struct JournalFailure {
  const char* what;
  const char* call;
  const char* detail;
};
std::ostream& operator<<(std::ostream& out, const JournalFailure& c) { return out << c.what; }

const JournalFailure kJournalFailures[] = {
    {"the flush", "RegFlushKey", ""},
    {"the running value", "RegSetValueExA", "Running request "},
    {"the header's record", "RegSetValueExA", "PageSetup header "},
    {"the printer's record", "RegSetValueExA", "UserDefaults Office "},
};

class AJournalThatCannotBeWritten
    : public PendingRecords,
      public ::testing::WithParamInterface<std::tuple<PendingKind, JournalFailure>> {};

TEST_P(AJournalThatCannotBeWritten, LeavesThePendingRecordAsItWasAndNoRequestRunning) {
  const auto& [kind, failure] = GetParam();
  const std::string name = RecordOf(kind);
  std::string pending_before;
  int result = -1;
  size_t navigations = 0;
  ASSERT_TRUE(WithCallFailing(
      failure.call, failure.detail,
      [&] {
        Arranged(kind);
        pending_before = sim::reg::ValueBytes(HKEY_CURRENT_USER, kJournalKey, name);
        navigations = sim::browser::Navigations().size();
      },
      [&] {
        StillPending(kind);
        result = Print("Office", "Legal", 2, "second header");
      }));
  sim::ClearFailures();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sim::browser::Navigations().size(), navigations);
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kJournalKey, name), pending_before);
  EXPECT_FALSE(sim::reg::HasValue(HKEY_CURRENT_USER, kJournalKey, kRunningRequestValue));
  EXPECT_FALSE(ListJournal().running);
  EXPECT_TRUE(HeldByTheKilledRequest(kind));
  // Once the setting can be put back, it is.
  sim::spool::DenySetPrinter("Office", false);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(
    JournalRecovery, AJournalThatCannotBeWritten,
    ::testing::Combine(::testing::Values(PendingKind::PrinterDefaults, PendingKind::Header),
                       ::testing::ValuesIn(kJournalFailures)),
    [](const ::testing::TestParamInfo<std::tuple<PendingKind, JournalFailure>>& i) {
      return std::string(std::get<0>(i.param) == PendingKind::PrinterDefaults ? "PendingPrinter" : "PendingHeader") +
             CaseIdentifier(std::get<1>(i.param).what);
    });

INSTANTIATE_TEST_SUITE_P(JournalRecovery, APendingRecord,
                         ::testing::Values(PendingKind::PrinterDefaults, PendingKind::Header),
                         [](const ::testing::TestParamInfo<PendingKind>& i) {
                           return std::string(i.param == PendingKind::PrinterDefaults ? "OfThePrinter" : "OfTheHeader");
                         });

// ---- the running value ----

// A killed request's journal whose running value is damaged: it names no
// request of ours, so every record counts as live and is put back.
struct DamagedRunning {
  const char* what;
  RegistryData data;
};
std::ostream& operator<<(std::ostream& out, const DamagedRunning& c) { return out << c.what; }

// Another id than the killed request's, so that a reading that took it for
// one would find none of the records live.
const RequestId kOther{4242, 17, 3};
const DamagedRunning kDamaged[] = {
    {"another mark", RegistryData{REG_BINARY, Le(0x11111111) + Le(kOther.process) + Le(kOther.tick) + Le(kOther.serial)}},
    {"cut short", RegistryData{REG_BINARY, Le(kMark) + Le(kOther.process) + Le(kOther.tick)}},
    {"another type", RegistryData{REG_SZ, EncodeRequestId(kOther).bytes}},
    {"a byte left over", RegistryData{REG_BINARY, EncodeRequestId(kOther).bytes + "x"}},
};

class ADamagedRunningValue : public JournalRecovery, public ::testing::WithParamInterface<DamagedRunning> {};

TEST_P(ADamagedRunningValue, LeavesEveryRecordLive) {
  KilledWhilePrinting("Office", "A5", 1);
  SetRunning(kJournalKey, GetParam().data);
  EXPECT_TRUE(ListJournal().running);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, ADamagedRunningValue, ::testing::ValuesIn(kDamaged),
                         CaseName<DamagedRunning>);

// A running value that cannot be read now is not an absent one: nothing is
// put back or removed until it can be read.
class AnUnreadableRunningValue : public JournalRecovery, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnUnreadableRunningValue, HoldsEverythingBackUntilItCanBeRead) {
  std::vector<std::string> records;
  UserSettings left;
  ASSERT_TRUE(WithCallFailing(
      "RegQueryValueExA", std::string("Running request ") + GetParam(),
      [&] {
        Arrange();
        KilledWhilePrinting("Office", "A5", 1);
        records = Values(kJournalKey);
        left = UserSettings::Read();
      },
      [] { KorvelGetCopies(); }));
  EXPECT_EQ(Values(kJournalKey), records);
  EXPECT_TRUE(UserSettings::Read() == left);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, AnUnreadableRunningValue, ::testing::Values("size only", "with buffer"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "ItsSize" : "ItsData");
                         });

// The listing says a request is running only where the running value names
// one: a zero id names none; one that is no id of ours may be anyone's.
TEST_F(JournalRecovery, TheListingCountsOnlyARunningValueThatNamesARequest) {
  SettingRecord r;
  r.kind = SettingKind::PrinterDefaults;
  r.target = "Office";
  r.request = RequestId{7, 8, 9};
  r.pending = true;
  r.before = DefaultsValue(OrientationAndPaperFields(2, 9));
  r.written = DefaultsValue(OrientationAndPaperFields(1, 11));
  WriteRecord(kJournalKey, r);
  struct Case {
    const char* what;
    bool present;
    RegistryData running;
    bool listed_running;
  } cases[] = {
      {"none", false, {}, false},
      {"a zero id", true, EncodeRequestId(RequestId()), false},
      {"a request's id", true, EncodeRequestId(RequestId{7, 8, 9}), true},
      {"no id of ours", true, RegistryData{REG_SZ, "busy"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::reg::DeleteValue(HKEY_CURRENT_USER, kJournalKey, kRunningRequestValue);
    if (c.present) SetRunning(kJournalKey, c.running);
    const JournalListing listing = ListJournal();
    EXPECT_EQ(listing.read, JournalRead::Read);
    EXPECT_EQ(listing.running, c.listed_running);
    EXPECT_EQ(listing.lines, (std::vector<std::string>{"defaults of printer Office (pending): yours orientation 2, "
                                                       "paper 9, the request's orientation 1, paper 11"}));
  }
}

// ---- a record of either form ----

// A default printer's record is put back by the functions of the form its
// entry was read in: the Unicode ones for today's on the NT family, the ANSI
// ones for one an earlier build read so; where that form's functions are not
// to be had (a record of the NT family's met on the 95/98 family) it waits,
// its setting untouched, and is put back once they are.
TEST_F(JournalRecovery, ADefaultPrinterRecordIsPutBackByTheFunctionsOfItsForm) {
  const std::string laser = "Laser,winspool,LPT1:", office = "Office,winspool,Ne01:";
  struct Case {
    const char* what;
    ValueForm form;
    bool on_95_98;
    const char* writer;  // "" : it waits
  } cases[] = {
      {"read by the Unicode functions, on the NT family", ValueForm::Utf16, false, "WriteProfileStringW"},
      {"read by the ANSI functions, on the NT family", ValueForm::CodePage, false, "WriteProfileStringA"},
      {"read by the ANSI functions, on the 95/98 family", ValueForm::CodePage, true, "WriteProfileStringA"},
      {"read by the Unicode functions, on the 95/98 family", ValueForm::Utf16, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Reset();
    ResetProcessState();
    Arrange();
    if (c.on_95_98) OnWindows98();
    sim::profile::Set("windows", "device", office);
    SettingRecord r;
    r.kind = SettingKind::DefaultPrinter;
    r.request = RequestId{7, 8, 9};
    r.pending = true;
    r.before = DeviceEntryValue(c.form, laser);
    r.written = DeviceEntryValue(c.form, office);
    WriteRecord(kJournalKey, r);
    sim::ClearCalls();
    EXPECT_EQ(RecoverJournal(), *c.writer ? JournalState::Clear : JournalState::PendingLeft);
    EXPECT_EQ(DefaultEntry(), *c.writer ? laser : office);
    EXPECT_EQ(CallsOfEitherForm("WriteProfileString"), *c.writer ? 1 : 0);
    if (*c.writer) {
      EXPECT_EQ(sim::CountCalls(c.writer), 1);
    }
    EXPECT_EQ(JournalExists(), !*c.writer);
    if (!*c.writer) {
      // Back on the NT family, it is put back.
      sim::ole::SetPlatform(VER_PLATFORM_WIN32_NT);
      ResetProcessState();
      EXPECT_EQ(RecoverJournal(), JournalState::Clear);
      EXPECT_EQ(DefaultEntry(), laser);
      EXPECT_FALSE(JournalExists());
    }
  }
}

// ---- the journal of an earlier build ----

// The machine as a request of an earlier build left it, killed while it
// printed on Office: the request's header, Office the default, portrait A5.
void AsAnEarlierRequestLeftIt() {
  SetPageSetupValue("header", "request header");
  sim::profile::Set("windows", "device", "Office,winspool,Ne01:");
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) {
    d.dmOrientation = DMORIENT_PORTRAIT;
    d.dmPaperSize = DMPAPER_A5;
  });
}

const RequestId kEarlier{3100, 5000, 1};

// Its journal, in each layout an earlier build writes.
struct EarlierJournalCase {
  const char* what;
  std::function<void()> write;
};
std::ostream& operator<<(std::ostream& out, const EarlierJournalCase& c) { return out << c.what; }

void WriteEarlier(const std::string& name, const std::string& data) {
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, name, REG_BINARY, data);
}

void SecondLayoutJournal(bool pending) {
  WriteEarlier("PageSetup header", SecondLayout(1, "header", kEarlier, pending, REG_SZ,
                                                std::string("user header\0", 12), std::string("request header\0", 15)));
  WriteEarlier("DefaultPrinter", SecondLayout(2, "", kEarlier, pending, REG_SZ, "Laser,winspool,LPT1:",
                                              "Office,winspool,Ne01:"));
  WriteEarlier("PrinterDefaults office",
               Le(kMark) + Le(2) + Le(3) + LenText("Office") + Le(kEarlier.process) + Le(kEarlier.tick) +
                   Le(kEarlier.serial) + Le(pending ? 1 : 0) + Le(REG_BINARY) +
                   LenText(OrientationPaper(DMORIENT_LANDSCAPE, DMPAPER_A4)) + Le(REG_BINARY) +
                   LenText(OrientationPaper(DMORIENT_PORTRAIT, DMPAPER_A5)));
}

const EarlierJournalCase kEarlierJournals[] = {
    {"the first layout",
     [] {
       WriteEarlier("PageSetup header",
                    Le(REG_SZ) + LenText(std::string("user header\0", 12)) + LenText("request header"));
       WriteEarlier("DefaultPrinter", LenText("Laser") + Le(1) + LenText("Laser,winspool,LPT1:") +
                                          LenText("Office,winspool,Ne01:"));
       WriteEarlier("PrinterDefaults", LenText("Office") + OrientationPaper(DMORIENT_LANDSCAPE, DMPAPER_A4) +
                                           OrientationPaper(DMORIENT_PORTRAIT, DMPAPER_A5));
     }},
    {"the second layout with its running request",
     [] {
       SecondLayoutJournal(false);
       sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, kRunningRequestValue, REG_BINARY,
                          EncodeRequestId(kEarlier).bytes);
     }},
    {"the second layout pending", [] { SecondLayoutJournal(true); }},
    {"the second layout with a damaged running value",
     [] {
       SecondLayoutJournal(false);
       sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, kRunningRequestValue, REG_SZ, "x");
     }},
};

class AnEarlierBuildsJournal : public JournalRecovery, public ::testing::WithParamInterface<EarlierJournalCase> {};

TEST_P(AnEarlierBuildsJournal, IsPutBackByTodaysFirstCallAndGoes) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  AsAnEarlierRequestLeftIt();
  GetParam().write();
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_FALSE(JournalExists());
}

// Offline, Office's record is kept in today's journal, pending, and the
// earlier one goes: once Office is back, so are its defaults.
TEST_P(AnEarlierBuildsJournal, KeepsWhatCannotBePutBackInTodaysJournal) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  AsAnEarlierRequestLeftIt();
  GetParam().write();
  sim::spool::SetCanOpen("Office", false);
  EXPECT_EQ(Print("Laser", "Letter", 1, "another header"), 1);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(DefaultEntry(), "Laser,winspool,LPT1:");
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey),
            (std::vector<std::string>{"PrinterDefaults Office"}));
  sim::spool::SetCanOpen("Office", true);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, AnEarlierBuildsJournal, ::testing::ValuesIn(kEarlierJournals),
                         CaseName<EarlierJournalCase>);

// What outlived an earlier request's end (not pending, of another request
// than the running one) is never put back, and goes with the rest.
TEST_F(JournalRecovery, AnEarlierRecordThatOutlivedItsRequestIsNotPutBack) {
  SetPageSetupValue("header", "request header");  // the user's choice, since
  WriteEarlier("PageSetup header", SecondLayout(1, "header", kEarlier, false, REG_SZ,
                                                std::string("user header\0", 12), std::string("request header\0", 15)));
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, kRunningRequestValue, REG_BINARY,
                     EncodeRequestId(RequestId()).bytes);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_EQ(Text("header"), "request header");
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_FALSE(JournalExists());
}

// An earlier build changed the printer's own defaults (level 2), which a
// user without administrator rights may not set: for such a user the rest is
// put back, and the printer's record waits, pending, in today's journal
// (nothing is set in the user's own defaults in its place); once a process
// of the user's has the rights, it is put back.
TEST_F(JournalRecovery, AnEarlierBuildsPrinterRecordWaitsForTheRightToSetIt) {
  AsAnEarlierRequestLeftIt();
  SecondLayoutJournal(true);
  sim::SetRights(sim::Rights::StandardUser);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(DefaultEntry(), "Laser,winspool,LPT1:");
  EXPECT_EQ(Paper("Office"), DMPAPER_A5);
  EXPECT_FALSE(sim::spool::UserDevMode("Office"));
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey), (std::vector<std::string>{"PrinterDefaults Office"}));
  sim::SetRights(sim::Rights::Administrator);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

// While an earlier build's request may be running (its mutex held), its
// journal is left exactly as it is; once the mutex is free it is put back.
struct EarlierHolder {
  const char* what;
  std::function<void()> hold;
  std::function<void()> release;
};
std::ostream& operator<<(std::ostream& out, const EarlierHolder& c) { return out << c.what; }

const EarlierHolder kHolders[] = {
    {"another program", [] { sim::kernel::HoldByOutsider(kLock); }, [] { sim::kernel::ReleaseByOutsider(kLock); }},
    {"another user", [] { sim::kernel::OwnedByOtherUser(kLock); }, [] { sim::kernel::OwnedByOtherUser(kLock, false); }},
    {"another program on a system without the namespace",
     [] {
       sim::kernel::SetNamespacesSupported(false);
       sim::kernel::HoldByOutsider(kPlainLock);
     },
     [] { sim::kernel::ReleaseByOutsider(kPlainLock); }},
};

class AnEarlierBuildsMutex : public JournalRecovery, public ::testing::WithParamInterface<EarlierHolder> {};

// The recovery is called as a request calls it: the earlier builds' mutex
// alone keeps it from the earlier journal.
TEST_P(AnEarlierBuildsMutex, KeepsTheEarlierJournalAsItIsWhileHeld) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  AsAnEarlierRequestLeftIt();
  SecondLayoutJournal(false);
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, kRunningRequestValue, REG_BINARY,
                     EncodeRequestId(kEarlier).bytes);
  const std::vector<std::string> earlier = Values(kEarlierJournalKey);
  const UserSettings left = UserSettings::Read();
  GetParam().hold();
  EXPECT_EQ(RecoverJournal(), JournalState::Clear);
  EXPECT_EQ(Values(kEarlierJournalKey), earlier);
  EXPECT_TRUE(UserSettings::Read() == left);
  EXPECT_FALSE(JournalExists());
  GetParam().release();
  EXPECT_EQ(RecoverJournal(), JournalState::Clear);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_EQ(sim::kernel::MutexOwner(kLock), 0);
  EXPECT_EQ(sim::kernel::MutexOwner(kPlainLock), 0);
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, AnEarlierBuildsMutex, ::testing::ValuesIn(kHolders), CaseName<EarlierHolder>);

// An earlier build's call removes its own journal key, or what it cannot
// read in it: today's journal is elsewhere, and stays for today's next call.
TEST_F(JournalRecovery, AnEarlierBuildsCallLeavesTodaysJournal) {
  bool earlier_during = true;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    earlier_during = EarlierJournalExists();
    sim::FailFromNthCall(1);
  });
  Print("Office", "A5", 1);
  NextProcess();
  EXPECT_FALSE(earlier_during);
  EXPECT_FALSE(EarlierJournalExists());
  ASSERT_TRUE(JournalExists());
  // What an earlier build does with the key it reads.
  sim::reg::DeleteKey(HKEY_CURRENT_USER, kEarlierJournalKey);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

// Both builds left a record of Office's defaults, each standing on the other
// build's value in turn: the one taken in keeps the user's value and every
// value a request wrote.
class BothBuildsRecords : public JournalRecovery, public ::testing::WithParamInterface<bool> {};

TEST_P(BothBuildsRecords, MergeIntoOneThatPutsTheUsersBack) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  const bool todays_first = GetParam();
  const std::string landscape_a4 = OrientationPaper(DMORIENT_LANDSCAPE, DMPAPER_A4);
  const std::string portrait_a5 = OrientationPaper(DMORIENT_PORTRAIT, DMPAPER_A5);
  const std::string landscape_legal = OrientationPaper(DMORIENT_LANDSCAPE, DMPAPER_LEGAL);
  SettingRecord today;
  today.kind = SettingKind::PrinterDefaults;
  today.target = "Office";
  today.request = RequestId{10, 20, 30};
  today.pending = true;
  // The first of the two took the user's landscape A4 for portrait A5; the
  // second took that for landscape Legal, which Office holds now.
  std::string earlier_before, earlier_written;
  if (todays_first) {
    today.before = DefaultsValue(OrientationAndPaperFields(DMORIENT_LANDSCAPE, DMPAPER_A4));
    today.written = DefaultsValue(OrientationAndPaperFields(DMORIENT_PORTRAIT, DMPAPER_A5));
    earlier_before = portrait_a5;
    earlier_written = landscape_legal;
  } else {
    earlier_before = landscape_a4;
    earlier_written = portrait_a5;
    today.before = DefaultsValue(OrientationAndPaperFields(DMORIENT_PORTRAIT, DMPAPER_A5));
    today.written = DefaultsValue(OrientationAndPaperFields(DMORIENT_LANDSCAPE, DMPAPER_LEGAL));
  }
  WriteRecord(kJournalKey, today);
  WriteEarlier("PrinterDefaults Office", Le(kMark) + Le(2) + Le(3) + LenText("Office") + Le(1) + Le(2) + Le(3) +
                                             Le(1) + Le(REG_BINARY) + LenText(earlier_before) + Le(REG_BINARY) +
                                             LenText(earlier_written));
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) {
    d.dmOrientation = DMORIENT_LANDSCAPE;
    d.dmPaperSize = DMPAPER_LEGAL;
  });
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("Office"), DMPAPER_A4);
  EXPECT_FALSE(EarlierJournalExists());
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(JournalRecovery, BothBuildsRecords, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "TodaysFirst" : "TheEarlierFirst");
                         });

// A record of the first layout that cannot be taken into today's journal
// (its printer offline, so it stays to be put back) stays under its name.
class AFirstLayoutRecordNotTakenIn : public JournalRecovery, public ::testing::WithParamInterface<JournalFailure> {};

TEST_P(AFirstLayoutRecordNotTakenIn, StaysUnderItsOldName) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  const std::string record = LenText("Office") + OrientationPaper(DMORIENT_LANDSCAPE, DMPAPER_A4) +
                             OrientationPaper(DMORIENT_PORTRAIT, DMPAPER_A5);
  ASSERT_TRUE(WithCallFailing(
      GetParam().call, GetParam().detail,
      [&] {
        Arrange();
        AsAnEarlierRequestLeftIt();
        SetPageSetupValue("header", "user header");
        sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
        WriteEarlier("PrinterDefaults", record);
        sim::spool::SetCanOpen("Office", false);
      },
      [] { KorvelGetCopies(); }));
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kEarlierJournalKey, "PrinterDefaults"), record);
  // Taken in by the next call, and put back once Office is online.
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_FALSE(EarlierJournalExists());
  sim::spool::SetCanOpen("Office", true);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

const JournalFailure kTakeInFailures[] = {
    {"its write", "RegSetValueExA", "PrinterDefaults Office "},
    {"the flush", "RegFlushKey", ""},
};

INSTANTIATE_TEST_SUITE_P(JournalRecovery, AFirstLayoutRecordNotTakenIn, ::testing::ValuesIn(kTakeInFailures),
                         CaseName<JournalFailure>);

// ---- a later build's records ----

// Records of a later build in today's journal (a kind this build does not
// know, a later layout) are neither put back nor removed; where their request
// is over, they are kept as pending for that build.
TEST_F(JournalRecovery, ALaterBuildsRecordsAreKeptForIt) {
  KilledWhilePrinting("Office", "A5", 1);
  RequestId killed;
  ASSERT_TRUE(DecodeRequestId(
      RegistryData{REG_BINARY, sim::reg::ValueBytes(HKEY_CURRENT_USER, kJournalKey, kRunningRequestValue)}, &killed));
  const auto envelope = [&](uint32_t version, uint32_t kind, uint32_t flags) {
    return Le(kMark) + Le(version) + Le(kind) + LenText("Office") + Le(killed.process) + Le(killed.tick) +
           Le(killed.serial) + Le(flags);
  };
  const std::string later_kind = envelope(3, 40, 0) + Le(0) + Le(REG_BINARY) + LenText("a") + Le(0) +
                                 Le(REG_BINARY) + LenText("b") + Le(0);
  const std::string later_layout = envelope(4, 3, 1) + "whatever it holds";
  sim::reg::SetValue(HKEY_CURRENT_USER, kJournalKey, "DuplexDefaults Office", REG_BINARY, later_kind);
  sim::reg::SetValue(HKEY_CURRENT_USER, kJournalKey, "Later Office", REG_BINARY, later_layout);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  // The later kind's record of the killed request, now pending; the pending
  // one as it was; no running value.
  std::string pending_kind = later_kind;
  pending_kind[4 * 3 + 4 + 6 + 12] = 1;
  EXPECT_EQ(Values(kJournalKey),
            (std::vector<std::string>{"DuplexDefaults Office=3:" + pending_kind, "Later Office=3:" + later_layout}));
  const JournalListing listing = ListJournal();
  EXPECT_FALSE(listing.running);
  EXPECT_EQ(listing.lines.size(), 2u);
  // A request goes on beside them.
  EXPECT_EQ(Print("Office", "A5", 1), 1);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey).size(), 2u);
  // Dropped only on the user's word.
  EXPECT_EQ(DropJournal(), DiscardOutcome::Discarded);
  EXPECT_FALSE(JournalExists());
}

}  // namespace
