// The browser host dialog against the simulated browser control: its whole
// state table on the NT and the 95/98 families.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/browser/browser_host_dialog.h"
#include "print_library/frame/wait_cursor.h"
#include "print_library/settings/process_state.h"

namespace {

using sim::browser::ExecCall;

// The part of a recorded call that the tests compare. ExecCall also holds the time of the call,
// which would tie every comparison to the simulated clock, so it is left out here and read
// directly where the gaps between copies matter.
struct Command {
  int command;
  int option;
  VARTYPE in_type;
  int in_value;
};

// Keeps the order of issue and includes calls that failed, so comparing with an expected list
// checks the number and the order of the commands as well as their values.
std::vector<Command> Commands() {
  std::vector<Command> out;
  for (const ExecCall& c : sim::browser::Execs())
    out.push_back({c.command, c.option, c.in_type, c.in_value});
  return out;
}

// Found through the type's own namespace when whole vectors of commands are compared, so it has to
// stay beside Command.
bool operator==(const Command& a, const Command& b) {
  return a.command == b.command && a.option == b.option && a.in_type == b.in_type &&
         a.in_value == b.in_value;
}

const Command kPreview{OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, VT_EMPTY, 0};
const Command kQuiet{OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, VT_EMPTY, 0};
// The quiet print with a short of value 2 as its input. On NT every quiet copy has this form; on
// the 95/98 family the first copy is kQuiet and only the later ones, issued from the queue watch,
// look like this.
const Command kQuietWaiting{OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, VT_I2, 2};
const Command kPrompted{OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, VT_EMPTY, 0};

// The framework's own ways out of a running dialog: Enter, Escape, the close box.
struct EndingMessage {
  const char* what;
  UINT message;
  WPARAM command;
  INT_PTR end;
};
std::ostream& operator<<(std::ostream& out, const EndingMessage& c) { return out << c.what; }
const EndingMessage kEndingMessages[] = {{"Enter", WM_COMMAND, IDOK, IDOK},
                                         {"Escape", WM_COMMAND, IDCANCEL, IDCANCEL},
                                         {"CloseBox", WM_CLOSE, 0, IDCANCEL}};
// The test framework takes only letters, digits and underscores in these names, which is why the
// table writes CloseBox as one word.
std::string EndingName(const ::testing::TestParamInfo<EndingMessage>& i) { return i.param.what; }

// The printer whose queue the job watch looks at.
std::string g_job_printer;

// `n` periods of the job watch, in milliseconds.
uint64_t Periods(double n) { return static_cast<uint64_t>(n * kJobWatchPeriodMs); }

// The dialog is destroyed before the caller sees the result, so tests using this judge a run by
// its return value and the simulation's records. Tests that look at the object, or need its window
// during the run, build their own dialog.
INT_PTR RunDialog(RequestMode mode, int32_t copies, const std::string& url = "http://host/page.html") {
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(mode);
  dialog.SetUrl(url);
  dialog.SetCopies(copies);
  return dialog.DoModal();
}

class BrowserHostTest : public ::testing::Test {
 protected:
  // The wait cursor count belongs to the process and not to a dialog. It is brought down to zero
  // here so that tests expecting exactly 0 or 1 do not depend on what ran before.
  void SetUp() override {
    ResetProcessState();
    while (WaitCursorCount() > 0) EndWaitCursor();
  }
  // Runs after the test body's locals are destroyed, so a dialog's last control reference and its
  // COM initialisation must have been given back by then. A run that ended only because the
  // message loop had nothing left to wait for fails here as well.
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_EQ(sim::browser::LiveObjects(), 0);
    EXPECT_EQ(sim::ole::LiveStrings(), 0);
    EXPECT_EQ(sim::ole::ComDepth(), 0);
    EXPECT_EQ(sim::CountCalls("sim:ModalLoopStalled"), 0);
  }
};

// ---- NT family ----

class QuietPrintOnNt : public BrowserHostTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(QuietPrintOnNt, IssuesOneWaitingPrintPerCopy) {
  const int32_t copies = GetParam();
  EXPECT_EQ(RunDialog(PrintQuiet, copies), IDOK);
  std::vector<Command> expected(copies > 0 ? copies : 0, kQuietWaiting);
  EXPECT_EQ(Commands(), expected);
  // Each print waits for its job: the run ends at once, with no watch.
  EXPECT_EQ(sim::Now(), 0u);
  EXPECT_EQ(WaitCursorCount(), 0);
}

