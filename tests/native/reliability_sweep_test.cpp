// Fault sweep: every export of the library and a whole run of the snapshot
// program, first run normally to learn the platform calls it makes, then once
// per call with that call made to fail. Every failing run must end without a
// crash, with the result the failure calls for, with the user's page-setup
// values, default printer and printers' defaults as they were, and with
// everything it obtained given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/browser/browser_host_dialog.h"
#include "print_library/frame/app.h"
#include "print_library/frame/wait_cursor.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/settings/process_state.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/print_exports.h"
#include "print_library/request/journal.h"
#include "print_library/request/lock.h"
#include "print_library/exports/query_exports.h"
#include "snapshot/glimmo.h"
#include "tests/native/glimmo_fixture.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

// What differs between two states: "page setup" when the values of the key
// differ as a whole (several values, or the key's set of values), "value X"
// for a single value, "default printer", "device mode P".
std::set<std::string> Differences(const UserSettings& a, const UserSettings& b) {
  std::set<std::string> out;
  std::vector<std::string> values;
  for (const auto& v : a.page_setup) {
    auto it = b.page_setup.find(v.first);
    if (it == b.page_setup.end() || it->second != v.second) values.push_back(v.first);
  }
  if (a.page_setup.size() != b.page_setup.size() || values.size() > 1) {
    out.insert("page setup");
  } else if (values.size() == 1) {
    out.insert("value " + values[0]);
  }
  if (a.default_printer != b.default_printer) out.insert("default printer");
  for (const auto& d : a.device_modes)
    if (b.device_modes.at(d.first) != d.second) out.insert("device mode " + d.first);
  return out;
}

// The machine of a user with two printers, a browser of version 6 and every
// page-setup value of their own.
void ArrangeMachine(DWORD platform) {
  ResetProcessState();
  sim::ole::SetPlatform(platform);
  sim::sys::SetUserName("alice");
  InstallBrowser("6.0");
  InstallPrinter(Printer("Laser"), "winspool,LPT1:");
  InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
  sim::profile::Set("windows", "device", "Laser,Sim Driver,LPT1:");
  for (const char* name : {"header", "footer", "margin_left", "margin_right", "margin_top",
                           "margin_bottom", "orientation", "paper_size", "printer"})
    SetPageSetupValue(name, std::string("user ") + name);
  SetPageSetupValue("margin_left", "0.750000");
  SetPageSetupValue("orientation", "1");
  SetPageSetupValue("paper_size", "1");
  // On the 95/98 family each print leaves a job of the user's that the
  // spooler finishes after one and a half periods of the job watch.
  sim::browser::OnExec([](const sim::browser::ExecCall& c) {
    if (c.command != OLECMDID_PRINT) return;
    sim::spool::AddJob("Office", "alice", JOB_STATUS_SPOOLING);
    sim::msg::PostDelayed(kJobWatchPeriodMs * 3 / 2, [] { sim::spool::ClearJobs("Office"); });
  });
}

using fault_test::ForEachInjectedFailure;
using fault_test::InjectedCall;
using fault_test::VersionCheckFailures;

// What the simulated browser does on its own behalf (its preview and print
// windows disable and enable the host's dialog): not a call of ours.
bool IsTheBrowsersOwn(const sim::Call& call) {
  return call.name == "PostMessageA" && call.detail.find(" 0xa ") != std::string::npos;
}

// A CoInitialize that the page does without: the request's first, which
// asks the caller's apartment (refused, the request runs on a thread of the
// library's own instead), and any on that thread, which has COM from its
// OLE already.
bool ComThePageHasAnyway(const InjectedCall& call) {
  if (call.name != "CoInitialize") return false;
  int earlier = 0;
  for (size_t i = 0; i < call.index; ++i) {
    const std::string& name = (*call.normal)[i].name;
    if (name == "OleInitialize") return true;
    if (name == "CoInitialize") ++earlier;
  }
  return earlier == 0;
}

// The platform calls whose failure fails the page (dialog creation,
// navigation, the print or preview command, the request's own thread for a
// caller in the multithreaded apartment).
bool FailsThePage(const InjectedCall& call) {
  if (ComThePageHasAnyway(call)) return false;
  // Without its timer the job watch of the 95/98 family cannot wait for the
  // job: the page fails rather than wait for ever.
  // Without COM on the thread no control can be made.
  for (const char* n : {"SetTimer", "DialogBoxParamA", "sim:CreateControl", "CoCreateInstance", "CoInitialize",
                        "sim:AttachControl", "IWebBrowser2::Navigate", "IWebBrowser2::ExecWB", "CreateThread"})
    if (call.name == n) return true;
  return false;
}

