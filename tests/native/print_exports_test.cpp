// The four print and preview exports: version gates, the settings applied for
// the length of a request and restored after it, address lists, printer
// names, and the refusal of a request that would overlap a running one.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/browser/browser_host_dialog.h"
#include "print_library/settings/process_state.h"
#include "print_library/printers/printers.h"
#include "print_library/exports/print_exports.h"
#include "print_library/exports/query_exports.h"
#include "print_library/request/lock.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

class PrintExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    for (const char* name : {"Laser", "Office"}) {
      sim::spool::PrinterSpec wanted;
      wanted.name = name;
      sim::spool::AddPrinter(wanted);
    }
    sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
    SetPageSetupValue("header", "user header");
    SetPageSetupValue("footer", "user footer");
    SetPageSetupValue("margin_left", "0.750000");
    InstallBrowser("6.0");
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_EQ(sim::browser::LiveObjects(), 0);
    EXPECT_FALSE(RequestRunning());
  }
  // What the user had before any request.
  void ExpectUserSettings() {
    EXPECT_EQ(PageSetupText("header"), "user header");
    EXPECT_EQ(PageSetupText("footer"), "user footer");
    EXPECT_EQ(PageSetupText("margin_left"), "0.750000");
    EXPECT_EQ(sim::profile::Get("windows", "device").substr(0, 6), "Laser,");
  }
  // Records the request's header and active printer as the browser sees them.
  void WatchPrints() {
    sim::browser::OnExec([this](const sim::browser::ExecCall&) {
      headers_seen.push_back(PageSetupText("header"));
      // The printer the browser prints on: the default while the page prints.
      printers_seen.push_back(PrinterNameFromDeviceEntry(sim::profile::Get("windows", "device")));
    });
  }
  // WM_WININICHANGE broadcasts: other programs told of a change of the
  // default printer.
  static int SettingChangeBroadcasts() {
    int n = 0;
    for (const sim::broadcast::Sent& b : sim::broadcast::Log())
      if (b.msg == WM_WININICHANGE) ++n;
    return n;
  }
  std::vector<std::string> headers_seen;
  std::vector<std::string> printers_seen;
};

// ---- pure steps ----

TEST(SplitAddressList, PagesAreRunsBetweenBlanksAndSemicolons) {
  struct Case {
    const char* list;
    std::vector<std::string> pages;
  } cases[] = {
      {"a;;b c", {"a", "b", "c"}},
      {"  ;a; ;b;  ", {"a", "b"}},
      {"", {}},
      {" ;; ; ", {}},
      {"one", {"one"}},
      {"a\tb;c\r\nd", {"a\tb", "c\r\nd"}},  // tabs and line breaks belong to the page
      {"http://x/a.html;file:///c:/b c.html", {"http://x/a.html", "file:///c:/b", "c.html"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAddressList(c.list), c.pages) << c.list;
}

TEST(PrintPrinterName, TakenWholeThenTrimmed) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"Laser", "Laser"},
      {"  Office Jet \t", "Office Jet"},
      // In the library a text is UTF-8, whatever entry brought it.
      {"Caf\xe9 Printer", "Caf\xC3\xA9 Printer"},
      {"Laser \xa0 2", "Laser \xC2\xA0 2"},
      {"\x80Lead", "\xE2\x82\xAC" "Lead"},
      {nullptr, ""},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintPrinterName(c.in), c.out) << (c.in ? c.in : "(null)");
}

TEST(PrintPrinterName, NamesLongerThanTheBufferAreShortenedTo2047Bytes) {
  std::string long_name(3000, 'p');
  EXPECT_EQ(PrintPrinterName(long_name.c_str()), std::string(2047, 'p'));
  std::string fits(2047, 'q');
  EXPECT_EQ(PrintPrinterName(fits.c_str()), fits);
}

// ---- single page ----

