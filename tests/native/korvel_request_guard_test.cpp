// What guards a request's temporary settings beyond its own process: the
// journal under the library's key and its recovery by the next export call,
// the user's request lock (and the earlier builds' mutex), and the backup
// that the restore takes as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/sim/frame/library_load.h"
#include "platform/win.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/print_exports.h"
#include "print_library/exports/query_exports.h"
#include "print_library/request/journal_view.h"
#include "print_library/request/lock.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

// The earlier builds' machine-wide request mutex, and the user's own lock:
// that name with the user's SID.
const char kEarlierLock[] = "Global\\Ostrova Quenby Korvel request";
const char kEarlierPlainLock[] = "Ostrova Quenby Korvel request";
std::string UserLock() { return std::string(kEarlierLock) + " " + sim::users::CurrentSid(); }
std::string UserPlainLock() { return std::string(kEarlierPlainLock) + " " + sim::users::CurrentSid(); }

// A request of this user's that holds a lock meanwhile: another process's of
// this build (the user's lock), or an earlier build's (its machine-wide mutex).
struct Holder {
  const char* what;
  std::function<std::string()> name;
};
std::ostream& operator<<(std::ostream& out, const Holder& h) { return out << h.what; }
const Holder kHolders[] = {
    {"another process", [] { return UserLock(); }},
    {"an earlier build", [] { return std::string(kEarlierLock); }},
};

char g_buffer[512];

// Laser the default (portrait Letter), Office landscape A4, the user's own
// page setup, a browser of version 6.
class RequestGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    ResetProcessState();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");
    InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
    SetPageSetupValue("header", "user header");
    SetPageSetupValue("footer", "user footer");
    for (const char* m : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
      SetPageSetupValue(m, "0.750000");
    user_ = UserSettings::Read();
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_EQ(sim::browser::LiveObjects(), 0);
    EXPECT_FALSE(RequestRunning());
  }

  // Office, portrait A5, margins of a tenth of an inch, the request's header.
  static int Print() {
    return KorvelExecWBPrint("http://page/", 0, "10|10|10|10", "request header", "request footer",
                             "A5", 1, 1, "Office");
  }
  // A request whose process is killed while the browser prints: every call
  // from then on fails without effect, then the process and its state go.
  static void KilledWhilePrinting() {
    sim::browser::OnExec([](const sim::browser::ExecCall&) { sim::FailFromNthCall(1); });
    Print();
    sim::ClearFailures();
    sim::browser::OnExec(nullptr);
    sim::proc::Kill();
    ResetProcessState();
  }
  static bool JournalExists() { return sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey); }
  static std::string Text(const std::string& name) {
    std::string bytes = sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
    return bytes.substr(0, bytes.find('\0'));
  }

  UserSettings user_;
};

// ---- the journal and its recovery ----

TEST_F(RequestGuard, TheJournalIsThereOnlyWhileARequestRuns) {
  bool during = false, is_volatile = true;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    during = JournalExists();
    is_volatile = sim::reg::IsVolatile(HKEY_CURRENT_USER, kJournalKey);
  });
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(during);
  EXPECT_FALSE(is_volatile);  // it must outlive a crash of the machine too
  EXPECT_FALSE(JournalExists());
  EXPECT_TRUE(UserSettings::Read() == user_);
}

// The first export a new process calls.
struct FirstCall {
  const char* what;
  std::function<int()> call;
};
std::ostream& operator<<(std::ostream& out, const FirstCall& c) { return out << c.what; }

const FirstCall kFirstCalls[] = {
    {"margins", [] { return KorvelGetMargins(2, g_buffer); }},
    {"paper size", [] { return KorvelGetPaperSize(2, g_buffer); }},
    {"paper name", [] { return KorvelGetPaperName(g_buffer); }},
    {"orientation", [] { return KorvelGetOrientation(); }},
    {"copies", [] { return KorvelGetCopies(); }},
    {"printer name", [] { return KorvelGetPrinterName(g_buffer); }},
    {"page setup", [] { return KorvelExecWBPageSetup("", "", 0, ""); }},
    {"print", [] {
       return KorvelExecWBPrint("http://page/", 0, "10|10|10|10", "request header",
                                "request footer", "A5", 1, 1, "Office");
     }},
    {"preview", [] { return KorvelExecWBPreview("http://p/", "", "h", "f", "", 1, ""); }},
};

class AKilledRequest : public RequestGuard, public ::testing::WithParamInterface<FirstCall> {};

