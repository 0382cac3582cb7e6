// Whole runs of the program: direct and interactive mode, the options
// dialog, cancel and the missing printer.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "tests/native/glimmo_fixture.h"

namespace {

using glimmo_test::GlimmoTest;

// Runs the whole program against a simulated Windows and checks what reached the printer, the
// registry and the user. The fixture paints a window in three colours and registers two printers,
// and a test then sets stored options, failures or a dialog script before calling RunGlimmo.
// Scripts must be queued before the run, because they act while the dialog is up inside that call.
// Afterwards the tests read the simulator's records: documents with their stretched bitmaps,
// beeps, message boxes, calls in order and resources still held. The distinct colours let single
// pixels show which part of the window was captured.
const COLORREF kFrame = RGB(0, 0, 128);
const COLORREF kClient = RGB(255, 255, 0);
const COLORREF kBlock = RGB(255, 0, 0);

class RunTest : public GlimmoTest {
 protected:
  // The frame is 400 x 300 and the client area 392 x 266, so a captured width tells which of the
  // two was printed. Getto differs from Laser in page size and resolution, so a layout made for
  // the wrong printer shows in the numbers.
  void SetUp() override {
    GlimmoTest::SetUp();
    sim::gdi::SetScreen(1024, 768, 32);
    sim::comdlg::AddPrinter("Laser", glimmo_test::A4At600());
    sim::gdi::PrinterMetrics other;
    other.horzres = 2400;
    other.vertres = 3300;
    other.logpixelsx = other.logpixelsy = 300;
    sim::comdlg::AddPrinter("Getto", other);
    sim::comdlg::SetDefaultPrinter("Laser");
    window_ = Window(RECT{100, 100, 500, 400}, RECT{104, 130, 496, 396});
    sim::user::SetForeground(window_);
  }
  // The fills go from the outside in, each painting over part of the one before: frame, client
  // area, then a 10 x 10 block at the client's top-left corner. The new window is returned without
  // being brought to the front; the caller does that.
  HWND Window(RECT frame, RECT client) {
    sim::gdi::FillScreen(frame, kFrame);
    sim::gdi::FillScreen(client, kClient);
    sim::gdi::FillScreen(RECT{client.left, client.top, client.left + 10, client.top + 10}, kBlock);
    return sim::user::CreateTopLevel(frame, client);
  }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. With no
  // document, page or stretch, the at() calls throw and the test fails instead of reading past the
  // end.
  const sim::gdi::Stretch& OnlyStretch() {
    EXPECT_EQ(sim::gdi::Documents().size(), 1u);
    return sim::gdi::Documents().at(0).pages.at(0).stretches.at(0);
  }
  HWND window_ = nullptr;
};

// The trailing spaces in the command line do not count as an argument, so no dialog session is
// recorded.
TEST_F(RunTest, DirectModePrintsTheWholeWindowFittedAndCentredOnTheDefaultPrinter) {
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe   "), 0);
  EXPECT_EQ(sim::dialog::Sessions().size(), 0u);
  ASSERT_EQ(sim::comdlg::PrintDlgCalls().size(), 1u);
  const sim::comdlg::PrintDlgCall& pd = sim::comdlg::PrintDlgCalls()[0];
  EXPECT_EQ(pd.size, sizeof(PRINTDLGA));
  EXPECT_EQ(pd.flags, 0x500u);
  EXPECT_EQ(pd.owner, nullptr);
  EXPECT_EQ(sim::user::SleptMs(), kPauseBeforeCaptureMs);
  const sim::gdi::Document& doc = sim::gdi::Documents().at(0);
  EXPECT_EQ(doc.name, "Glimmo!");
  EXPECT_EQ(doc.printer, "Laser");
  const sim::gdi::Stretch& s = OnlyStretch();
  // 400 x 300 on 4960 x 7016 at 600 dpi: the width limits, 3720 high, centred.
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}),
            (std::vector<int>{0, 1648, 4960, 3720}));
  EXPECT_EQ(s.header.biWidth, 400);
  EXPECT_EQ(s.header.biHeight, 300);
  EXPECT_EQ(s.header.biBitCount, 24);
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 0, 0), kFrame);
  // The client area starts at (104, 130) in a window at (100, 100), so its corner block is at (4,
  // 30) in the captured bitmap. Finding it there proves that the frame was captured too and that
  // rows are not upside down.
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 4, 30), kBlock);
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 200, 200), kClient);
  EXPECT_EQ(sim::Leaks(), "") << "the run gives back all it held";
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
  EXPECT_TRUE(sim::user::Beeps().empty());
}