enum class Kind { Request, ListRequest, PageSetup, Query, Glimmo };

struct Export {
  const char* name;
  Kind kind;
  DWORD platform;
  std::function<void()> arrange;  // beyond the machine
  std::function<int()> act;
};

char g_buffer[4096];

int Glimmo(const char* command_line) {
  glimmo_test::FreshProcess();
  return RunGlimmo(ProgramInstance, command_line);
}

void ArrangeGlimmo(bool confirm_dialog) {
  sim::gdi::SetScreen(800, 600, 32);
  sim::comdlg::AddPrinter("Laser", glimmo_test::A4At600());
  sim::comdlg::SetDefaultPrinter("Laser");
  sim::gdi::FillScreen(RECT{100, 100, 300, 250}, RGB(0, 0, 128));
  sim::user::SetForeground(sim::user::CreateTopLevel(RECT{100, 100, 300, 250},
                                                     RECT{104, 120, 296, 246}));
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", "1");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "0");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "EntireWindow", "1");
  if (confirm_dialog) sim::dialog::QueueScript([](HWND d) { sim::dialog::Press(d, IDOK); });
}

std::vector<Export> Exports() {
  auto nothing = [] {};
  auto confirm = [] {
    sim::pagesetup::Answer ok;
    ok.kind = sim::pagesetup::Answer::Ok;
    ok.margins = RECT{500, 500, 500, 500};
    ok.paper_size = POINT{8500, 11000};
    ok.orientation = DMORIENT_LANDSCAPE;
    sim::pagesetup::QueueAnswer(ok);
  };
  const DWORD nt = VER_PLATFORM_WIN32_NT, w9x = VER_PLATFORM_WIN32_WINDOWS;
  return {
      {"KorvelExecWBPrint quiet, NT", Kind::Request, nt, nothing,
       [] { return KorvelExecWBPrint("http://a/", 0, "75|75|50|50", "h", "f", "A4", 2, 2, "Office"); }},
      {"KorvelExecWBPrint quiet, 95/98", Kind::Request, w9x, nothing,
       [] { return KorvelExecWBPrint("http://a/", 0, "75|75|50|50", "h", "f", "A4", 2, 2, "Office"); }},
      {"KorvelExecWBPrint prompted", Kind::Request, nt, nothing,
       [] { return KorvelExecWBPrint("http://a/", 1, "", "h", "", "Legal", 1, 1, ""); }},
      {"KorvelExecWBPreview", Kind::Request, nt, nothing,
       [] { return KorvelExecWBPreview("http://a/", "10|10|10|10", "h", "f", "A4", 2, "Office"); }},
      // A caller in the multithreaded apartment: the request runs on a thread of the library's own.
      {"KorvelExecWBPrint quiet, multithreaded", Kind::Request, nt,
       [] { CoInitializeEx(nullptr, COINIT_MULTITHREADED); },
       [] { return KorvelExecWBPrint("http://a/", 0, "75|75|50|50", "h", "f", "A4", 2, 2, "Office"); }},
      {"KorvelExecWBPrintList", Kind::ListRequest, nt, nothing,
       [] { return KorvelExecWBPrintList("http://a/;http://b/", 0, "", "h", "f", "A4", 2, 1, "Office"); }},
      {"KorvelExecWBPreviewList", Kind::ListRequest, nt, nothing,
       [] { return KorvelExecWBPreviewList("http://a/ http://b/", "", "h", "f", "", 2, "Office"); }},
      {"KorvelExecWBPageSetup", Kind::PageSetup, nt, confirm,
       [] { return KorvelExecWBPageSetup("", "", 0, ""); }},
      {"KorvelExecWBPageSetup with values", Kind::PageSetup, nt, confirm,
       [] { return KorvelExecWBPageSetup("50|50|75|75", "A4", 2, "Office"); }},
      {"KorvelGetMargins", Kind::Query, nt, nothing, [] { return KorvelGetMargins(2, g_buffer); }},
      {"KorvelGetPaperSize", Kind::Query, nt, nothing, [] { return KorvelGetPaperSize(3, g_buffer); }},
      {"KorvelGetPaperName", Kind::Query, nt, nothing, [] { return KorvelGetPaperName(g_buffer); }},
      {"KorvelGetOrientation", Kind::Query, nt, nothing, [] { return KorvelGetOrientation(); }},
      {"KorvelGetCopies", Kind::Query, nt, nothing, [] { return KorvelGetCopies(); }},
      {"KorvelGetPrinterName", Kind::Query, nt, nothing, [] { return KorvelGetPrinterName(g_buffer); }},
      {"Glimmo direct", Kind::Glimmo, nt, [] { ArrangeGlimmo(false); },
       [] { return Glimmo("Glimmo.exe"); }},
      {"Glimmo with options dialog", Kind::Glimmo, nt, [] { ArrangeGlimmo(true); },
       [] { return Glimmo("Glimmo.exe /opzioni"); }},
  };
}