TEST_P(AKilledRequest, IsPutBackByTheNextProcesssFirstCallOfAnyExport) {
  KilledWhilePrinting();
  ASSERT_TRUE(JournalExists());
  ASSERT_EQ(Text("header"), "request header");
  ASSERT_EQ(sim::spool::DefaultDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);
  GetParam().call();
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, AKilledRequest, ::testing::ValuesIn(kFirstCalls),
                         CaseName<FirstCall>);

// A host in the multithreaded apartment killed while the library's own
// thread runs its request: the journal is the same as any request's, and a
// new process's first call (on a thread of either kind) puts it back.
class AKilledMultithreadedHost : public RequestGuard, public ::testing::WithParamInterface<bool> {};

TEST_P(AKilledMultithreadedHost, LeavesAJournalTheNextProcessPutsBack) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  int printing_thread = 0;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    printing_thread = sim::proc::CurrentThread();
    sim::FailFromNthCall(1);  // the process dies: nothing of it reaches the machine from now on
  });
  const int caller = sim::proc::CurrentThread();
  Print();
  sim::ClearFailures();
  sim::browser::OnExec(nullptr);
  sim::proc::Kill();
  ResetProcessState();
  EXPECT_NE(printing_thread, caller);
  ASSERT_TRUE(JournalExists());
  ASSERT_EQ(Text("header"), "request header");
  ASSERT_EQ(sim::spool::DefaultDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);
  // The new process: a query, or a print from the multithreaded apartment.
  if (GetParam()) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    sim::browser::OnExec(nullptr);
    EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "", "", "", 1, 1, "Laser"), 1);
    CoUninitialize();
  } else {
    EXPECT_EQ(KorvelGetCopies(), 1);
  }
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, AKilledMultithreadedHost, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "ThenAPrintFromTheMultithreadedApartment" : "ThenAQuery");
                         });

TEST_F(RequestGuard, WhatTheUserChangedSinceTheKillIsTheirsAndStays) {
  KilledWhilePrinting();
  // Meanwhile the user sets a header of their own, turns Office to landscape
  // Legal and makes Office their default printer.
  SetPageSetupValue("header", "newer header");
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) {
    d.dmOrientation = DMORIENT_LANDSCAPE;
    d.dmPaperSize = DMPAPER_LEGAL;
  });
  sim::profile::Set("windows", "device", "Office,winspool,Ne01:");
  KorvelGetPrinterName(g_buffer);
  EXPECT_EQ(Text("header"), "newer header");
  EXPECT_EQ(Text("footer"), "user footer");
  EXPECT_EQ(Text("margin_left"), "0.750000");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Office,winspool,Ne01:");
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmPaperSize, DMPAPER_LEGAL);
  EXPECT_FALSE(JournalExists());
}

class AHeldLock : public RequestGuard, public ::testing::WithParamInterface<Holder> {};

TEST_P(AHeldLock, KeepsTheJournalOfItsRequestFromTheQueries) {
  KilledWhilePrinting();
  const UserSettings during = UserSettings::Read();
  // Another request of the user's holds a lock: the journal is taken for its.
  const std::string lock = GetParam().name();
  sim::kernel::HoldByOutsider(lock);
  EXPECT_EQ(KorvelGetOrientation(), DMORIENT_PORTRAIT);  // Laser's own
  EXPECT_TRUE(UserSettings::Read() == during);
  EXPECT_TRUE(JournalExists());
  sim::kernel::ReleaseByOutsider(lock);
  KorvelGetMargins(2, g_buffer);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
}

// The call that finds the lock abandoned: a query (true) or a request.
class ALockAbandonedByADeadHolder : public RequestGuard, public ::testing::WithParamInterface<bool> {};

TEST_P(ALockAbandonedByADeadHolder, IsTakenAndItsJournalPutBack) {
  KilledWhilePrinting();
  sim::kernel::HoldByOutsider(UserLock());
  sim::kernel::AbandonByOutsider(UserLock());
  EXPECT_EQ(GetParam() ? Print() : KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(sim::kernel::MutexOwner(UserLock()), 0);
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, ALockAbandonedByADeadHolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "ByARequest" : "ByAQuery");
                         });