TEST_F(PrintExportsTest, QuietPrintOnNtPrintsEachCopyWithTheRequestsSettings) {
  WatchPrints();
  EXPECT_EQ(KorvelExecWBPrint("  http://host/page.html ", 0, "75|75|75|75", " new header ",
                              "new footer", "A4", 2, 2, "Office"),
            1);
  ASSERT_EQ(sim::browser::Execs().size(), 2u);
  EXPECT_EQ(sim::browser::Navigations(), std::vector<std::string>{"http://host/page.html"});
  EXPECT_EQ(headers_seen, (std::vector<std::string>{"new header", "new header"}));
  EXPECT_EQ(printers_seen, (std::vector<std::string>{"Office", "Office"}));
  ExpectUserSettings();
}

// What the browser reports for its print dialog, and the export's result.
struct PromptCase {
  const char* name;
  HRESULT report;
  int result;
};
std::ostream& operator<<(std::ostream& out, const PromptCase& c) { return out << c.name; }

class PromptedPrint : public PrintExportsTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptedPrint, GivesOneOnlyForTheBrowsersOk) {
  sim::browser::QueueExecResult(GetParam().report);
  EXPECT_EQ(KorvelExecWBPrint("http://host/", 1, "", "h", "f", "", 1, 5, ""), GetParam().result);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].option, OLECMDEXECOPT_PROMPTUSER);
  ExpectUserSettings();
}

INSTANTIATE_TEST_SUITE_P(PrintExports, PromptedPrint,
                         ::testing::Values(PromptCase{"Ok", S_OK, 1}, PromptCase{"Cancel", S_FALSE, 0},
                                           PromptCase{"Failure", E_FAIL, 0}),
                         [](const ::testing::TestParamInfo<PromptCase>& i) { return i.param.name; });

// A step of the request that fails.
struct FailingStep {
  const char* name;
  void (*arrange)();
};
std::ostream& operator<<(std::ostream& out, const FailingStep& c) { return out << c.name; }

class FailureInsideTheRequest : public PrintExportsTest,
                                public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailureInsideTheRequest, GivesZeroAndRestoresEverything) {
  GetParam().arrange();
  EXPECT_EQ(KorvelExecWBPrint("http://host/", 0, "", "new header", "", "", 2, 1, "Office"), 0);
  ExpectUserSettings();
  EXPECT_EQ(PageSetupText("header"), "user header");
}

INSTANTIATE_TEST_SUITE_P(
    PrintExports, FailureInsideTheRequest,
    ::testing::Values(FailingStep{"DialogCreation", [] { sim::browser::FailCreation(E_OUTOFMEMORY); }},
                      FailingStep{"Navigation", [] { sim::browser::RefuseAddress("http://host/"); }},
                      FailingStep{"PrintCommand", [] { sim::browser::QueueExecResult(E_FAIL); }}),
    [](const ::testing::TestParamInfo<FailingStep>& i) { return i.param.name; });

// A page-setup value that goes while the browser prints (the user clears it in
// another program) is not brought back: not by the request's restore, nor by
// the next export, which puts back what the restore left undone.
TEST_F(PrintExportsTest, ValueDeletedWhileThePagePrintsStaysDeleted) {
  sim::browser::OnExec([](const sim::browser::ExecCall&) {
    sim::reg::DeleteValue(HKEY_CURRENT_USER, kPageSetupKey, "footer");
  });
  EXPECT_EQ(KorvelExecWBPrint("http://host/", 0, "", "new header", "new footer", "", 1, 1, ""), 1);
  EXPECT_FALSE(sim::reg::HasValue(HKEY_CURRENT_USER, kPageSetupKey, "footer"));
  EXPECT_EQ(PageSetupText("header"), "user header");
  char margins[64] = "";
  EXPECT_EQ(KorvelGetMargins(2, margins), 1);
  EXPECT_FALSE(sim::reg::HasValue(HKEY_CURRENT_USER, kPageSetupKey, "footer"));
  EXPECT_EQ(PageSetupText("header"), "user header");
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
}