struct Outcome {
  int result = 0;
  std::vector<sim::Call> calls;
  UserSettings after;
  std::string buffer;
};

Outcome RunOnce(const Export& e, int fail_nth) {
  sim::Reset();
  ArrangeMachine(e.platform);
  e.arrange();
  std::memset(g_buffer, '#', sizeof g_buffer);
  g_buffer[sizeof g_buffer - 1] = 0;
  sim::ClearCalls();
  if (fail_nth > 0) sim::FailNthCall(fail_nth);
  Outcome o;
  o.result = e.act();
  o.calls = sim::Calls();
  o.after = UserSettings::Read();
  o.buffer = g_buffer;
  return o;
}

// The user's settings on the machine the export runs on.
UserSettings UsersOwn(const Export& e) {
  sim::Reset();
  ArrangeMachine(e.platform);
  e.arrange();
  return UserSettings::Read();
}

// Everything a run obtained has been given back, and nothing of a request is
// left running.
void ExpectNothingHeld() {
  EXPECT_EQ(sim::Leaks(), "");
  EXPECT_EQ(sim::browser::LiveObjects(), 0);
  EXPECT_EQ(sim::ole::LiveStrings(), 0);
  EXPECT_EQ(sim::msg::ActiveTimers(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_EQ(sim::CountCalls("sim:ModalLoopStalled"), 0) << "on Windows the request would wait for ever";
  EXPECT_FALSE(RequestRunning());
}

// A failing call of a snapshot run that leaves it without a page: once the
// capture has begun (the window in front asked for), a step of the capture,
// of the bitmap's conversion (the second screen DC, the bits rather than the
// header) or the print job's start.
bool StopsThePage(const InjectedCall& call) {
  const std::vector<sim::Call>& calls = *call.normal;
  size_t capture = calls.size(), occurrence = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "GetForegroundWindow" && capture == calls.size()) capture = i;
    if (i <= call.index && calls[i].name == call.name) ++occurrence;
  }
  if (call.name == "StartDocA") return true;
  if (call.index < capture) return false;
  for (const char* step : {"GetWindowRect", "GetWindowDC", "CreateCompatibleDC", "CreateCompatibleBitmap",
                           "GetObjectA", "GlobalAlloc", "GlobalReAlloc", "GlobalLock"})
    if (call.name == step) return true;
  if (call.name == "GetDIBits") return call.detail.find(" bits ") != std::string::npos;
  return call.name == "GetDC" && occurrence == 2;
}

// A call that makes a request's journal before its first change (or finds
// the journal at its start, today's or an earlier build's): failing it, the
// request changes nothing and gives 0.
bool MakesTheJournal(const InjectedCall& call) {
  const std::string& d = call.detail;
  const bool journal_key =
      d.rfind(std::string(kJournalKey) + " ", 0) == 0 || d.rfind(std::string(kEarlierJournalKey) + " ", 0) == 0;
  if (call.name == "RegOpenKeyExA") return journal_key;
  // A lasting key that cannot be made is made volatile instead.
  if (call.name == "RegCreateKeyExA")
    return journal_key && d.find("options=" + std::to_string(REG_OPTION_VOLATILE)) != std::string::npos;
  if (call.name == "RegFlushKey") return true;
  if (call.name != "RegSetValueExA") return false;
  for (const char* value : {"Running request ", "PageSetup ", "DefaultPrinter ", "PrinterDefaults ", "UserDefaults "})
    if (d.rfind(value, 0) == 0) return true;
  return false;
}

// The calls that fetch a printer's device mode.
bool FetchesTheDeviceMode(const std::string& name) {
  return IsCallOf(name, "OpenPrinter") || IsCallOf(name, "DocumentProperties") || name == "GlobalAlloc";
}