TEST_F(RequestGuard, CallsFromInsideTheRequestNeverRecoverItsOwnJournal) {
  std::vector<int> results;
  int mutexes_inside = -1;
  UserSettings inside;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    const int before = sim::CountCalls("CreateMutexA");
    results = {KorvelGetMargins(2, g_buffer), KorvelGetPaperName(g_buffer), KorvelGetOrientation(),
               KorvelGetCopies(), KorvelGetPrinterName(g_buffer), KorvelExecWBPageSetup("", "", 0, "")};
    mutexes_inside = sim::CountCalls("CreateMutexA") - before;
    inside = UserSettings::Read();
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_EQ(results, (std::vector<int>{1, 1, DMORIENT_PORTRAIT, 1, 1, 0}));
  EXPECT_EQ(mutexes_inside, 0);  // the lock this thread holds is never asked again
  EXPECT_EQ(inside.page_setup.at("header").second, std::string("request header", 15));
  EXPECT_EQ(inside.default_printer.rfind("Office,", 0), 0u);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
}

TEST_F(RequestGuard, LoadingTheLibraryPutsNothingBack) {
  KilledWhilePrinting();
  const UserSettings left = UserSettings::Read();
  sim::ClearCalls();
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  EXPECT_TRUE(UserSettings::Read() == left);
  EXPECT_TRUE(JournalExists());
  EXPECT_EQ(sim::CountCalls("RegOpenKeyExA") + sim::CountCalls("CreateMutexA"), 0);
  SimulateLibraryUnload();
  KorvelGetMargins(2, g_buffer);
  EXPECT_TRUE(UserSettings::Read() == user_);
}

TEST_F(RequestGuard, AJournalThatCannotBeBroughtUpToDateHoldsRequestsBackUntilItCan) {
  KilledWhilePrinting();
  // The registry refuses every write for a while: the page-setup values stay
  // the request's, and the journal cannot record that they are still to be
  // put back; the profile and the printer come back.
  sim::FailCall("RegSetValueExA", 0);
  sim::FailCall("RegSetValueExW", 0);
  KorvelGetPrinterName(g_buffer);
  EXPECT_EQ(Text("header"), "request header");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Laser,winspool,LPT1:");
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(JournalExists());
  // No journal could be made for a request either: it changes nothing.
  const size_t navigations = sim::browser::Navigations().size();
  EXPECT_EQ(Print(), 0);
  EXPECT_EQ(sim::browser::Navigations().size(), navigations);
  EXPECT_EQ(Text("header"), "request header");
  sim::ClearFailures();
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
}

// ---- a record that cannot be put back holds back only its own setting ----

// The spooler keeps the printer and "devices" lists it; only opening it
// fails (an offline network printer).
void ListedButUnopenable(const std::string& name, bool can_open) { sim::spool::SetCanOpen(name, can_open); }

TEST_F(RequestGuard, APrinterThatCannotBeOpenedHoldsBackOnlyItsOwnDefaults) {
  KilledWhilePrinting();
  ListedButUnopenable("Office", false);
  // A request on another printer prints, and puts everything else back.
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "other header", "", "Letter", 1, 1, "Laser"), 1);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Laser,winspool,LPT1:");
  EXPECT_TRUE(JournalExists());  // Office's record, pending
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);
  // Once Office opens again, the next call puts its defaults back.
  ListedButUnopenable("Office", true);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

TEST_F(RequestGuard, DefaultsRewrittenWithoutTheirFlagsAreNoLongerTheRequests) {
  KilledWhilePrinting();
  // Another program stores Office's defaults without the two members' flags.
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmFields &= ~(DM_ORIENTATION | DM_PAPERSIZE); });
  const DEVMODEA theirs = sim::spool::DefaultDevMode("Office");
  EXPECT_EQ(Print(), 1);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Laser,winspool,LPT1:");
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmFields, theirs.dmFields);
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmPaperSize, theirs.dmPaperSize);
  EXPECT_FALSE(JournalExists());
}

// A request that changes a setting whose earlier record is still pending
// takes the user's value from that record: the user's is the one put back.
TEST_F(RequestGuard, ARequestTakesTheUsersValueFromAPendingRecord) {
  KilledWhilePrinting();
  // The first write of the next call (the header put back) fails once.
  sim::FailCall("RegSetValueExW", 1);
  std::string header_during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { header_during = Text("header"); });
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "second header", "", "Letter", 1, 1, "Laser"), 1);
  EXPECT_EQ(header_during, "second header");
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