// The settings come back while the dialog object still exists: it is
// destroyed (its apartment ended) only after the restore. (The request's
// question of the caller's apartment, before anything changes, ends what it
// began at once.)
struct RequestExport {
  const char* what;
  std::function<int()> request;
};
std::ostream& operator<<(std::ostream& out, const RequestExport& c) { return out << c.what; }

class EachRequest : public PrintExportsTest, public ::testing::WithParamInterface<RequestExport> {};

TEST_P(EachRequest, RestoresTheSettingsBeforeTheDialogIsDestroyed) {
  sim::browser::OnExec([](const sim::browser::ExecCall&) {});
  // The header as it is when the dialog's destructor ends its apartment.
  std::vector<std::string> header_at_end;
  sim::ole::OnUninitialize([&] { header_at_end.push_back(PageSetupText("header")); });
  EXPECT_EQ(GetParam().request(), 1);
  sim::ole::OnUninitialize(nullptr);
  ExpectUserSettings();
  ASSERT_EQ(header_at_end.size(), 2u);
  EXPECT_EQ(header_at_end, (std::vector<std::string>{"user header", "user header"}));
}

INSTANTIATE_TEST_SUITE_P(
    PrintExports, EachRequest,
    ::testing::Values(
        RequestExport{"print", [] { return KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, ""); }},
        RequestExport{"preview", [] { return KorvelExecWBPreview("http://a/", "", "h", "", "", 1, ""); }},
        RequestExport{"print list",
                [] { return KorvelExecWBPrintList("http://a/ http://b/", 0, "", "h", "", "", 1, 1, ""); }},
        RequestExport{"preview list",
                [] { return KorvelExecWBPreviewList("http://a/ http://b/", "", "h", "", "", 1, ""); }}),
    CaseName<RequestExport>);

TEST_F(PrintExportsTest, FailedVersionCheckTouchesNothing) {
  // The version key without its value: the check tells the user and fails.
  BreakBrowserVersion();
  EXPECT_EQ(KorvelExecWBPrint("http://host/", 0, "", "new", "", "", 1, 1, "Office"), 0);
  EXPECT_EQ(KorvelExecWBPreviewList("http://a/", "", "new", "", "", 1, "Office"), 0);
  // No page loaded, no other program told of another default printer, the
  // user's settings as they were.
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_TRUE(sim::broadcast::Log().empty());
  ExpectUserSettings();
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
  EXPECT_EQ(sim::user::MessageBoxes().size(), 2u);
}

// The browser's version for a preview.
class PreviewVersion : public PrintExportsTest, public ::testing::WithParamInterface<const char*> {};
std::string VersionName(const ::testing::TestParamInfo<const char*>& i) {
  std::string name = i.param;
  for (char& c : name)
    if (c == '.') c = '_';
  return "Version" + name;
}

class PreviewBelow55 : public PreviewVersion {};

TEST_P(PreviewBelow55, ShowsTheUpgradeMessageAndTouchesNothing) {
  InstallBrowser(GetParam());
  EXPECT_EQ(KorvelExecWBPreview("http://host/", "", "new", "", "", 1, "Office"), 0);
  EXPECT_EQ(KorvelExecWBPreviewList("http://a/ http://b/", "", "new", "", "", 1, "Office"), 0);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 2u);
  for (const auto& box : sim::user::MessageBoxes()) {
    EXPECT_EQ(box.text, "Please upgrade your IE version to 5.5 or above to do preview function.");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  }
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_TRUE(sim::broadcast::Log().empty());
  ExpectUserSettings();
  EXPECT_EQ(sim::user::SleptMs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(PrintExports, PreviewBelow55, ::testing::Values("5.0", "5.49"), VersionName);

class PreviewFrom55 : public PreviewVersion {};

TEST_P(PreviewFrom55, Runs) {
  InstallBrowser(GetParam());
  WatchPrints();
  EXPECT_EQ(KorvelExecWBPreview("http://host/", "", "preview header", "", "", 1, ""), 1);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].command, OLECMDID_PRINTPREVIEW);
  EXPECT_EQ(headers_seen, std::vector<std::string>{"preview header"});
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
  ExpectUserSettings();
}