// With all three options stored as "0", the client area of 392 x 266 is printed one pixel to one
// at the page's origin. The quoted program path alone also selects direct mode.
TEST_F(RunTest, StoredOptionsTurnOffFitAndFrame) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", "0");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "0");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "EntireWindow", "0");
  EXPECT_EQ(RunGlimmo(ProgramInstance, "\"C:\\Glimmo\\Glimmo.exe\""), 0);
  const sim::gdi::Stretch& s = OnlyStretch();
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{0, 0, 392, 266}));
  // Without the frame the block moves from (4, 30) to (0, 0), and (391, 265) is the last pixel of
  // the client area.
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 0, 0), kBlock) << "no frame";
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 391, 265), kClient);
}

// At the start the 400-pixel-wide window of the fixture is in front, so a window handle taken
// before the dialog closes would give a 400 x 300 bitmap instead of 100 x 50.
TEST_F(RunTest, TheWindowCapturedIsTheOneInFrontAfterThePrinterChoice) {
  HWND later = Window(RECT{600, 400, 700, 450}, RECT{600, 400, 700, 450});
  // Another window comes to the front while the options dialog is up.
  sim::dialog::QueueScript([later](HWND d) {
    sim::user::SetForeground(later);
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  const sim::gdi::Stretch& s = OnlyStretch();
  EXPECT_EQ(s.header.biWidth, 100);
  EXPECT_EQ(s.header.biHeight, 50);
}

TEST_F(RunTest, TheRunPausesAfterThePrinterChoiceBeforeAskingForTheWindowInFront) {
  // The pause is the user's time to bring the window to the front: it must
  // fall between the choice and the question of which window is in front.
  RunGlimmo(ProgramInstance, "Glimmo.exe");
  // Other calls are filtered out, but a repeated one of these three would lengthen the list and
  // fail the comparison. The detail of Sleep is kept so that the length of the pause is checked
  // along with its place.
  std::vector<std::string> order;
  for (const sim::Call& c : sim::Calls())
    if (c.name == "Sleep" || c.name == "GetForegroundWindow" || c.name == "PrintDlgA")
      order.push_back(c.name == "Sleep" ? "Sleep " + c.detail : c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"PrintDlgA",
                                             "Sleep " + std::to_string(kPauseBeforeCaptureMs),
                                             "GetForegroundWindow"}));
}

// The calls of `names` made before the first call of `until`.
int CallsBefore(const std::vector<std::string>& names, const std::string& until) {
  int n = 0;
  for (const sim::Call& c : sim::Calls()) {
    if (c.name == until) break;
    for (const std::string& name : names) n += c.name == name;
  }
  return n;
}

TEST_F(RunTest, TheCaptureIsGivenBackBeforeThePrintJobAndTheCopyOnceItsPageIsPrinted) {
  // The screen-format bitmap and the capture's device contexts are not held
  // through the printing, where the memory peaks.
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe"), 0);
  // One document proves that StartDocA was reached, which the counts below need in order to stop
  // at the start of the job.
  ASSERT_EQ(sim::gdi::Documents().size(), 1u);
  // Comparing acquisitions with releases, rather than with fixed numbers, lets the capture use
  // more or fewer device contexts as long as none is held when the job starts.
  EXPECT_EQ(CallsBefore({"ReleaseDC"}, "StartDocA"), CallsBefore({"GetDC", "GetWindowDC"}, "StartDocA"))
      << "every window and screen DC released";
  EXPECT_EQ(CallsBefore({"DeleteDC"}, "StartDocA"), CallsBefore({"CreateCompatibleDC"}, "StartDocA"))
      << "the memory DC deleted";
  EXPECT_GE(CallsBefore({"DeleteObject"}, "StartDocA"), 1) << "the bitmap deleted";
  EXPECT_EQ(CallsBefore({"GlobalFree"}, "StartDocA"), 0) << "the copy is still there to print";
  EXPECT_EQ(sim::Leaks(), "");
}