fault_test::InjectionOptions SweepOptions() {
  fault_test::InjectionOptions options;
  options.skip = IsTheBrowsersOwn;
  return options;
}

fault_test::InjectionOptions KillOptions() {
  fault_test::InjectionOptions options;
  options.from_then_on = true;
  return options;
}

TEST(FaultSweep, EveryCallOfEveryExportFailingOnceLosesNothingAndLeaksNothing) {
  int total_runs = 0;
  for (const Export& e : Exports()) {
    SCOPED_TRACE(e.name);
    const UserSettings before = UsersOwn(e);
    const Outcome normal = RunOnce(e, 0);
    ASSERT_FALSE(normal.calls.empty());
    ExpectNothingHeld();
    if (e.kind != Kind::PageSetup && e.kind != Kind::Query && e.kind != Kind::Glimmo) {
      EXPECT_EQ(normal.result, 1);
    }
    EXPECT_TRUE(normal.after == before) << normal.after.Describe();
    const std::set<size_t> version_check = VersionCheckFailures(normal.calls);
    if (e.kind != Kind::Glimmo && e.kind != Kind::Query) {
      EXPECT_FALSE(version_check.empty());
    }
    // The restore starts once the last dialog run has ended (for a list,
    // after the wait): its first call opens the page-setup key.
    size_t restore_start = normal.calls.size();
    if (e.kind == Kind::Request || e.kind == Kind::ListRequest) {
      size_t last_run = 0;
      for (size_t i = 0; i < normal.calls.size(); ++i)
        if (normal.calls[i].name == "EndDialog" || normal.calls[i].name == "Sleep") last_run = i;
      for (size_t i = last_run; i < normal.calls.size(); ++i)
        if (normal.calls[i].name == "RegOpenKeyExA") {
          restore_start = i;
          break;
        }
      EXPECT_LT(restore_start, normal.calls.size());
    }
    size_t first_check_end = 0;
    for (size_t i = 0; i < normal.calls.size(); ++i) {
      if (version_check.count(i) && normal.calls[i].name == "RegQueryValueExA") {
        first_check_end = i;
        break;
      }
    }
    // A query has its answer once the printer's device mode is in hand (the
    // second call of DocumentProperties fills it); a query without one has
    // it at its end.
    size_t answer_at = normal.calls.size();
    for (size_t i = 0, seen = 0; i < normal.calls.size(); ++i)
      if (IsCallOf(normal.calls[i].name, "DocumentProperties") && ++seen == 2) {
        answer_at = i;
        break;
      }
    int swept = 0;
    int losing = 0;
    int put_back_next = 0;
    Outcome o;
    ForEachInjectedFailure(
        [&] {
          ArrangeMachine(e.platform);
          e.arrange();
          std::memset(g_buffer, '#', sizeof g_buffer);
          g_buffer[sizeof g_buffer - 1] = 0;
        },
        [&] {
          o.result = e.act();
          o.calls = sim::Calls();
          o.after = UserSettings::Read();
          o.buffer = g_buffer;
        },
        [&](const InjectedCall& call) {
          const size_t i = call.index;
          const std::string& name = call.name;
          ++swept;
          ExpectNothingHeld();
          if (i < restore_start) {
            EXPECT_TRUE(o.after == before) << "left: " << o.after.Describe()
                                           << "\nwas:  " << before.Describe();
          } else {
            // The restore has one go at each setting: a failing step loses the
            // setting it was putting back, and only that one.
            const std::set<std::string> lost = Differences(before, o.after);
            if (!lost.empty()) ++losing;
            EXPECT_LE(lost.size(), 1u) << "left: " << o.after.Describe();
            if (!lost.empty() && (name == "RegSetValueExA" || name == "RegQueryValueExA")) {
              EXPECT_EQ(*lost.begin(), "value " + call.detail.substr(0, call.detail.find(' ')));
            }
          }
          // Only the export's own check decides its result, and for a
          // request the journal it cannot do without.
          const bool in_check = version_check.count(i) != 0 &&
                                (e.kind != Kind::Query || i <= first_check_end);
          const bool no_journal = i < restore_start && MakesTheJournal(call);
          switch (e.kind) {
            case Kind::Request:
              // A failed check touches nothing; a failed page gives 0; any other
              // step that fails leaves its target alone and the request goes on.
              EXPECT_EQ(o.result, in_check || no_journal || FailsThePage(call) ? 0 : normal.result);
              break;
            case Kind::ListRequest:
              EXPECT_EQ(o.result, in_check || no_journal ? 0 : 1);
              break;
            case Kind::PageSetup:
              EXPECT_EQ(o.result, in_check || IsCallOf(name, "PageSetupDlg") ? 0 : normal.result);
              break;
            case Kind::Query: {
              // A query fails (0, the caller's buffer left alone) exactly when
              // the failing call keeps it from its answer: a version check on
              // the way (its own, or the printer name's that the device mode
              // needs), reading which printer is the default, or fetching the
              // device mode. The printer-name query, unable to read the
              // default, answers with an empty name.
              const bool before_answer = i <= answer_at;
              const bool fails =
                  before_answer &&
                  (version_check.count(i) != 0 || FetchesTheDeviceMode(name) ||
                   (IsCallOf(name, "GetProfileString") && std::string(e.name) != "KorvelGetPrinterName"));
              EXPECT_EQ(o.result, fails ? 0 : normal.result);
              if (fails) {
                EXPECT_EQ(o.buffer, std::string(sizeof g_buffer - 1, '#'));
              }
              break;
            }
            case Kind::Glimmo: {
              // The program always ends with 0. Without a printer (the print
              // dialog or the options dialog failing) it says so; the page is
              // printed unless a step of the capture, the conversion or the
              // print job fails.
              EXPECT_EQ(o.result, 0);
              const bool no_printer = name == "PrintDlgA" || name == "DialogBoxParamA";
              ASSERT_EQ(sim::user::MessageBoxes().size(), no_printer ? 1u : 0u);
              if (no_printer) {
                EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Nessuna stampante selezionata!");
              }
              EXPECT_EQ(sim::gdi::Documents().size(), no_printer || StopsThePage(call) ? 0u : 1u);
              break;
            }
          }
          if (in_check && e.kind != Kind::Glimmo) {
            EXPECT_EQ(sim::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(sim::CountCalls("RegSetValueExA"), 0);
            EXPECT_EQ(CallsOfEitherForm("WriteProfileString"), 0);
            EXPECT_EQ(sim::CountCalls("CoCreateInstance"), 0);
          }
          if (e.kind != Kind::Glimmo) {
            // Whatever the failing run could not put back, the next call of any
            // export does, and the journal goes with it.
            const bool lost_some = !(o.after == before);
            KorvelGetMargins(2, g_buffer);
            const UserSettings next = UserSettings::Read();
            EXPECT_TRUE(next == before) << "after the next call: " << next.Describe()
                                        << "\nwas:  " << before.Describe();
            if (lost_some && next == before) ++put_back_next;
            EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
            ExpectNothingHeld();
          }
        },
        SweepOptions());
    total_runs += swept + 1;
    // Each request's sweep reaches failures that leave a setting changed, so
    // that the next call's putting back is shown on them (each run checks it).
    if (e.kind == Kind::Request || e.kind == Kind::ListRequest) {
      EXPECT_GT(losing, 0);
    }
    std::printf("[ sweep    ] %-36s %4zu calls, %4d failing runs, %3d losing a setting, %3d put back by "
                "the next export call\n",
                e.name, normal.calls.size(), swept, losing, put_back_next);
  }
  std::printf("[ sweep    ] %d runs in all\n", total_runs);
}

// A process killed at each platform call of a normal run of a request: from
// that call on every call of the dying process fails without effect, as
// nothing of a dead process reaches the machine; then its process state goes
// (its handles, windows and queue, the library's globals) while the registry,
// the profile and the spooler stay. A new process's first export call, a
// query or the same request, leaves everything as it was and no journal.
TEST(FaultSweep, AKillAtEachCallOfARequestIsPutBackByTheNextProcesssFirstCall) {
  int total_kills = 0;
  for (const Export& e : Exports()) {
    if (e.kind != Kind::Request && e.kind != Kind::ListRequest) continue;
    SCOPED_TRACE(e.name);
    const UserSettings before = UsersOwn(e);
    int kills = 0;
    int changed_at_kill = 0;
    int put_back = 0;
    ForEachInjectedFailure(
        [&] {
          ArrangeMachine(e.platform);
          e.arrange();
        },
        [&] { e.act(); },
        [&](const InjectedCall& call) {
          ++kills;
          sim::ClearFailures();
          if (!(UserSettings::Read() == before)) ++changed_at_kill;
          sim::proc::Kill();
          ResetProcessState();
          sim::ClearCalls();  // what the dying process could not do is not the new one's
          // The new process: half the time a query, half the time the request again.
          const int result = call.index % 2 == 0 ? KorvelGetPrinterName(g_buffer) : e.act();
          EXPECT_EQ(result, 1);
          const UserSettings after = UserSettings::Read();
          EXPECT_TRUE(after == before) << "left: " << after.Describe() << "\nwas:  " << before.Describe();
          EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
          if (after == before && !sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey)) ++put_back;
          ExpectNothingHeld();
        },
        KillOptions());
    // Kills that leave settings changed are among them (each run checks what follows).
    EXPECT_GT(changed_at_kill, 0);
    total_kills += kills;
    std::printf("[ kill     ] %-36s %4d kills, %3d leaving settings changed, %4d with everything "
                "back after the next process's first call\n",
                e.name, kills, changed_at_kill, put_back);
  }
  std::printf("[ kill     ] %d kills in all\n", total_kills);
}