INSTANTIATE_TEST_SUITE_P(PrintExports, PreviewFrom55, ::testing::Values("5.5", "6.0"), VersionName);

TEST_F(PrintExportsTest, FailingPreviewGivesZero) {
  sim::browser::QueueExecResult(E_FAIL);
  EXPECT_EQ(KorvelExecWBPreview("http://host/", "", "", "", "", 1, ""), 0);
  ExpectUserSettings();
}

TEST_F(PrintExportsTest, AccentedPrinterNameIsTakenWholeByPrintsAndPreviews) {
  for (const char* name : {"Caf", "Caf\xe9 Printer"}) {
    sim::spool::PrinterSpec wanted;
    wanted.name = name;
    sim::spool::AddPrinter(wanted);
  }
  WatchPrints();
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, 1, "Caf\xe9 Printer"), 1);
  EXPECT_EQ(KorvelExecWBPrintList("http://b/", 0, "", "", "", "", 1, 1, "Caf\xe9 Printer"), 1);
  EXPECT_EQ(KorvelExecWBPreview("http://c/", "", "", "", "", 1, "Caf\xe9 Printer"), 1);
  EXPECT_EQ(KorvelExecWBPreviewList("http://d/", "", "", "", "", 1, " Caf\xe9 Printer "), 1);
  EXPECT_EQ(printers_seen, (std::vector<std::string>{"Caf\xe9 Printer", "Caf\xe9 Printer",
                                                     "Caf\xe9 Printer", "Caf\xe9 Printer"}));
  ExpectUserSettings();
}

// ---- lists ----

TEST_F(PrintExportsTest, PrintListRunsOneDialogPerAddressThenWaitsAndRestores) {
  WatchPrints();
  std::string list = "http://one/;;http://two/ http://three/";
  const std::string before = list;
  uint64_t last_print = 0;
  sim::browser::OnExec([&](const sim::browser::ExecCall& c) {
    headers_seen.push_back(PageSetupText("header"));
    last_print = c.time;
  });
  EXPECT_EQ(KorvelExecWBPrintList(list.c_str(), 0, "", "list header", "", "", 1, 2, "Office"), 1);
  EXPECT_EQ(list, before);  // the caller's text is left whole
  EXPECT_EQ(sim::browser::Navigations(),
            (std::vector<std::string>{"http://one/", "http://two/", "http://three/"}));
  EXPECT_EQ(sim::browser::Execs().size(), 6u);
  EXPECT_EQ(headers_seen, std::vector<std::string>(6, "list header"));
  EXPECT_EQ(sim::user::SleptMs(), 1000u);
  EXPECT_EQ(sim::Now() - last_print, 1000u);
  // One set of settings for the whole list: other programs are told of the
  // default printer's change once each way.
  EXPECT_EQ(SettingChangeBroadcasts(), 2);
  ExpectUserSettings();
}

TEST_F(PrintExportsTest, ListsGoOnAfterAFailingPageAndStillGiveOne) {
  sim::browser::RefuseAddress("http://bad/");
  sim::browser::OnExec([](const sim::browser::ExecCall&) {});
  EXPECT_EQ(KorvelExecWBPrintList("http://bad/ http://good/", 0, "", "", "", "", 1, 1, ""), 1);
  EXPECT_EQ(sim::browser::Navigations(),
            (std::vector<std::string>{"http://bad/", "http://good/"}));
  EXPECT_EQ(sim::browser::Execs().size(), 1u);
  ExpectUserSettings();
}