// Calls PrintSnapshot directly, because after a whole run the printer's device context would be
// gone as well and the counts could not show when the rest was released.
TEST_F(RunTest, AfterItsPageThePrintedSnapshotHoldsNothingButThePrinter) {
  RequestDefaultPrinter();
  ChosenPrinter chosen;
  ASSERT_NE(PrinterChoice.hDC, nullptr);
  // The baselines are read after the printer was chosen, so its device context is in both readings
  // and cancels out.
  const int dcs = sim::Outstanding(sim::Res::DC);
  const int blocks = sim::Outstanding(sim::Res::GlobalBlock);
  const int objects = sim::Outstanding(sim::Res::GdiObject);
  // `run` is still alive when the counts are compared below, so the resources must be given back
  // by PrintSnapshot itself and not by the end of this object's life.
  SnapshotRun run;
  EXPECT_EQ(PrintSnapshot(&run, window_, PrinterChoice.hDC), kPrintDone);
  ASSERT_EQ(sim::gdi::Documents().size(), 1u);
  EXPECT_EQ(sim::gdi::Documents()[0].pages.at(0).stretches.at(0).header.biWidth, 400);
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), dcs);
  EXPECT_EQ(sim::Outstanding(sim::Res::GlobalBlock), blocks);
  EXPECT_EQ(sim::Outstanding(sim::Res::GdiObject), objects) << "no palette on a 32-bit screen";
}

// The missing printer is found before the pause and the capture: no time is slept and the window
// in front is never asked for. The exit code is still 0, so the message box is what tells the
// user.
TEST_F(RunTest, NoDefaultPrinterWarnsAndPrintsNothing) {
  sim::comdlg::SetDefaultPrinter("");
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe"), 0);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  const sim::user::MessageBoxCall& box = sim::user::MessageBoxes()[0];
  EXPECT_EQ(box.text, "Nessuna stampante selezionata!");
  EXPECT_EQ(box.caption, "Glimmo");
  EXPECT_EQ(box.type, 0x30u);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(sim::user::SleptMs(), 0u);
  EXPECT_TRUE(sim::gdi::Documents().empty());
  EXPECT_EQ(sim::CountCalls("GetForegroundWindow"), 0);
}

TEST_F(RunTest, AnEmptyWindowInFrontPrintsNothingAndStillEndsWithZero) {
  // The rectangle is 100 x 50, but it starts at x = 2000 on a screen 1024 pixels wide, so no part
  // of it is visible to capture.
  HWND tiny = sim::user::CreateTopLevel(RECT{2000, 10, 2100, 60}, RECT{2000, 10, 2100, 60});
  sim::user::SetForeground(tiny);
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe"), 0);
  EXPECT_TRUE(sim::gdi::Documents().empty());
  EXPECT_EQ(sim::Leaks(), "");
}

// A step of the capture, the conversion or the print job that fails.
class FailedStep : public RunTest, public ::testing::WithParamInterface<const char*> {};

// Each case makes one call fail and expects the same end: no document, exit code 0, and everything
// acquired before the failing step released.
TEST_P(FailedStep, PrintsNothingAndEndsWithZero) {
  const std::string call = GetParam();
  sim::FailCall(call, call == "GetDIBits" ? 2 : 1);  // the bits, not the header
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe"), 0);
  EXPECT_TRUE(sim::gdi::Documents().empty());
  EXPECT_EQ(sim::Leaks(), "");
}