// What a user is shown of the journal, and the records they can drop.
TEST_F(RequestGuard, PendingRecordsAreListedAndCanBeDropped) {
  EXPECT_EQ(ListJournal().read, JournalRead::Absent);
  EXPECT_EQ(DropJournal(), DiscardOutcome::Nothing);
  KilledWhilePrinting();
  JournalListing killed = ListJournal();
  EXPECT_EQ(killed.read, JournalRead::Read);
  EXPECT_TRUE(killed.running);
  EXPECT_NE(std::find(killed.lines.begin(), killed.lines.end(),
                      "page-setup value header (a request's): yours \"user header\", the request's "
                      "\"request header\""),
            killed.lines.end());
  // Office offline: everything else is put back, its record stays pending.
  sim::spool::SetCanOpen("Office", false);
  KorvelGetMargins(2, g_buffer);
  const JournalListing pending = ListJournal();
  EXPECT_FALSE(pending.running);
  EXPECT_EQ(pending.lines, (std::vector<std::string>{"your own defaults of printer Office (pending): yours "
                                                     "orientation 2, paper 9 (the printer's, none of your own), "
                                                     "the request's orientation 1, paper 11"}));
  // Not while another request of the user's runs.
  sim::kernel::HoldByOutsider(UserLock());
  EXPECT_EQ(DropJournal(), DiscardOutcome::Busy);
  EXPECT_TRUE(JournalExists());
  sim::kernel::ReleaseByOutsider(UserLock());
  std::vector<std::string> dropped;
  EXPECT_EQ(DropJournal(&dropped), DiscardOutcome::Discarded);
  EXPECT_EQ(dropped, pending.lines);
  EXPECT_FALSE(JournalExists());
  // Office keeps the request's values: dropping the record gave up on them.
  sim::spool::SetCanOpen("Office", true);
  KorvelGetMargins(2, g_buffer);
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(Text("header"), "user header");
}

// ---- a journal wherever one can be made, and none means no change ----

TEST_F(RequestGuard, UnderAVolatileParentTheJournalIsVolatileAndStillPutsBackAKill) {
  sim::reg::DeleteKey(HKEY_CURRENT_USER, "Software\\Ostrova Quenby");
  sim::reg::CreateKey(HKEY_CURRENT_USER, "Software\\Ostrova Quenby", true);
  bool is_volatile = false;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    is_volatile = sim::reg::IsVolatile(HKEY_CURRENT_USER, kJournalKey);
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(is_volatile);
  EXPECT_TRUE(UserSettings::Read() == user_);
  KilledWhilePrinting();
  ASSERT_EQ(Text("header"), "request header");
  KorvelGetMargins(2, g_buffer);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

TEST_F(RequestGuard, WhereNoJournalCanBeMadeARequestChangesNothing) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, "Software\\Ostrova Quenby");
  sim::reg::DenyCreate(HKEY_CURRENT_USER, "Software\\Ostrova Quenby");
  sim::ClearCalls();
  EXPECT_EQ(Print(), 0);
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_EQ(CallsOfEitherForm("WriteProfileString") + CallsOfEitherForm("SetPrinter"), 0);
  EXPECT_FALSE(JournalExists());
}

// ---- a record never outlives its request as a live one ----

TEST_F(RequestGuard, ACompletedRequestLeavesNoRecordWhateverElseSitsUnderTheKey) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, std::string(kJournalKey) + "\\Another program's");
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey).empty());
  // The user then chooses the print's own header: it is theirs.
  SetPageSetupValue("header", "request header");
  KorvelGetMargins(2, g_buffer);
  EXPECT_EQ(Text("header"), "request header");
}

TEST_F(RequestGuard, ARecordThatCouldNotBeRemovedIsNeverTakenForALaterRequests) {
  // Every removal of a value fails while the request ends: its records stay,
  // but no longer as a running request's.
  sim::browser::OnExec([](const sim::browser::ExecCall&) { sim::FailCall("RegDeleteValueA", 0); });
  EXPECT_EQ(Print(), 1);
  sim::ClearFailures();
  sim::browser::OnExec(nullptr);
  EXPECT_TRUE(UserSettings::Read() == user_);
  SetPageSetupValue("header", "request header");
  sim::profile::Set("windows", "device", "Office,winspool,Ne01:");
  KorvelGetMargins(2, g_buffer);
  EXPECT_EQ(Text("header"), "request header");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Office,winspool,Ne01:");
  EXPECT_FALSE(JournalExists());
}

// ---- a journal that cannot be read now is not an absent one ----