TEST(FaultSweep, TheExportsWithoutPlatformCallsHaveNothingToSweep) {
  // KorvelDummy and the answers of the three COM entry points reach no
  // platform function, so no failure can be injected into them.
  sim::Reset();
  ArrangeMachine(VER_PLATFORM_WIN32_NT);
  sim::ClearCalls();
  EXPECT_EQ(KorvelDummy(), 0);
  void* object = &object;
  EXPECT_EQ(ClassObjectAnswer(&object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CanUnloadAnswer(), S_OK);
  EXPECT_TRUE(sim::Calls().empty());
  ExpectNothingHeld();
}

// ---- faults the sweep found, one by one ----

class JobWatchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ArrangeMachine(VER_PLATFORM_WIN32_WINDOWS);
  }
  void TearDown() override { ExpectNothingHeld(); }
  static int Run(RequestMode mode, int copies) {
    BrowserHostDialog dialog;
    dialog.SetJobPrinter("Office");
    dialog.SetRequestMode(mode);
    dialog.SetUrl("http://host/");
    dialog.SetCopies(copies);
    return static_cast<int>(dialog.DoModal());
  }
};

class WatchWithoutTimer : public JobWatchFaults, public ::testing::WithParamInterface<RequestMode> {};

TEST_P(WatchWithoutTimer, EndsTheRunInsteadOfWaitingForEver) {
  sim::FailCall("SetTimer");
  EXPECT_EQ(Run(GetParam(), 2), IDCANCEL);
  EXPECT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_FALSE(sim::msg::IsWaitCursor(GetCursor()));
}