// The API name serves as the case name, which works because test names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(RunTest, FailedStep,
                         ::testing::Values("GetWindowDC", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                           "GetObjectA", "GetDIBits", "StartDocA"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---- Interactive mode ----

TEST_F(RunTest, TheDialogShowsTheOptionsAndTheDefaultPrinter) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "0");
  // The starting values 9 and -5 differ from the expected results, so the checks below also fail
  // if the script never ran.
  UINT fit = 9, center = 9, entire = 9;
  std::string name;
  INT_PTR init = -5;
  sim::dialog::QueueScript([&](HWND d) {
    fit = sim::dialog::Check(d, IDC_FIT_TO_PAGE);
    center = sim::dialog::Check(d, IDC_CENTER);
    entire = sim::dialog::Check(d, IDC_ENTIRE_WINDOW);
    name = sim::dialog::ItemText(d, IDC_PRINTER_NAME);
    init = sim::dialog::Sessions().back().init_result;
    sim::dialog::Press(d, IDCANCEL);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe -o");
  // Only Center was stored, so the 1 for the other two shows that a missing value counts as on.
  EXPECT_EQ(fit, 1u);
  EXPECT_EQ(center, 0u);
  EXPECT_EQ(entire, 1u);
  EXPECT_EQ(name, "Laser");
  EXPECT_EQ(init, 0) << "the dialog manager does not set the focus";
  ASSERT_EQ(sim::dialog::Sessions().size(), 1u);
  const sim::dialog::Session& s = sim::dialog::Sessions()[0];
  EXPECT_EQ(s.template_id, 101u);
  EXPECT_EQ(s.parent, nullptr);
  EXPECT_EQ(s.param, 0);
  EXPECT_EQ(s.instance, ProgramInstance);
}

// How the dialog is cancelled: the "&Annulla" button (or Esc), or the close
// box (the script just ends).
class Cancel : public RunTest, public ::testing::WithParamInterface<bool> {};

// The script first clears the fit box, so there is a changed check to lose. Cancelling must leave
// SnapshotOptions.FitToPage at 1 and must not even try to create the registry key.
TEST_P(Cancel, BeepsOnceAndPrintsAndWritesNothing) {
  const bool button = GetParam();
  sim::dialog::QueueScript([button](HWND d) {
    sim::dialog::Click(d, IDC_FIT_TO_PAGE);
    if (button) sim::dialog::Press(d, IDCANCEL);
  });
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe x"), 0);
  EXPECT_EQ(sim::dialog::Sessions().at(0).result, 0);
  EXPECT_EQ(sim::user::Beeps(), (std::vector<UINT>{0xFFFFFFFFu}));
  EXPECT_TRUE(sim::gdi::Documents().empty());
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby"));
  EXPECT_EQ(sim::CountCalls("RegCreateKeyExA"), 0);
  EXPECT_EQ(sim::CountCalls("Sleep"), 0);
  EXPECT_EQ(SnapshotOptions.FitToPage, 1) << "the options do not change";
}

INSTANTIATE_TEST_SUITE_P(RunTest, Cancel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "ByTheButton" : "ByTheCloseBox");
                         });

// The click turns Center from its default 1 to 0. The same run already uses it: the picture keeps
// its fitted size of 4960 x 3720 but sits at y = 0 instead of 1648.
TEST_F(RunTest, OkStoresTheChecksAsAVolatileKeyAndPrintsWithThem) {
  sim::dialog::QueueScript([](HWND d) {
    sim::dialog::Click(d, IDC_CENTER);
    EXPECT_EQ(sim::dialog::Press(d, IDOK), 1);
  });
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe /i"), 0);
  EXPECT_EQ(sim::dialog::Sessions().at(0).result, 1);
  const std::string key = kOptionsKey;
  // The stored bytes include the terminating zero, so the expected string is given the explicit
  // length 2; built from the literal alone it would end at the zero.
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, key, "FitToPage"), std::string("1\0", 2));
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, key, "Center"), std::string("0\0", 2));
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, key, "EntireWindow"), std::string("1\0", 2));
  EXPECT_TRUE(sim::reg::IsVolatile(HKEY_LOCAL_MACHINE, key));
  // The three options and nothing else, as texts.
  EXPECT_EQ(sim::reg::ValueNames(HKEY_LOCAL_MACHINE, key),
            (std::vector<std::string>{"Center", "EntireWindow", "FitToPage"}));
  for (const char* name : {"FitToPage", "Center", "EntireWindow"})
    EXPECT_EQ(sim::reg::ValueType(HKEY_LOCAL_MACHINE, key, name), static_cast<DWORD>(REG_SZ)) << name;
  const sim::gdi::Stretch& s = OnlyStretch();
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{0, 0, 4960, 3720}))
      << "fitted at the top-left";
  EXPECT_TRUE(sim::user::Beeps().empty());
  EXPECT_EQ(sim::Leaks(), "");
}