TEST_F(RequestGuard, AJournalThatCannotBeOpenedIsKeptAndHoldsRequestsBack) {
  KilledWhilePrinting();
  const UserSettings left = UserSettings::Read();
  sim::reg::DenyAccess(HKEY_CURRENT_USER, kJournalKey, KEY_SET_VALUE);
  EXPECT_EQ(KorvelGetOrientation(), DMORIENT_PORTRAIT);  // queries still answer
  const size_t navigations = sim::browser::Navigations().size();
  EXPECT_EQ(Print(), 0);
  EXPECT_EQ(sim::browser::Navigations().size(), navigations);
  EXPECT_TRUE(UserSettings::Read() == left);
  EXPECT_TRUE(JournalExists());
  sim::reg::DenyAccess(HKEY_CURRENT_USER, kJournalKey, 0);
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
}

TEST_F(RequestGuard, ARecordWhoseSizeCannotBeAskedIsNeitherPutBackNorDeleted) {
  KilledWhilePrinting();
  const UserSettings left = UserSettings::Read();
  const std::vector<std::string> records = sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey);
  sim::FailCall("RegQueryValueExA", 1);  // the first record's size, in the recovery of the next call
  KorvelGetMargins(2, g_buffer);
  EXPECT_TRUE(UserSettings::Read() == left);
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kJournalKey), records);
  KorvelGetMargins(2, g_buffer);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
}

// ---- what no other case catches ----

// The former entry could not be read: the former default is made the
// default again by its name; uninstalled meanwhile, it is nothing to go
// back to, and requests go on.
class AnUnreadFormerEntry : public RequestGuard, public ::testing::WithParamInterface<bool> {};

TEST_P(AnUnreadFormerEntry, BringsTheFormerDefaultBackByName) {
  const bool uninstalled = GetParam();
  sim::profile::Set("windows", "device", "Laser,old driver,Ne07:");
  // The word-for-word read of the entry (its second read) fails.
  sim::FailCall("GetProfileStringW", 2);
  KilledWhilePrinting();
  ASSERT_EQ(sim::profile::Get("windows", "device").rfind("Office,", 0), 0u);
  if (uninstalled) {
    sim::spool::SetCanOpen("Laser", false);
    sim::profile::Remove("devices", "Laser");
  }
  KorvelGetMargins(2, g_buffer);
  // Made the default again with the entry the spooler gives for it; or,
  // uninstalled, the request's printer stays the default.
  EXPECT_EQ(sim::profile::Get("windows", "device"),
            uninstalled ? "Office,Sim Driver,LPT1:" : "Laser,Sim Driver,LPT1:");
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(Print(), 1);
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, AnUnreadFormerEntry, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Uninstalled" : "StillInstalled");
                         });

TEST_F(RequestGuard, TheLockIsLetGoWhileAnotherHandleToItStaysOpen) {
  HANDLE other = CreateMutexA(nullptr, FALSE, UserLock().c_str());
  HANDLE earlier = CreateMutexA(nullptr, FALSE, kEarlierLock);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(earlier, nullptr);
  bool both_held = false;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    both_held = sim::kernel::MutexOwner(UserLock()) == sim::proc::Current() &&
                sim::kernel::MutexOwner(kEarlierLock) == sim::proc::Current();
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_TRUE(both_held);
  EXPECT_EQ(sim::kernel::MutexOwner(UserLock()), 0);
  EXPECT_EQ(sim::kernel::MutexOwner(kEarlierLock), 0);
  CloseHandle(other);
  CloseHandle(earlier);
}

TEST_F(RequestGuard, ARefusedOverlapLeavesTheRunningRequestItsJournal) {
  int overlap = -1;
  std::string header_after_query;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    overlap = Print();
    KorvelGetMargins(2, g_buffer);
    header_after_query = Text("header");
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_EQ(overlap, 0);
  EXPECT_EQ(header_after_query, "request header");
  EXPECT_TRUE(UserSettings::Read() == user_);
}