// A list without a page (its text, and preview or print).
struct EmptyList {
  const char* name;
  const char* list;
  bool preview;
};
std::ostream& operator<<(std::ostream& out, const EmptyList& c) { return out << c.name; }

class EmptyLists : public PrintExportsTest, public ::testing::WithParamInterface<EmptyList> {};

TEST_P(EmptyLists, RunNoDialogButStillWaitAndRestore) {
  const EmptyList& c = GetParam();
  int result = -1;
  std::string default_meanwhile;
  sim::proc::RunTogether({
      [&] {
        result = c.preview ? KorvelExecWBPreviewList(c.list, "", "x", "", "", 1, "Office")
                           : KorvelExecWBPrintList(c.list, 0, "", "x", "", "", 1, 1, "Office");
      },
      [&] {
        // Another program, half-way through the request's closing wait.
        sim::proc::WaitUntil([] { return false; }, sim::Now() + 500);
        default_meanwhile = PrinterNameFromDeviceEntry(sim::profile::Get("windows", "device"));
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_EQ(sim::user::SleptMs(), 1000u);
  // Applied, then restored: the request's printer was the default meanwhile,
  // then gave way.
  EXPECT_EQ(default_meanwhile, "Office");
  ExpectUserSettings();
}

INSTANTIATE_TEST_SUITE_P(
    PrintExports, EmptyLists,
    ::testing::Values(EmptyList{"PrintEmpty", "", false}, EmptyList{"PreviewEmpty", "", true},
                      EmptyList{"PrintNull", nullptr, false}, EmptyList{"PreviewNull", nullptr, true},
                      EmptyList{"PrintSeparators", " ;; ;", false},
                      EmptyList{"PreviewSeparators", " ;; ;", true},
                      EmptyList{"PrintSemicolon", ";", false}, EmptyList{"PreviewSemicolon", ";", true}),
    [](const ::testing::TestParamInfo<EmptyList>& i) { return i.param.name; });

TEST_F(PrintExportsTest, PreviewListOpensEachPageInTurn) {
  EXPECT_EQ(KorvelExecWBPreviewList("http://a/;http://b/", "", "", "", "", 1, ""), 1);
  std::vector<std::string> expected = {"top http://a/", "exec 7/1/0", "preview-closed",
                                       "top http://b/", "exec 7/1/0", "preview-closed"};
  EXPECT_EQ(sim::browser::Log(), expected);
}

// ---- overlapping requests ----

using Export = int (*)();
struct Entry {
  const char* name;
  Export call;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.name; }
const Entry kExports[] = {
    {"Print", [] { return KorvelExecWBPrint("http://inner/", 0, "", "inner", "", "", 1, 1, "Laser"); }},
    {"Preview", [] { return KorvelExecWBPreview("http://inner/", "", "inner", "", "", 1, "Laser"); }},
    {"PrintList",
     [] { return KorvelExecWBPrintList("http://inner/", 0, "", "inner", "", "", 1, 1, "Laser"); }},
    {"PreviewList",
     [] { return KorvelExecWBPreviewList("http://inner/", "", "inner", "", "", 1, "Laser"); }},
};

// The request made while another runs.
class Overlap : public PrintExportsTest, public ::testing::WithParamInterface<Entry> {};

// What the running request has applied, read while it prints.
struct Applied {
  std::string header;
  std::string default_printer;
  uint64_t time = 0;
  bool operator==(const Applied& o) const {
    return header == o.header && default_printer == o.default_printer && time == o.time;
  }
};
std::ostream& operator<<(std::ostream& out, const Applied& a) {
  return out << a.header << " on " << a.default_printer << " at " << a.time;
}
Applied ReadApplied() {
  return {PageSetupText("header"), PrinterNameFromDeviceEntry(sim::profile::Get("windows", "device")),
          sim::Now()};
}

// Refused untouched: the running request's settings stay as they are, the
// refusal comes at once, the user is shown nothing. And the refused request
// makes no platform call at all: the simulation's mutexes belong to
// processes, not threads, so a refusal that came only after the machine's
// lock would show nothing else here, where on Windows another thread would
// wait for that lock.
TEST_P(Overlap, ARequestFromInsideTheModalLoopIsRefusedUntouched) {
  int inner_result = -1;
  Applied before, after;
  size_t calls_before = 0, calls_after = 0;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    before = ReadApplied();
    calls_before = sim::Calls().size();
    inner_result = GetParam().call();
    calls_after = sim::Calls().size();
    after = ReadApplied();
  });
  EXPECT_EQ(KorvelExecWBPrint("http://outer/", 0, "", "outer header", "", "", 1, 1, "Office"), 1);
  EXPECT_EQ(inner_result, 0);
  EXPECT_EQ(before, (Applied{"outer header", "Office", before.time}));
  EXPECT_EQ(after, before);
  EXPECT_EQ(calls_after, calls_before);
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
  EXPECT_EQ(sim::browser::Navigations(), std::vector<std::string>{"http://outer/"});
  ExpectUserSettings();
}

TEST_P(Overlap, ARequestFromAnotherThreadIsRefusedUntouched) {
  int other_result = -1;
  Applied before, after;
  size_t calls_before = 0, calls_after = 0;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    before = ReadApplied();
    calls_before = sim::Calls().size();
    std::thread t([&] { other_result = GetParam().call(); });
    t.join();
    calls_after = sim::Calls().size();
    after = ReadApplied();
  });
  EXPECT_EQ(KorvelExecWBPreview("http://outer/", "", "outer", "", "", 1, ""), 1);
  EXPECT_EQ(other_result, 0);
  EXPECT_EQ(before, (Applied{"outer", "Laser", before.time}));
  EXPECT_EQ(after, before);
  EXPECT_EQ(calls_after, calls_before);
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
  EXPECT_EQ(sim::browser::Navigations(), std::vector<std::string>{"http://outer/"});
  ExpectUserSettings();
}