// The key exists before the run but holds no values, so finding all three afterwards shows that OK
// writes unchanged defaults too.
TEST_F(RunTest, OkWritesAllThreeValuesAlsoWhenNothingChanged) {
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kOptionsKey, false);
  sim::dialog::QueueScript([](HWND d) { sim::dialog::Press(d, IDOK); });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  for (const char* name : {"FitToPage", "Center", "EntireWindow"})
    EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, name), std::string("1\0", 2));
  EXPECT_FALSE(sim::reg::IsVolatile(HKEY_LOCAL_MACHINE, kOptionsKey)) << "an existing key keeps its kind";
}

// The third check state is neither on nor off; it is stored as "0" and the capture drops from 400
// to 392 pixels wide.
TEST_F(RunTest, AnIndeterminateCheckBoxCountsAsOff) {
  sim::dialog::QueueScript([](HWND d) {
    sim::dialog::SetCheck(d, IDC_ENTIRE_WINDOW, BST_INDETERMINATE);
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  EXPECT_EQ(SnapshotOptions.EntireWindow, 0);
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, "EntireWindow"), std::string("0\0", 2));
  EXPECT_EQ(OnlyStretch().header.biWidth, 392) << "client area only";
}

// Creating the key fails, yet the cleared fit box takes effect: the bitmap keeps its 400 pixels
// and is centred at (4960 - 400) / 2 = 2280.
TEST_F(RunTest, AStoreThatCannotBeWrittenStillAppliesTheOptionsToThisRun) {
  sim::reg::DenyCreate(HKEY_LOCAL_MACHINE, "Software");
  sim::dialog::QueueScript([](HWND d) {
    sim::dialog::Click(d, IDC_FIT_TO_PAGE);
    sim::dialog::Press(d, IDOK);
  });
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe 1"), 0);
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, kOptionsKey));
  const sim::gdi::Stretch& s = OnlyStretch();
  EXPECT_EQ(s.width, 400) << "not fitted";
  EXPECT_EQ(s.x, 2280) << "centred";
}