TEST_F(RequestGuard, AValueTheRequestDidNotChangeDeletedMeanwhileLeavesNoJournal) {
  sim::browser::OnExec([](const sim::browser::ExecCall&) {
    sim::reg::DeleteValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_left");
  });
  // No margins: the request changes none of them.
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", "A5", 1, 1, "Office"), 1);
  EXPECT_FALSE(sim::reg::HasValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_left"));
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_FALSE(JournalExists());
}

TEST_F(RequestGuard, APrinterRemovedSinceTheKillNeedsNothingPutBack) {
  KilledWhilePrinting();
  // Office is uninstalled: nothing is left to put back to it.
  sim::spool::PrinterSpec gone = Printer("Office");
  gone.can_open = false;
  sim::spool::AddPrinter(gone);
  sim::profile::Remove("devices", "Office");
  KorvelGetMargins(2, g_buffer);
  EXPECT_EQ(Text("header"), "user header");
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Laser,winspool,LPT1:");
  EXPECT_FALSE(JournalExists());
}

// What comes back is what was there, byte for byte: entries the system wrote
// and entries other programs wrote, values of any type, with or without their
// terminating zero.
// The default-printer entry as the system or another program wrote it, and
// the request's printer (named, or the default).
class TheUsersEntryAndValues
    : public RequestGuard,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(TheUsersEntryAndValues, ComeBackByteForByte) {
  const auto& [entry, printer] = GetParam();
  sim::profile::Set("windows", "device", entry);
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "header", REG_SZ, "no zero");
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "footer", REG_EXPAND_SZ,
                     std::string("%USERNAME%\0", 11));
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_left", REG_BINARY, "0.5");
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_right", REG_SZ,
                     std::string("0.75\0rest\0", 10));
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_top", REG_SZ, "");
  const UserSettings before = UserSettings::Read();
  std::string seen_header;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { seen_header = Text("header"); });
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "10|10|10|10", "request header", "", "A5", 2, 1,
                              printer),
            1);
  EXPECT_EQ(seen_header, "request header");
  EXPECT_TRUE(UserSettings::Read() == before) << UserSettings::Read().Describe();
  EXPECT_EQ(sim::profile::Get("windows", "device"), entry);
}

INSTANTIATE_TEST_SUITE_P(
    RequestGuard, TheUsersEntryAndValues,
    ::testing::Combine(::testing::Values("Laser,winspool,LPT1:", "Laser,wineps.drv,CUPS:Laser",
                                         "laser,WINSPOOL,Ne00:", "Laser", "Laser,,",
                                         "Laser, spaced driver ,x"),
                       ::testing::Values("Office", "")));

// A journal left by a request of the library's first version, in its layout
// (no request, no mark) and under its key, is put back all the same.
std::string Le(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string LenText(const std::string& t) { return Le(static_cast<uint32_t>(t.size())) + t; }

TEST_F(RequestGuard, AJournalOfTheFirstLayoutIsPutBack) {
  ONLY_AS_ADMINISTRATOR("an earlier build changed the printer's own defaults (level 2)");
  SetPageSetupValue("header", "request header");
  sim::profile::Set("windows", "device", "Office,winspool,Ne01:");
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) {
    d.dmOrientation = DMORIENT_PORTRAIT;
    d.dmPaperSize = DMPAPER_A5;
  });
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, "PageSetup header", REG_BINARY,
                     Le(REG_SZ) + LenText(std::string("user header\0", 12)) + LenText("request header"));
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, "DefaultPrinter", REG_BINARY,
                     LenText("Laser") + Le(1) + LenText("Laser,winspool,LPT1:") +
                         LenText("Office,winspool,Ne01:"));
  sim::reg::SetValue(HKEY_CURRENT_USER, kEarlierJournalKey, "PrinterDefaults", REG_BINARY,
                     LenText("Office") + Le(DMORIENT_LANDSCAPE) + Le(DMPAPER_A4) + Le(DMORIENT_PORTRAIT) +
                         Le(DMPAPER_A5));
  EXPECT_EQ(KorvelGetMargins(2, g_buffer), 1);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
  EXPECT_FALSE(JournalExists());
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kEarlierJournalKey));
}

// Records that do not read whole (cut short, of another type, or holding
// nonsense) were never completed: they put nothing back and go, from
// today's journal and from the earlier builds'.
class AJournalOfBrokenRecords : public RequestGuard, public ::testing::WithParamInterface<const char*> {};

TEST_P(AJournalOfBrokenRecords, ChangesNothingAndGoes) {
  const char* key = GetParam();
  const std::string cut("\x01\x00\x00\x00\x05\x00\x00", 7);
  const std::string long_text("\x01\x00\x00\x00\xff\xff\xff\x7f", 8);
  sim::reg::SetValue(HKEY_CURRENT_USER, key, "PageSetup header", REG_BINARY, cut);
  sim::reg::SetValue(HKEY_CURRENT_USER, key, "PageSetup footer", REG_SZ, "user footer");
  sim::reg::SetValue(HKEY_CURRENT_USER, key, "PageSetup margin_left", REG_BINARY, long_text);
  sim::reg::SetValue(HKEY_CURRENT_USER, key, "DefaultPrinter", REG_BINARY, "");
  sim::reg::SetValue(HKEY_CURRENT_USER, key, "PrinterDefaults", REG_BINARY, cut + cut);
  sim::ClearCalls();
  EXPECT_EQ(KorvelGetMargins(2, g_buffer), 1);
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_EQ(sim::CountCalls("RegSetValueExA") + CallsOfEitherForm("WriteProfileString") +
                CallsOfEitherForm("SetPrinter"),
            0);
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, key));
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, AJournalOfBrokenRecords, ::testing::Values(kJournalKey, kEarlierJournalKey),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "Todays" : "TheEarlierBuilds");
                         });