INSTANTIATE_TEST_SUITE_P(PrintExports, Overlap, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<Entry>& i) { return i.param.name; });

TEST_F(PrintExportsTest, ARefusedOverlapDoesNotBlockTheNextRequest) {
  int inner_result = -1;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    if (inner_result == -1) inner_result = kExports[0].call();
  });
  EXPECT_EQ(KorvelExecWBPrint("http://first/", 0, "", "", "", "", 1, 1, ""), 1);
  EXPECT_EQ(inner_result, 0);
  EXPECT_FALSE(RequestRunning());
  EXPECT_EQ(KorvelExecWBPrint("http://second/", 0, "", "", "", "", 1, 1, ""), 1);
  EXPECT_EQ(sim::browser::Navigations(),
            (std::vector<std::string>{"http://first/", "http://second/"}));
}

// ---- a caller in the multithreaded apartment ----

// A request of each export, and what a caller's thread is.
struct ApartmentCase {
  const char* what;
  std::function<int()> request;
};
std::ostream& operator<<(std::ostream& out, const ApartmentCase& c) { return out << c.what; }
const ApartmentCase kApartmentCases[] = {
    {"print", [] { return KorvelExecWBPrint("http://a/", 0, "10|10|10|10", "request header", "", "A4", 2, 1, "Office"); }},
    {"preview", [] { return KorvelExecWBPreview("http://a/", "10|10|10|10", "request header", "", "A4", 2, "Office"); }},
    {"print list",
     [] { return KorvelExecWBPrintList("http://a/ http://b/", 0, "", "request header", "", "", 1, 1, "Office"); }},
    {"preview list",
     [] { return KorvelExecWBPreviewList("http://a/ http://b/", "", "request header", "", "", 1, "Office"); }},
};