// Picked by position, so the names must stay in the order of the values 0, 1, 3, -2 below. The
// numbers themselves would not do, as a minus sign is not allowed in a test name.
std::string CopiesName(const ::testing::TestParamInfo<int32_t>& i) {
  const char* const names[] = {"NoCopies", "OneCopy", "ThreeCopies", "MinusTwoCopies"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(BrowserHostTest, QuietPrintOnNt, ::testing::Values(0, 1, 3, -2), CopiesName);

// The queued results are used up one per command: the first copy succeeds, the second fails and
// the third is never issued. Two commands are expected because the failed one is recorded too.
TEST_F(BrowserHostTest, FailingSecondCopyOnNtEndsWithCancelAfterOnePrint) {
  sim::browser::QueueExecResult(S_OK);
  sim::browser::QueueExecResult(E_FAIL);
  EXPECT_EQ(RunDialog(PrintQuiet, 3), IDCANCEL);
  EXPECT_EQ(Commands(), (std::vector<Command>{kQuietWaiting, kQuietWaiting}));
}

struct BrowsersReport {
  const char* what;
  HRESULT report;
  INT_PTR end;
};
std::ostream& operator<<(std::ostream& out, const BrowsersReport& c) { return out << c.what; }

class PromptedPrintOnNt : public BrowserHostTest, public ::testing::WithParamInterface<BrowsersReport> {};

TEST_P(PromptedPrintOnNt, EndsByTheBrowsersReport) {
  sim::browser::QueueExecResult(GetParam().report);
  EXPECT_EQ(RunDialog(PrintPrompt, 4), GetParam().end);
  // The prompted print is issued once, whatever the copies.
  EXPECT_EQ(Commands(), std::vector<Command>{kPrompted});
}

// S_FALSE is a success code to the SUCCEEDED macro but must end with IDCANCEL. This case therefore
// tells a check for exactly S_OK from a check for mere success.
INSTANTIATE_TEST_SUITE_P(
    BrowserHostTest, PromptedPrintOnNt,
    ::testing::Values(BrowsersReport{"Ok", S_OK, IDOK}, BrowsersReport{"Cancelled", S_FALSE, IDCANCEL},
                      BrowsersReport{"Failed", E_FAIL, IDCANCEL},
                      BrowsersReport{"Aborted", static_cast<HRESULT>(0x80004004u), IDCANCEL}),
    [](const ::testing::TestParamInfo<BrowsersReport>& i) { return std::string(i.param.what); });

// A host thread in the multithreaded apartment (a .NET thread without
// [STAThread]): the dialog's own initialisation is refused, so it leaves the
// host's apartment alone; the control, which needs a single-threaded
// apartment (on Windows its activation would hang the thread), is not made,
// and the run fails as a window that cannot be created does.
TEST_F(BrowserHostTest, AHostInTheMultithreadedApartmentKeepsItsApartment) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(RunDialog(PrintQuiet, 1), -1);
  EXPECT_EQ(sim::CountCalls("CoCreateInstance"), 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(sim::Leaks(), "") << "no uninitialisation without its initialisation";
  // The one level left is the test's own initialisation; the dialog's refused one must not have
  // been counted.
  EXPECT_EQ(sim::ole::ComDepth(), 1);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still multithreaded";
  // Both of the test's initialisations succeeded, the second with S_FALSE, and each success needs
  // its own uninitialisation. With only one, the depth check in TearDown would fail.
  CoUninitialize();
  CoUninitialize();
}

// The three frames report completion before the top-level document does. The print must stand once
// and last in the log; a dialog that reacted to any completed document would print after the first
// frame.
TEST_F(BrowserHostTest, OnlyTheTopLevelDocumentStartsTheCommandOnce) {
  sim::browser::SetFrames(3);
  EXPECT_EQ(RunDialog(PrintQuiet, 1, "file:///c:/report.html"), IDOK);
  std::vector<std::string> expected = {"frame file:///c:/report.html",
                                       "frame file:///c:/report.html",
                                       "frame file:///c:/report.html",
                                       "top file:///c:/report.html", "exec 6/2/2"};
  EXPECT_EQ(sim::browser::Log(), expected);
}

TEST_F(BrowserHostTest, UnknownModeLoadsThePageAndIssuesNothing) {
  sim::browser::SetFrames(1);
  BrowserHostDialog dialog;  // mode left unset (-1)
  dialog.SetUrl("http://host/");
  EXPECT_EQ(dialog.mode(), -1);
  EXPECT_EQ(dialog.DoModal(), -1);  // nothing ends the run: the loop would wait for ever
  EXPECT_TRUE(sim::browser::Execs().empty());
  EXPECT_EQ(sim::CountCalls("sim:ModalLoopStalled"), 1);
  // TearDown fails on any recorded stall. This one was expected and has just been counted, so the
  // record is emptied.
  sim::ClearCalls();
}

// ---- preview ----

// Either family of the platform.
class PreviewClosedByTheUser : public BrowserHostTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(PreviewClosedByTheUser, EndsWithOk) {
  sim::ole::SetPlatform(GetParam());
  BrowserHostDialog dialog;
  dialog.SetRequestMode(Preview);
  dialog.SetUrl("http://host/");
  HWND capture_during = reinterpret_cast<HWND>(1);
  sim::browser::OnExec([&](const ExecCall&) { capture_during = GetCapture(); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.preview_open());
  EXPECT_EQ(Commands(), std::vector<Command>{kPreview});
  EXPECT_EQ(sim::browser::Log().back(), "preview-closed");
  // The preview never runs the job watch: the mouse stays free, no
  // hourglass is left, and the run waits for no tick.
  EXPECT_EQ(capture_during, nullptr);
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_EQ(sim::Now(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BrowserHostTest, PreviewClosedByTheUser,
                         ::testing::Values(VER_PLATFORM_WIN32_NT, VER_PLATFORM_WIN32_WINDOWS),
                         [](const ::testing::TestParamInfo<DWORD>& i) {
                           return std::string(i.param == VER_PLATFORM_WIN32_NT ? "Nt" : "Windows9x");
                         });

TEST_F(BrowserHostTest, FailingPreviewEndsWithCancelButStaysMarkedOpen) {
  sim::browser::QueueExecResult(E_FAIL);
  BrowserHostDialog dialog;
  dialog.SetRequestMode(Preview);
  dialog.SetUrl("http://host/");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(dialog.preview_open());
}

class EndingAnOpenPreview : public BrowserHostTest,
                            public ::testing::WithParamInterface<EndingMessage> {};

TEST_P(EndingAnOpenPreview, GoesTheFrameworksWay) {
  const EndingMessage& c = GetParam();
  // The preview never closes by itself here, so only the posted message can end the run. It is
  // posted from the command hook because the dialog's window exists by then.
  sim::browser::SetPreviewCloses(false);
  BrowserHostDialog dialog;
  dialog.SetRequestMode(Preview);
  dialog.SetUrl("http://host/");
  sim::browser::OnExec([&](const ExecCall&) {
    PostMessageA(dialog.Window(), c.message, c.command, 0);
  });
  EXPECT_EQ(dialog.DoModal(), c.end);
}

INSTANTIATE_TEST_SUITE_P(BrowserHostTest, EndingAnOpenPreview, ::testing::ValuesIn(kEndingMessages),
                         EndingName);

// ---- creation and navigation ----

struct CreationFailure {
  const char* what;
  // A plain function pointer, so the cases can only be lambdas without captures. It is called
  // before the dialog is built, which puts the failure in place for the whole run.
  void (*arrange)();
};
std::ostream& operator<<(std::ostream& out, const CreationFailure& c) { return out << c.what; }

class FailedCreation : public BrowserHostTest,
                         public ::testing::WithParamInterface<CreationFailure> {};

// Each case breaks a different step, from the dialog's window to the browser's interface, and the
// caller must see the same outcome for all of them.
TEST_P(FailedCreation, MakesTheRunGiveMinusOne) {
  GetParam().arrange();
  BrowserHostDialog dialog;
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.browser(), nullptr);
  EXPECT_TRUE(sim::browser::Navigations().empty());
  // Checked while the dialog object still exists: a window created before the failing step must be
  // destroyed by the run itself and not left for the destructor.
  EXPECT_EQ(sim::Outstanding(sim::Res::Window), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BrowserHostTest, FailedCreation,
    ::testing::Values(
        CreationFailure{"DialogWindow", [] { sim::FailCall("DialogBoxParamA"); }},
        CreationFailure{"ControlSite", [] { sim::FailCall("sim:CreateControl"); }},
        CreationFailure{"ControlClass", [] { sim::browser::FailCreation(CLASS_E_CLASSNOTAVAILABLE); }},
        CreationFailure{"Containment", [] { sim::FailCall("sim:AttachControl"); }},
        CreationFailure{"BrowserInterface", [] { sim::browser::WithoutBrowserInterface(); }}),
    [](const ::testing::TestParamInfo<CreationFailure>& i) { return std::string(i.param.what); });

// The two frames would show up in the log if any page had loaded, so the empty log proves that the
// run ended at the refusal.
TEST_F(BrowserHostTest, RefusedNavigationEndsWithCancelBeforeAnyPageLoads) {
  sim::browser::RefuseAddress("http://refused/");
  sim::browser::SetFrames(2);
  EXPECT_EQ(RunDialog(PrintQuiet, 1, "http://refused/"), IDCANCEL);
  EXPECT_EQ(sim::browser::Navigations(), std::vector<std::string>{"http://refused/"});
  EXPECT_TRUE(sim::browser::Log().empty());
  EXPECT_TRUE(sim::browser::Execs().empty());
}

TEST_F(BrowserHostTest, NavigateGetsTheAddressAndOneEmptyStringVariantForEachOption) {
  // The address reaches the browser whole, in any script.
  const std::string url = "file:///c:/r\xC3\xA9sum\xC3\xA9/\xCE\xB1\xE6\x8A\xA5.html";
  EXPECT_EQ(RunDialog(PrintQuiet, 1, url), IDOK);
  EXPECT_EQ(sim::browser::NavigationsW(), std::vector<std::u16string>{u"file:///c:/r\u00E9sum\u00E9/\u03B1\u62A5.html"});
  std::string empty_string_variant = std::to_string(VT_BSTR) + ":no-string";
  EXPECT_EQ(sim::browser::NavigateArgs(), std::vector<std::string>(4, empty_string_variant));
}

TEST_F(BrowserHostTest, TheDialogSitsOffTheScreenWithTheControlFillingIt) {
  BrowserHostDialog dialog;
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  HWND dialog_window = nullptr;
  HWND control_window = nullptr;
  HWND control_parent = nullptr;
  LONG control_style = 0, control_id = 0;
  RECT control_placed = {-1, -1, -1, -1};
  sim::browser::OnExec([&](const ExecCall&) {
    dialog_window = dialog.Window();
    control_window = GetCapture();  // none on NT
    control_parent = GetParent(dialog.ControlWindow());
    control_style = GetWindowLongA(dialog.ControlWindow(), GWL_STYLE);
    control_id = GetWindowLongA(dialog.ControlWindow(), GWL_ID);
    control_placed = sim::msg::Placement(dialog.ControlWindow());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_NE(dialog_window, nullptr);
  EXPECT_EQ(control_window, nullptr);
  RECT placed = sim::msg::Placement(dialog_window);
  EXPECT_EQ(placed.left, -200);
  EXPECT_EQ(placed.top, -200);
  EXPECT_EQ(placed.right, 100);
  EXPECT_EQ(placed.bottom, 100);
  // The browser control (the only class the simulation makes) sits in a
  // visible child of the dialog, child 999.
  EXPECT_EQ(control_parent, dialog_window);
  EXPECT_EQ(control_style, static_cast<LONG>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(control_id, 999);
  // The control is resized to the dialog's new client size and repainted
  // (the simulation paints nothing: the call is the repaint).
  EXPECT_EQ((std::vector<LONG>{control_placed.left, control_placed.top, control_placed.right,
                               control_placed.bottom}),
            (std::vector<LONG>{0, 0, 100, 100}));
  EXPECT_EQ(sim::CountCalls("UpdateWindow"), 1);
}

TEST_F(BrowserHostTest, OwnerIsTheActiveWindowsLastPopupAndStaysDisabledMeanwhile) {
  RECT r{0, 0, 400, 300};
  HWND main = sim::user::CreateTopLevel(r, r);
  HWND popup = sim::user::CreateTopLevel(r, r, main);
  sim::user::SetActive(main);
  sim::user::SetLastActivePopup(main, popup);
  // Both variables start with the value that would fail the test, so a hook that never ran cannot
  // pass for a disabled owner.
  bool popup_enabled_during = true;
  HWND parent_during = nullptr;
  BrowserHostDialog dialog;
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  sim::browser::OnExec([&](const ExecCall&) {
    popup_enabled_during = IsWindowEnabled(popup) != 0;
    parent_during = GetParent(dialog.Window());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(popup_enabled_during);
  EXPECT_EQ(parent_during, popup);
  EXPECT_TRUE(IsWindowEnabled(popup));
  EXPECT_TRUE(IsWindowEnabled(main));
}

// The thread has no active window; the foreground window is another's.
TEST_F(BrowserHostTest, WithoutAnActiveWindowTheDialogHasNoOwner) {
  RECT r{0, 0, 400, 300};
  HWND foreground = sim::user::CreateTopLevel(r, r);
  sim::user::SetForeground(foreground);
  BrowserHostDialog dialog;
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  HWND parent_during = reinterpret_cast<HWND>(1);
  bool foreground_enabled_during = false;
  sim::browser::OnExec([&](const ExecCall&) {
    parent_during = GetParent(dialog.Window());
    foreground_enabled_during = IsWindowEnabled(foreground) != 0;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(parent_during, nullptr);
  EXPECT_TRUE(foreground_enabled_during) << "nothing is disabled";
  EXPECT_TRUE(IsWindowEnabled(foreground));
}

TEST_F(BrowserHostTest, OneObjectRunsSeveralPagesAndComBracketsItsLife) {
  {
    BrowserHostDialog dialog;
    EXPECT_EQ(sim::ole::ComDepth(), 1);
    dialog.SetRequestMode(PrintQuiet);
    std::vector<IWebBrowser2*> controls;
    for (const char* page : {"http://a/", "http://b/", "http://c/"}) {
      dialog.SetUrl(page);
      dialog.SetCopies(1);
      EXPECT_EQ(dialog.DoModal(), IDOK) << page;
      // Between runs only the dialog's own reference keeps a control alive,
      // and the thread's apartment is the one the object began.
      EXPECT_EQ(sim::browser::LiveObjects(), 1) << page;
      EXPECT_EQ(sim::ole::ComDepth(), 1) << page;
      controls.push_back(dialog.browser());
    }
    // Each page in a control of its own.
    EXPECT_NE(controls[0], controls[1]);
    EXPECT_NE(controls[1], controls[2]);
  }
  EXPECT_EQ(sim::browser::Navigations(),
            (std::vector<std::string>{"http://a/", "http://b/", "http://c/"}));
  // The object's end ends the apartment it began.
  EXPECT_EQ(sim::ole::ComDepth(), 0);
}

// ---- Windows 95/98 family: print, then watch the queue ----

class JobWatchTest : public BrowserHostTest {
 protected:
  void SetUp() override {
    BrowserHostTest::SetUp();
    sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
    sim::spool::PrinterSpec wanted;
    wanted.name = "Laser";
    sim::spool::AddPrinter(wanted);
    sim::sys::SetUserName("alice");
    g_job_printer = "Laser";
  }
  // Every print spools a job of the user that leaves the queue `ms` later.
  void PrintsSpoolFor(uint64_t ms) {
    sim::browser::OnExec([ms](const ExecCall& c) {
      if (c.command != OLECMDID_PRINT) return;
      sim::spool::AddJob("Laser", "alice", JOB_STATUS_SPOOLING);
      sim::msg::PostDelayed(ms, [] { sim::spool::ClearJobs("Laser"); });
    });
  }
  void ExpectWatchStopped() {
    EXPECT_EQ(WaitCursorCount(), 0);
    EXPECT_FALSE(sim::msg::IsWaitCursor(GetCursor()));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(sim::msg::ActiveTimers(), 0);
    // A window's timers go with it, so only the calls show the watch's own
    // stop: the timer it set ("<window> <id> <period>") killed, once.
    const std::vector<std::string> set = sim::CallDetails("SetTimer");
    const std::vector<std::string> killed = sim::CallDetails("KillTimer");
    ASSERT_EQ(set.size(), 1u);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0], set[0].substr(0, set[0].rfind(' ')));
  }
};

TEST_F(JobWatchTest, QuietPrintPrintsOnceThenEachFurtherCopyWhenTheQueueIsEmpty) {
  PrintsSpoolFor(Periods(2.5));
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  dialog.SetCopies(3);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Commands(), (std::vector<Command>{kQuiet, kQuietWaiting, kQuietWaiting}));
  EXPECT_EQ(dialog.printed_copies(), 3);
  // Each job stays two and a half periods in the queue: the first two ticks
  // find it, the third does not.
  const auto& execs = sim::browser::Execs();
  EXPECT_EQ(execs[1].time - execs[0].time, Periods(3));
  EXPECT_EQ(execs[2].time - execs[1].time, Periods(3));
  ExpectWatchStopped();
}

TEST_F(JobWatchTest, WhileWatchingTheMouseIsCapturedAndTheHourglassShows) {
  PrintsSpoolFor(Periods(1.5));
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  dialog.SetCopies(2);
  int count_during = -1;
  bool hourglass_during = false;
  HWND capture_during = nullptr;
  HWND control_window = nullptr;
  auto hook = [&](const ExecCall& c) {
    sim::spool::AddJob("Laser", "alice", JOB_STATUS_SPOOLING);
    sim::msg::PostDelayed(Periods(1.5), [] { sim::spool::ClearJobs("Laser"); });
    if (c.in_type == VT_I2) {  // the second copy, issued from a tick
      count_during = WaitCursorCount();
      hourglass_during = sim::msg::IsWaitCursor(GetCursor());
      capture_during = GetCapture();
    }
  };
  sim::browser::OnExec(hook);
  // Something else sets the arrow between two ticks; the dialog's cursor
  // handler brings the hourglass back.
  sim::msg::PostDelayed(Periods(1.2), [&] {
    control_window = GetCapture();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    PostMessageA(dialog.Window(), WM_SETCURSOR, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(count_during, 1);
  EXPECT_TRUE(hourglass_during);
  ASSERT_NE(control_window, nullptr);
  EXPECT_EQ(capture_during, control_window);
  EXPECT_NE(control_window, dialog.Window());
  ExpectWatchStopped();
}

class EndingTheWatch : public JobWatchTest, public ::testing::WithParamInterface<EndingMessage> {};

TEST_P(EndingTheWatch, ByEnterEscapeOrCloseEndsTheRunToo) {
  const EndingMessage& c = GetParam();
  // The job never leaves the queue: only the key or the close box ends the run.
  sim::browser::OnExec([](const ExecCall&) {
    sim::spool::AddJob("Laser", "alice", JOB_STATUS_SPOOLING);
  });
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  dialog.SetCopies(2);
  sim::msg::PostDelayed(Periods(2.5), [&] { PostMessageA(dialog.Window(), c.message, c.command, 0); });
  EXPECT_EQ(dialog.DoModal(), c.end);
  EXPECT_EQ(Commands(), std::vector<Command>{kQuiet});
  ExpectWatchStopped();
}

INSTANTIATE_TEST_SUITE_P(JobWatchTest, EndingTheWatch, ::testing::ValuesIn(kEndingMessages),
                         EndingName);

class QuietPrintCopies : public JobWatchTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(QuietPrintCopies, NoneOrOnePrintOnce) {
  EXPECT_EQ(RunDialog(PrintQuiet, GetParam()), IDOK);
  EXPECT_EQ(Commands(), std::vector<Command>{kQuiet});
  // Nothing in the queue: the first tick ends the run, a second after the print.
  EXPECT_EQ(sim::Now(), Periods(1));
  EXPECT_EQ(sim::Now(), 1000u) << "the queue is read once a second";
  ExpectWatchStopped();
}

INSTANTIATE_TEST_SUITE_P(JobWatchTest, QuietPrintCopies, ::testing::Values(0, 1));

TEST_F(JobWatchTest, OtherUsersJobsAndPausedJobsDoNotHoldTheWatch) {
  sim::browser::OnExec([](const ExecCall&) {
    sim::spool::AddJob("Laser", "bob", JOB_STATUS_SPOOLING);
    sim::spool::AddJob("Laser", "ALICE", JOB_STATUS_PAUSED);
  });
  EXPECT_EQ(RunDialog(PrintQuiet, 1), IDOK);
  EXPECT_EQ(sim::Now(), Periods(1));
  ExpectWatchStopped();
}

TEST_F(JobWatchTest, FailingLaterCopyStopsTheWatchAndEndsWithCancel) {
  PrintsSpoolFor(Periods(0.5));
  sim::browser::QueueExecResult(S_OK);
  sim::browser::QueueExecResult(E_FAIL);
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  dialog.SetCopies(3);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(Commands(), (std::vector<Command>{kQuiet, kQuietWaiting}));
  EXPECT_EQ(dialog.printed_copies(), 1);
  ExpectWatchStopped();
}

class FailingFirstPrint : public JobWatchTest, public ::testing::WithParamInterface<RequestMode> {};

TEST_P(FailingFirstPrint, EndsWithCancelWithoutWatching) {
  sim::browser::QueueExecResult(E_FAIL);
  EXPECT_EQ(RunDialog(GetParam(), 2), IDCANCEL);
  // The run ends at once, no hourglass left.
  EXPECT_EQ(sim::Now(), 0u);
  EXPECT_EQ(WaitCursorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(JobWatchTest, FailingFirstPrint, ::testing::Values(PrintQuiet, PrintPrompt),
                         [](const ::testing::TestParamInfo<RequestMode>& i) {
                           return std::string(i.param == PrintQuiet ? "Quiet" : "Prompted");
                         });

TEST_F(JobWatchTest, PromptedPrintWatchesTheQueueAndLeavesTheCountAlone) {
  PrintsSpoolFor(Periods(2.5));
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintPrompt);
  dialog.SetUrl("http://host/");
  dialog.SetCopies(3);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Commands(), std::vector<Command>{kPrompted});
  EXPECT_EQ(dialog.printed_copies(), 0);
  EXPECT_EQ(sim::Now(), Periods(3));
  ExpectWatchStopped();
}

// The control's host window has the default window procedure: it asks the
// dialog (its parent) about the cursor, and nothing else of its reaches the
// dialog's handlers.
TEST_F(JobWatchTest, TheControlsWindowAsksTheDialogOnlyAboutTheCursor) {
  PrintsSpoolFor(Periods(2.5));
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  bool hourglass_back = false;
  sim::msg::PostDelayed(Periods(1.2), [&] {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    PostMessageA(dialog.ControlWindow(), WM_SETCURSOR, 0, 0);
    // An Enter for the control is not the dialog's.
    PostMessageA(dialog.ControlWindow(), WM_COMMAND, IDOK, 0);
    sim::msg::PostAction([&] { hourglass_back = sim::msg::IsWaitCursor(GetCursor()); });
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(hourglass_back);
  EXPECT_EQ(sim::Now(), Periods(3)) << "ended by the watch's tick, not by the control's Enter";
  ExpectWatchStopped();
}

TEST_F(JobWatchTest, AnUnreachablePrinterCountsAsAnEmptyQueue) {
  g_job_printer = "No Such Printer";
  PrintsSpoolFor(Periods(5));
  EXPECT_EQ(RunDialog(PrintQuiet, 2), IDOK);
  EXPECT_EQ(Commands(), (std::vector<Command>{kQuiet, kQuietWaiting}));
  EXPECT_EQ(sim::Now(), Periods(2));
  ExpectWatchStopped();
}

TEST_F(JobWatchTest, ActivationCapturesTheMouseToTheControlWindow) {
  BrowserHostDialog dialog;
  dialog.SetJobPrinter(g_job_printer);
  dialog.SetRequestMode(PrintQuiet);
  dialog.SetUrl("http://host/");
  // The hook runs at the first print, before the watch begins, so the capture seen here cannot
  // come from the watch.
  sim::browser::OnExec([&](const ExecCall&) {
    // The dialog was activated when shown, before the page completed.
    EXPECT_EQ(GetCapture(), dialog.ControlWindow());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ExpectWatchStopped();  // the capture given back with the watch's end
}

}  // namespace