// The options are stored even though the run ends with the warning, so the user's checks are not
// lost for want of a printer.
TEST_F(RunTest, OkWithoutAPrinterStoresTheOptionsAndWarns) {
  sim::comdlg::SetDefaultPrinter("");
  std::string name;
  sim::dialog::QueueScript([&](HWND d) {
    name = sim::dialog::ItemText(d, IDC_PRINTER_NAME);
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  EXPECT_EQ(name, "Nessuna stampante disponibile.");
  EXPECT_TRUE(sim::reg::HasValue(HKEY_LOCAL_MACHINE, kOptionsKey, "Center"));
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Nessuna stampante selezionata!");
  EXPECT_TRUE(sim::gdi::Documents().empty());
}

TEST_F(RunTest, PrintSetupChoosesAnotherPrinterAndShowsItsName) {
  std::string after;
  INT_PTR handled = 0;
  sim::dialog::QueueScript([&](HWND d) {
    // The answer is queued before the button is pressed, because Press runs the setup dialog to
    // its end before it returns.
    sim::comdlg::QueueSetupChoice("Getto");
    handled = sim::dialog::Press(d, IDC_PRINT_SETUP);
    after = sim::dialog::ItemText(d, IDC_PRINTER_NAME);
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(after, "Getto");
  // The first call is the request for the default printer, so the setup opened by the button is at
  // index 1.
  ASSERT_EQ(sim::comdlg::PrintDlgCalls().size(), 2u);
  const sim::comdlg::PrintDlgCall& setup = sim::comdlg::PrintDlgCalls()[1];
  EXPECT_EQ(setup.flags, 0x140u);
  EXPECT_EQ(setup.owner, sim::dialog::Sessions().at(0).dialog);
  EXPECT_EQ(setup.named_printer, "Laser") << "starts from the current printer";
  EXPECT_TRUE(setup.had_devmode);
  EXPECT_EQ(sim::gdi::Documents().at(0).printer, "Getto");
  const sim::gdi::Stretch& s = OnlyStretch();
  // On Getto's 2400 x 3300 page the width limits again: 2400 * 300 / 400 = 1800 high, and (3300 -
  // 1800) / 2 = 750 from the top.
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}),
            (std::vector<int>{0, 750, 2400, 1800})) << "laid out for that printer";
  EXPECT_TRUE(sim::user::Beeps().empty());
  EXPECT_EQ(sim::Leaks(), "") << "the device context of the printer replaced, too";
}

TEST_F(RunTest, ACancelledSetupKeepsTheEarlierPrinterWithoutABeep) {
  std::vector<std::string> names;
  sim::dialog::QueueScript([&](HWND d) {
    sim::comdlg::QueueSetupCancel();
    sim::dialog::Press(d, IDC_PRINT_SETUP);
    names.push_back(sim::dialog::ItemText(d, IDC_PRINTER_NAME));
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  EXPECT_EQ(names, (std::vector<std::string>{"Laser"}));
  // The name is set once when the dialog opens and once after the cancelled setup, hence two equal
  // entries.
  std::vector<std::string> texts = sim::CallDetails("SetDlgItemTextA");
  EXPECT_EQ(texts, (std::vector<std::string>{"1002=Laser", "1002=Laser"})) << "shown again";
  EXPECT_TRUE(sim::user::Beeps().empty());
  EXPECT_EQ(sim::gdi::Documents().at(0).printer, "Laser");
}

// A cancelled setup beeps here, unlike in the test above, because there is no earlier printer to
// fall back on. The second setup then proves that the open dialog can still lead to a printed
// page.
TEST_F(RunTest, ASetupThatLeavesNoPrinterBeepsAndTheDialogStaysOpen) {
  sim::comdlg::SetDefaultPrinter("");
  bool still_open = false;
  std::string name;
  sim::dialog::QueueScript([&](HWND d) {
    sim::comdlg::QueueSetupCancel();
    sim::dialog::Press(d, IDC_PRINT_SETUP);
    still_open = !sim::dialog::Sessions().back().ended;
    name = sim::dialog::ItemText(d, IDC_PRINTER_NAME);
    sim::comdlg::QueueSetupChoice("Getto");
    sim::dialog::Press(d, IDC_PRINT_SETUP);
    sim::dialog::Press(d, IDOK);
  });
  RunGlimmo(ProgramInstance, "Glimmo.exe 1");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(name, "Nessuna stampante disponibile.");
  EXPECT_EQ(sim::user::Beeps(), (std::vector<UINT>{0xFFFFFFFFu}));
  EXPECT_EQ(sim::gdi::Documents().at(0).printer, "Getto");
}

// Unlike a cancel, which beeps and shows no box, a dialog that fails to open gives the warning
// without a beep, even though Laser is the default printer.
TEST_F(RunTest, ADialogThatCannotBeCreatedGoesOnToTheWarning) {
  sim::FailCall("DialogBoxParamA");
  EXPECT_EQ(RunGlimmo(ProgramInstance, "Glimmo.exe 1"), 0);
  EXPECT_TRUE(sim::user::Beeps().empty());
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Nessuna stampante selezionata!");
  EXPECT_TRUE(sim::gdi::Documents().empty());
}

// Opens the dialog procedure directly on the plain fixture, so no capture or print job follows.
TEST_F(GlimmoTest, OtherCommandsAndMessagesAreNotHandled) {
  HWND dialog = nullptr;
  std::vector<INT_PTR> results;
  sim::dialog::QueueScript([&](HWND d) {
    dialog = d;
    results.push_back(sim::dialog::Press(d, IDC_FIT_TO_PAGE));
    results.push_back(sim::dialog::Press(d, 4));
    results.push_back(sim::dialog::Send(d, WM_CLOSE, 0, 0));
    results.push_back(sim::dialog::Send(d, 0x0200, 0, 0));
    // The high word (the notification) does not matter.
    results.push_back(sim::dialog::Send(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, 1), 0));
  });
  DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(IDD_OPTIONS), nullptr, OptionsDialogProc, 0);
  EXPECT_EQ(results, (std::vector<INT_PTR>{0, 0, 0, 0, 1}));
  EXPECT_EQ(sim::dialog::Sessions().at(0).result, 0);
}

}  // namespace