INSTANTIATE_TEST_SUITE_P(JobWatchFaults, WatchWithoutTimer, ::testing::Values(PrintQuiet, PrintPrompt),
                         [](const ::testing::TestParamInfo<RequestMode>& i) {
                           return std::string(i.param == PrintQuiet ? "Quiet" : "Prompted");
                         });

TEST_F(JobWatchFaults, AFamilyQueryFailingAtATickStillStopsTheWatch) {
  // The normal run, to find the family query made at the first tick.
  EXPECT_EQ(Run(PrintPrompt, 1), IDOK);
  int nth = 0;
  bool ticked = false;
  for (const sim::Call& c : sim::Calls()) {
    if (c.name == "EnumJobsA") ticked = true;
    if (c.name == "GetVersionExA") {
      ++nth;
      if (ticked) break;
    }
  }
  ASSERT_TRUE(ticked);
  sim::Reset();
  SetUp();
  sim::FailCall("GetVersionExA", nth);
  EXPECT_EQ(Run(PrintPrompt, 1), IDOK);
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_FALSE(sim::msg::IsWaitCursor(GetCursor()));
  EXPECT_EQ(sim::CallDetails("KillTimer").size(), 1u);
}

TEST(SnapshotFaults, ABitmapLeftSelectedByAFailedRestoringSelectionIsStillDeleted) {
  sim::Reset();
  ArrangeMachine(VER_PLATFORM_WIN32_NT);
  ArrangeGlimmo(false);
  // The capture's second selection puts the memory DC's own bitmap back.
  sim::FailCall("SelectObject", 2);
  EXPECT_EQ(Glimmo("Glimmo.exe"), 0);
  EXPECT_EQ(sim::Leaks(), "");
}

}  // namespace