// The restore takes the route its apply took, even when a query from inside
// the request's modal loop finds another browser version meanwhile.
TEST_F(RequestGuard, TheRestoreTakesTheApplysRouteWhateverTheVersionBecomes) {
  sim::browser::OnExec([](const sim::browser::ExecCall&) {
    InstallBrowser("5.5");
    KorvelGetOrientation();
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_EQ(BrowserVersion, 5.5);
  EXPECT_TRUE(UserSettings::Read() == user_) << UserSettings::Read().Describe();
}

// ---- one request of the user's at a time ----

class AHeldLockWhileARequestWaits : public RequestGuard, public ::testing::WithParamInterface<Holder> {};

TEST_P(AHeldLockWhileARequestWaits, IsWaitedForWithTheMessagesAnsweredThenGivenUp) {
  sim::kernel::HoldByOutsider(GetParam().name());
  HWND window = sim::user::CreateTopLevel(RECT{0, 0, 100, 100}, RECT{0, 0, 100, 100});
  std::vector<uint64_t> answered;
  sim::msg::SetWindowProcedure(window, [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) answered.push_back(sim::Now());
    return 0;
  });
  for (uint64_t at : {1000, 30000, 59000})
    sim::msg::PostDelayed(at, [window] { PostMessageA(window, WM_USER + 1, 0, 0); });
  const uint64_t start = sim::Now();
  EXPECT_EQ(Print(), 0);
  EXPECT_EQ(sim::Now() - start, 60000u);
  EXPECT_EQ(answered, (std::vector<uint64_t>{1000, 30000, 59000}));
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(sim::kernel::OpenHandles(), 0);
  // The holder's alone: the other, taken or not, is let go.
  const std::string held = GetParam().name();
  EXPECT_EQ(sim::kernel::MutexOwner(held), -1);
  EXPECT_EQ(sim::kernel::MutexOwner(held == UserLock() ? std::string(kEarlierLock) : UserLock()), 0);
}

TEST_P(AHeldLockWhileARequestWaits, LetsItGoOnOnceItsRequestEnds) {
  const std::string lock = GetParam().name();
  sim::kernel::HoldByOutsider(lock);
  sim::msg::PostDelayed(5000, [lock] { sim::kernel::ReleaseByOutsider(lock); });
  const uint64_t start = sim::Now();
  EXPECT_EQ(Print(), 1);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_GE(sim::browser::Execs().front().time - start, 5000u);
  EXPECT_TRUE(UserSettings::Read() == user_);
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, AHeldLockWhileARequestWaits, ::testing::ValuesIn(kHolders),
                         CaseName<Holder>);
INSTANTIATE_TEST_SUITE_P(RequestGuard, AHeldLock, ::testing::ValuesIn(kHolders), CaseName<Holder>);

// The earlier builds' mutex of another user (its list keeps this user out)
// belongs to requests that change nothing of this user's: not waited for,
// not tried again.
TEST_F(RequestGuard, AnotherUsersEarlierBuildsMutexIsNotWaitedFor) {
  sim::kernel::OwnedByOtherUser(kEarlierLock);
  sim::kernel::HoldByOutsider(kEarlierLock);
  const uint64_t start = sim::Now();
  EXPECT_EQ(Print(), 1);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs().front().time, start);
  EXPECT_EQ(sim::kernel::MutexNamesAsked(), (std::vector<std::string>{UserLock(), kEarlierLock}));
  EXPECT_TRUE(UserSettings::Read() == user_);
}