// The host's windows: a main window and a tool window it owns, the calling
// thread's active window.
struct HostWindows {
  HWND main, tool;
  HostWindows() {
    const RECT r{0, 0, 400, 300};
    main = sim::user::CreateTopLevel(r, r);
    tool = sim::user::CreateTopLevel(r, r, main);
    sim::user::SetActive(tool);
  }
};

class FromTheMultithreadedApartment : public PrintExportsTest,
                                      public ::testing::WithParamInterface<ApartmentCase> {};

// The request runs on a thread of the library's own, its dialog owned by the
// caller's active window (which, and whose top-level window, the request's
// thread disables and enables through the caller's wait), and the caller
// gets 1, its settings back, its apartment and its posted messages as they
// were, and nothing hangs.
TEST_P(FromTheMultithreadedApartment, RunsOnAThreadOfItsOwnOwnedByTheCallersWindow) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  HostWindows host;
  PostMessageA(host.main, WM_APP + 3, 0, 0);  // the caller's own, for its own loop
  const std::string lock = "Global\\Ostrova Quenby Korvel request " + sim::users::CurrentSid();
  HANDLE other = CreateMutexA(nullptr, FALSE, lock.c_str());  // keeps the lock's object to look at
  const int caller = sim::proc::CurrentThread();
  struct During {
    int thread = 0;
    bool tool_enabled = true, main_enabled = true;
    int lock_owner = 0;
    std::string header;
  };
  std::vector<During> during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    during.push_back({sim::proc::CurrentThread(), IsWindowEnabled(host.tool) != 0, IsWindowEnabled(host.main) != 0,
                      sim::kernel::MutexOwner(lock), PageSetupText("header")});
  });
  EXPECT_EQ(GetParam().request(), 1);
  ASSERT_FALSE(during.empty());
  for (const During& d : during) {
    EXPECT_NE(d.thread, caller);
    EXPECT_FALSE(d.tool_enabled);
    EXPECT_FALSE(d.main_enabled);
    EXPECT_EQ(d.lock_owner, sim::proc::Current());
    EXPECT_EQ(d.header, "request header");
  }
  EXPECT_TRUE(IsWindowEnabled(host.tool));
  EXPECT_TRUE(IsWindowEnabled(host.main));
  ExpectUserSettings();
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
  // Let go on the thread that took it.
  EXPECT_EQ(sim::kernel::MutexOwner(lock), 0);
  CloseHandle(other);
  EXPECT_EQ(sim::kernel::OpenHandles(), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 3));
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still the caller's apartment";
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(sim::ole::ComDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(PrintExports, FromTheMultithreadedApartment, ::testing::ValuesIn(kApartmentCases),
                         CaseName<ApartmentCase>);

// What a request gives on a single-threaded caller it gives on a caller in
// the multithreaded apartment: its result and its last error, the boxes it
// shows (owned by the caller's active window, whose top-level window is
// disabled while one is up), what it leaves.
struct Outcome {
  int result;
  DWORD last_error;
  std::vector<std::string> boxes;
  std::vector<bool> box_owned_by_tool, main_disabled_under_box;
  std::vector<std::string> navigations;
};

Outcome RunFrom(DWORD apartment, const std::function<void()>& arrange, const std::function<int()>& request) {
  sim::Reset();
  ResetProcessState();
  sim::spool::AddPrinter(Printer("Laser"));
  sim::spool::AddPrinter(Printer("Office"));
  sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
  SetPageSetupValue("header", "user header");
  InstallBrowser("6.0");
  arrange();
  if (apartment != ~0u) CoInitializeEx(nullptr, apartment);
  HostWindows host;
  Outcome o;
  sim::user::QueueMessageBoxAction([&](HWND, const std::string&) { o.main_disabled_under_box.push_back(!IsWindowEnabled(host.main)); });
  SetLastError(0xBADu);
  o.result = request();
  o.last_error = GetLastError();
  for (const auto& box : sim::user::MessageBoxes()) {
    o.boxes.push_back(box.text);
    o.box_owned_by_tool.push_back(box.owner == host.tool && !box.owner_was_enabled);
  }
  o.navigations = sim::browser::Navigations();
  EXPECT_EQ(sim::Leaks(), "");
  return o;
}

TEST(PrintExportsApartments, ARequestGivesTheSameFromEitherApartment) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::function<int()> request;
    int result;
  } cases[] = {
      {"a print", [] {}, [] { return KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, "Office"); }, 1},
      {"a preview", [] {}, [] { return KorvelExecWBPreview("http://a/", "", "h", "", "", 1, "Office"); }, 1},
      {"a preview below version 5.5", [] { InstallBrowser("5.0"); },
       [] { return KorvelExecWBPreview("http://a/", "", "h", "", "", 1, "Office"); }, 0},
      {"a print without a browser version", [] { BreakBrowserVersion(); },
       [] { return KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, "Office"); }, 0},
      {"a print whose page fails", [] { sim::browser::QueueExecResult(E_FAIL); },
       [] { return KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, "Office"); }, 0},
      {"a print another request of the user's holds back",
       [] { sim::kernel::HoldByOutsider("Global\\Ostrova Quenby Korvel request " + sim::users::CurrentSid()); },
       [] { return KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, "Office"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome single = RunFrom(COINIT_APARTMENTTHREADED, c.arrange, c.request);
    const Outcome multi = RunFrom(COINIT_MULTITHREADED, c.arrange, c.request);
    EXPECT_EQ(single.result, c.result);
    EXPECT_EQ(multi.result, single.result);
    EXPECT_EQ(multi.last_error, single.last_error);
    EXPECT_EQ(multi.boxes, single.boxes);
    EXPECT_EQ(multi.box_owned_by_tool, std::vector<bool>(single.boxes.size(), true));
    EXPECT_EQ(multi.main_disabled_under_box, std::vector<bool>(single.boxes.size(), true));
    EXPECT_EQ(single.box_owned_by_tool, multi.box_owned_by_tool);
    EXPECT_EQ(multi.navigations, single.navigations);
  }
}

// An overlapping request from another thread in the multithreaded apartment
// is refused at once: no thread of its own, nothing touched, no time spent.
TEST_F(PrintExportsTest, AnOverlapFromTheMultithreadedApartmentIsRefusedAtOnce) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  int inner = -1;
  uint64_t inner_took = 99;
  int threads_made = -1;
  std::string header_after;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    sim::proc::RunOnNewThread([&] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      const uint64_t start = sim::Now();
      const int made = sim::CountCalls("CreateThread");
      inner = KorvelExecWBPrint("http://inner/", 0, "", "inner header", "", "", 1, 1, "Laser");
      threads_made = sim::CountCalls("CreateThread") - made;
      inner_took = sim::Now() - start;
      CoUninitialize();
    });
    header_after = PageSetupText("header");
  });
  EXPECT_EQ(KorvelExecWBPrint("http://outer/", 0, "", "outer header", "", "", 1, 1, "Office"), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(inner_took, 0u);
  EXPECT_EQ(threads_made, 0);
  EXPECT_EQ(header_after, "outer header");
  EXPECT_EQ(sim::browser::Navigations(), std::vector<std::string>{"http://outer/"});
  ExpectUserSettings();
  CoUninitialize();
}

// No thread to be had: nothing changes, and the caller is told so by 0.
TEST_F(PrintExportsTest, FromTheMultithreadedApartmentWithoutAThreadChangesNothing) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  sim::FailCall("CreateThread");
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "new header", "", "", 1, 1, "Office"), 0);
  EXPECT_TRUE(sim::browser::Navigations().empty());
  EXPECT_TRUE(sim::broadcast::Log().empty());
  ExpectUserSettings();
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
  CoUninitialize();
}

}  // namespace