// A mutex of the user's lock's name that refuses this process is none of
// this build's making: it counts as held, and the request gives up having
// changed nothing.
TEST_F(RequestGuard, ALockOfTheUsersNameThatRefusesTheProcessCountsAsHeld) {
  sim::kernel::OwnedByOtherUser(UserLock());
  const uint64_t start = sim::Now();
  EXPECT_EQ(Print(), 0);
  EXPECT_EQ(sim::Now() - start, 60000u);
  EXPECT_TRUE(sim::browser::Navigations().empty());
  // Never its plain-named twin: that would not keep out the lock's other holders.
  for (const std::string& name : sim::kernel::MutexNamesAsked()) EXPECT_EQ(name, UserLock());
  EXPECT_TRUE(UserSettings::Read() == user_);
  sim::kernel::OwnedByOtherUser(UserLock(), false);
  EXPECT_EQ(Print(), 1);
}

// Where the system knows no "Global\" namespace the names go without it;
// where it names no user (the 95/98 family, or NT 4.0 without the SID's
// text), the user's lock is the earlier builds' mutex itself.
struct LockSystem {
  const char* what;
  std::function<void()> arrange;
  std::function<std::vector<std::string>()> asked;  // the names asked, in order
  std::function<std::vector<std::string>()> held;   // the mutexes held while the page prints
};
std::ostream& operator<<(std::ostream& out, const LockSystem& c) { return out << c.what; }

const LockSystem kLockSystems[] = {
    {"with namespaces", [] {}, [] { return std::vector<std::string>{UserLock(), kEarlierLock}; },
     [] { return std::vector<std::string>{UserLock(), kEarlierLock}; }},
    {"without namespaces", [] { sim::kernel::SetNamespacesSupported(false); },
     [] { return std::vector<std::string>{UserLock(), UserPlainLock(), kEarlierLock, kEarlierPlainLock}; },
     [] { return std::vector<std::string>{UserPlainLock(), kEarlierPlainLock}; }},
    {"the 95/98 family",
     [] {
       sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
       sim::kernel::SetNamespacesSupported(false);
     },
     [] { return std::vector<std::string>{kEarlierLock, kEarlierPlainLock}; },
     [] { return std::vector<std::string>{kEarlierPlainLock}; }},
    {"NT 4.0",
     [] {
       sim::modules::Remove("advapi32.dll", "ConvertSidToStringSidA");
       sim::modules::Remove("advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorA");
       sim::kernel::SetNamespacesSupported(false);
     },
     [] { return std::vector<std::string>{kEarlierLock, kEarlierPlainLock}; },
     [] { return std::vector<std::string>{kEarlierPlainLock}; }},
    {"a user whose token cannot be read", [] { sim::FailCall("GetTokenInformation", 0); },
     [] { return std::vector<std::string>{kEarlierLock}; }, [] { return std::vector<std::string>{kEarlierLock}; }},
};

class ALockSystem : public RequestGuard, public ::testing::WithParamInterface<LockSystem> {};

TEST_P(ALockSystem, NamesTheLockAfterWhatItKnows) {
  GetParam().arrange();
  std::vector<std::string> held;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    for (const std::string& name : GetParam().held())
      if (sim::kernel::MutexOwner(name) == sim::proc::Current()) held.push_back(name);
  });
  EXPECT_EQ(Print(), 1);
  EXPECT_EQ(held, GetParam().held());
  EXPECT_EQ(sim::kernel::MutexNamesAsked(), GetParam().asked());
  for (const std::string& name : GetParam().held()) EXPECT_EQ(sim::kernel::MutexOwner(name), 0) << name;
  EXPECT_TRUE(UserSettings::Read() == user_);
}

INSTANTIATE_TEST_SUITE_P(RequestGuard, ALockSystem, ::testing::ValuesIn(kLockSystems), CaseName<LockSystem>);

TEST_F(RequestGuard, AQuitMessageEndsTheWaitAndStaysForTheHostsLoop) {
  sim::kernel::HoldByOutsider(UserLock());
  sim::msg::PostDelayed(2000, [] { PostQuitMessage(7); });
  const uint64_t start = sim::Now();
  EXPECT_EQ(Print(), 0);
  EXPECT_EQ(sim::Now() - start, 2000u);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_TRUE(UserSettings::Read() == user_);
}

TEST_F(RequestGuard, AFreeLockTakesNoneOfTheHostsMessages) {
  KilledWhilePrinting();
  HWND window = sim::user::CreateTopLevel(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10});
  PostMessageA(window, WM_USER + 2, 0, 0);
  sim::ClearCalls();
  EXPECT_EQ(KorvelGetPrinterName(g_buffer), 1);  // recovers under the free lock
  EXPECT_TRUE(UserSettings::Read() == user_);
  EXPECT_EQ(sim::CountCalls("PeekMessageA") + sim::CountCalls("MsgWaitForMultipleObjects"), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
}

}  // namespace
