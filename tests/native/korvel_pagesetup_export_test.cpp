// KorvelExecWBPageSetup against the simulated machine: what the dialog opens
// on, what is remembered before it, and what after OK or cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/native/korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "print_library/settings/process_state.h"
#include "print_library/exports/print_exports.h"
#include "print_library/request/apply.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/query_exports.h"

using namespace korvel_test;
using sim::pagesetup::Answer;

namespace {

// Runs the page-setup export against a simulated machine with two printers, a browser version and
// a scripted dialog. A test arranges printers, registry values or Remembered... globals, may queue
// the dialog's answer, and then calls the export; the answer has to be queued first, because the
// dialog runs inside that call. Afterwards the test compares the recorded dialog with the globals,
// which carry settings from one request to the next. A call with no answer queued returns 0, so
// tests that look at the opening state leave the answer out. The parameterized classes below
// derive from this fixture and add a table of cases.
class PageSetupExport : public KorvelMachine {
 protected:
  // The two printers differ in paper, orientation and port list, so a result shows which of them
  // it came from. TheDialogIsOfTheSystemsForm calls this again after sim::Reset(), so everything
  // the tests rely on has to be built here.
  void SetUp() override {
    KorvelMachine::SetUp();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Office", DMPAPER_LETTER, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    InstallPrinter(Printer("Printer B", DMPAPER_A4), "winspool, LPT1:, FILE:");
    SetDefaultPrinter("Office");
  }

  // Expects exactly one dialog on record, so a test that runs the export several times has to
  // reset the machine between runs.
  const sim::pagesetup::Shown& Dialog() {
    EXPECT_EQ(sim::pagesetup::Dialogs().size(), 1u);
    return sim::pagesetup::Dialogs().back();
  }

  // The dialog's device names: "driver|device|port" (UTF-8), read by the
  // offsets at the head of the block, which count the characters of the
  // dialog's form (WCHARs for the Unicode dialog); "bad block" when an offset
  // or name leaves it.
  std::string DevNames() {
    const std::vector<BYTE>& block = Dialog().devnames;
    const size_t unit = Dialog().wide ? 2 : 1;
    // A DEVNAMES block starts with four 16-bit words: the offsets of driver, device and port, then
    // a flags word. Fewer than 8 bytes cannot hold them.
    if (block.size() < 8) return "bad block";
    std::string out;
    for (int i = 0; i < 3; ++i) {
      // Offsets are little-endian and count characters, hence the factor. For "winspool",
      // "Office", "Ne01:" packed in order, the ANSI offsets are 8, 17 and 24; the wide ones are 4,
      // 13 and 20, which is bytes 8, 26 and 40.
      const size_t at = (block[2 * i] | (block[2 * i + 1] << 8)) * unit;
      std::u16string name;
      size_t end = at;
      for (; end + unit <= block.size(); end += unit) {
        const char16_t c = unit == 2 ? static_cast<char16_t>(block[end] | (block[end + 1] << 8)) : block[end];
        if (!c) break;
        name.push_back(unit == 2 ? c : sim::text::FromAnsi(std::string(1, static_cast<char>(c)))[0]);
      }
      // An offset below 8 would point into the header. The second test catches both an offset
      // beyond the block and a name with no terminator, since in either case the loop ends without
      // reaching a zero character.
      if (at < 8 || end + unit > block.size()) return "bad block";
      // The bar is written even when a name is empty, so a block without driver and port reads
      // "|Printer B|".
      out += (i ? "|" : "") + sim::text::ToUtf8(name);
    }
    return out;
  }

  // The public part of the driver's device mode in the dialog's layout: a
  // wide one holds its two names in twice the bytes.
  size_t PublicSizeShown(WORD ansi_public_size) {
    if (!Dialog().wide) return ansi_public_size;
    // Each of the two names takes 32 bytes in the ANSI layout and 64 in the wide one, so a name
    // that lies wholly before the cut adds 32 bytes.
    const size_t name = offsetof(DEVMODEA, dmSpecVersion), form = offsetof(DEVMODEA, dmFormName),
                 after_form = offsetof(DEVMODEA, dmLogPixels);
    // Three places where the driver's part can end. Up to the form name only the device name has
    // grown: 44 becomes 76. Inside the form name each further ANSI byte counts double: 80 becomes
    // 70 + 32 + 20 = 122. Past it both names have grown: the full 156 becomes 220, the size of
    // DEVMODEW.
    if (ansi_public_size <= form) return ansi_public_size + name;
    if (ansi_public_size <= after_form) return form + name + 2 * (ansi_public_size - form);
    return ansi_public_size + 2 * name;
  }

  // Sets nothing but the kind. Choices left unset stay as the dialog opened:
  // OpensOnTheUsersOwnDefaults gets its 3 copies back through such an answer.
  static Answer Ok() {
    Answer a;
    a.kind = Answer::Ok;
    return a;
  }
};

// The numbers are thousandths of an inch in the order left, top, right, bottom, while the text
// holds hundredths in the order left, right, top, bottom. So "50|50|75|100" gives left 500, top
// 750, right 500, bottom 1000.
struct MarginsText {
  const char* name;
  const char* margins;
  int left, top, right, bottom;
};
// googletest prints a failing case through this operator; without it the struct would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const MarginsText& c) { return out << c.name; }

class MarginsTextOpensTheDialog : public PageSetupExport,
                                  public ::testing::WithParamInterface<MarginsText> {};

TEST_P(MarginsTextOpensTheDialog, AndIsRemembered) {
  const MarginsText& c = GetParam();
  EXPECT_EQ(KorvelExecWBPageSetup(c.margins, "", 1, "Printer B"), 0);
  const auto& shown = Dialog();
  // The unit flag matters as much as the margins: without it the dialog would take the unit from
  // the user's locale, and 500 could mean 5 mm instead of half an inch.
  EXPECT_EQ(shown.Flags, DWORD(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES));
  EXPECT_EQ(shown.rtMargin.left, c.left);
  EXPECT_EQ(shown.rtMargin.top, c.top);
  EXPECT_EQ(shown.rtMargin.right, c.right);
  EXPECT_EQ(shown.rtMargin.bottom, c.bottom);
  EXPECT_EQ(RememberedMargins, (MarginRect{c.left, c.top, c.right, c.bottom}));
}

// In "10|20" the only bar ends the left field and the rest goes to the bottom, so top and right
// are 0. In "0.5|1|1|1" the fraction is cut before scaling, so left is 0 and not 5. The name
// becomes part of the test's name and must therefore be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(PageSetupExport, MarginsTextOpensTheDialog,
                         ::testing::Values(MarginsText{"FourSides", "50|50|75|100", 500, 750, 500, 1000},
                                           MarginsText{"TwoSides", "10|20", 100, 0, 0, 200},
                                           MarginsText{"Fractions", "0.5|1|1|1", 0, 10, 10, 10}),
                         [](const ::testing::TestParamInfo<MarginsText>& i) { return i.param.name; });

TEST_F(PageSetupExport, BrowserMarginsWhenNoneGivenNorRemembered) {
  for (const char* name : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    SetPageSetupValue(name, "0.750000");
  // Overwrites one of the four values just set, so that a mix-up of top with another side would
  // show: 0.5 inch becomes 500, the others 750.
  SetPageSetupValue("margin_top", "0.500000");
  KorvelExecWBPageSetup(nullptr, nullptr, 1, nullptr);
  const auto& shown = Dialog();
  EXPECT_EQ(shown.rtMargin.left, 750);
  EXPECT_EQ(shown.rtMargin.top, 500);
  EXPECT_EQ(shown.rtMargin.right, 750);
  EXPECT_EQ(shown.rtMargin.bottom, 750);
  EXPECT_EQ(RememberedMargins, (MarginRect{750, 500, 750, 750}));
}

TEST_F(PageSetupExport, RememberedMarginsWhenNoneGiven) {
  // A decoy: were the browser's value preferred to the remembered margins, left would come out as
  // 750 instead of 100. The margins text of two blanks counts as none given.
  SetPageSetupValue("margin_left", "0.750000");
  RememberedMargins = MarginRect{100, 200, 300, 400};
  KorvelExecWBPageSetup("  ", "", 1, "");
  const auto& shown = Dialog();
  EXPECT_EQ(shown.rtMargin.left, 100);
  EXPECT_EQ(shown.rtMargin.top, 200);
  EXPECT_EQ(shown.rtMargin.right, 300);
  EXPECT_EQ(shown.rtMargin.bottom, 400);
}

// "Office" is a landscape printer, "Printer B" a portrait one.
struct OrientationArgument {
  const char* name;
  int orientation;
  const char* printer;
  short expected;
};
std::ostream& operator<<(std::ostream& out, const OrientationArgument& c) { return out << c.name; }

class OrientationFromTheArgument : public PageSetupExport,
                                   public ::testing::WithParamInterface<OrientationArgument> {};

// Of the values tried, 2 alone means landscape; 0, 1, 3 and -1 all give portrait. The landscape
// "Office" shows that the printer's own orientation is overridden, not just used when the argument
// is odd.
TEST_P(OrientationFromTheArgument, NeverThePrinters) {
  const OrientationArgument& c = GetParam();
  KorvelExecWBPageSetup("", "", c.orientation, c.printer);
  EXPECT_EQ(Dialog().DevMode().dmOrientation, c.expected);
  EXPECT_EQ(RememberedDeviceSettings.orientation, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    PageSetupExport, OrientationFromTheArgument,
    ::testing::Values(OrientationArgument{"ZeroOnLandscape", 0, "Office", DMORIENT_PORTRAIT},
                      OrientationArgument{"OneOnLandscape", 1, "Office", DMORIENT_PORTRAIT},
                      OrientationArgument{"ThreeOnLandscape", 3, "Office", DMORIENT_PORTRAIT},
                      OrientationArgument{"TwoOnLandscape", 2, "Office", DMORIENT_LANDSCAPE},
                      OrientationArgument{"TwoOnPortrait", 2, "Printer B", DMORIENT_LANDSCAPE},
                      OrientationArgument{"MinusOneOnPortrait", -1, "Printer B", DMORIENT_PORTRAIT}),
    [](const ::testing::TestParamInfo<OrientationArgument>& i) { return i.param.name; });

class PaperByName : public PageSetupExport, public ::testing::WithParamInterface<const char*> {};

// "Office" holds Letter, so A4 can only come from the argument. No answer is queued and the call
// returns 0, yet code 9 (A4) stays remembered, because the passed paper is stored before the
// dialog runs.
TEST_P(PaperByName, InAnyCaseEvenWhenCancelled) {
  EXPECT_EQ(KorvelExecWBPageSetup("", GetParam(), 1, "Office"), 0);
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 9);
}

std::string PaperSpelling(const ::testing::TestParamInfo<const char*>& i) {
  // Looked up by the case's position, so this list must keep the order and length of the values in
  // the instantiation below.
  const char* const names[] = {"Upper", "Lower", "Blanks"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(PageSetupExport, PaperByName, ::testing::Values("A4", "a4", "  A4\t"),
                         PaperSpelling);

TEST_F(PageSetupExport, PaperNotInTheTableKeepsThePrintersPaper) {
  // An unknown paper name does not count as "none given": the remembered A3 is wiped to 0 instead
  // of being used, and the dialog shows the printer's Letter. Compare the next test, where an
  // empty text keeps the remembered paper.
  RememberedDeviceSettings.paper_code = DMPAPER_A3;
  KorvelExecWBPageSetup("", "Executive", 1, "Office");
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 0);
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_LETTER);
}

TEST_F(PageSetupExport, RememberedPaperWhenNoneGiven) {
  RememberedDeviceSettings.paper_code = DMPAPER_A5;
  KorvelExecWBPageSetup("", "", 1, "Office");
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, DMPAPER_A5);
}

TEST_F(PageSetupExport, WithoutPaperTheDialogOpensOnThePrintersPaper) {
  // Code 8 is A3, so the A4 expected below shows that the value was ignored. The printer's paper
  // is shown but not remembered: the code stays 0.
  SetPageSetupValue("paper_size", "8");  // read only on exactly 5.5
  KorvelExecWBPageSetup("", "", 1, "Printer B");
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 0);
}

struct DevicesEntryCase {
  const char* name;
  const char* printer;
  const char* entry;  // nullptr: no entry
  const char* devnames;
};
std::ostream& operator<<(std::ostream& out, const DevicesEntryCase& c) { return out << c.name; }

class DeviceNames : public PageSetupExport, public ::testing::WithParamInterface<DevicesEntryCase> {};

TEST_P(DeviceNames, BuiltFromTheDevicesEntry) {
  const DevicesEntryCase& c = GetParam();
  // SetUp has already given both printers an entry, so the case without one has to remove it.
  if (c.entry) sim::profile::Set("devices", c.printer, c.entry);
  else sim::profile::Remove("devices", c.printer);
  sim::profile::Set("devices", "Other", "winspool,LPT3:");  // the list stays non-empty
  KorvelExecWBPageSetup("", "", 1, c.printer);
  const auto& shown = Dialog();
  // The dialog may resize or replace both blocks, which is why they are handed over as movable
  // global memory.
  EXPECT_TRUE(shown.devnames_moveable);
  EXPECT_EQ(DevNames(), c.devnames);
  EXPECT_TRUE(shown.devmode_moveable);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.DevMode().dmDeviceName)), c.printer);
}

// With several ports the first is taken and the blank after the comma dropped. Without an entry
// the driver and port are empty, but the device is still named, so the dialog can find the
// printer.
INSTANTIATE_TEST_SUITE_P(
    PageSetupExport, DeviceNames,
    ::testing::Values(DevicesEntryCase{"DriverAndPort", "Office", "winspool,Ne01:", "winspool|Office|Ne01:"},
                      DevicesEntryCase{"FirstOfTwoPorts", "Printer B", "winspool, LPT1:, FILE:",
                                       "winspool|Printer B|LPT1:"},
                      DevicesEntryCase{"NoEntry", "Printer B", nullptr, "|Printer B|"}),
    [](const ::testing::TestParamInfo<DevicesEntryCase>& i) { return i.param.name; });

TEST_F(PageSetupExport, DeviceModeCopiedAtTheReportedSize) {
  sim::spool::PrinterSpec wanted = Printer("Wide", DMPAPER_LEGAL);
  // Private driver data follows the public part, so a block of the plain structure size would cut
  // it off. Here the dialog must get 220 + 300 = 520 bytes.
  wanted.driver_extra = 300;
  InstallPrinter(wanted, "winspool,LPT9:");
  KorvelExecWBPageSetup("", "", 1, "Wide");
  const auto& shown = Dialog();
  EXPECT_TRUE(shown.wide);
  EXPECT_EQ(shown.devmode.size(), sizeof(DEVMODEW) + 300);
  EXPECT_EQ(shown.DevMode().dmPaperSize, DMPAPER_LEGAL);
}

// A driver whose device mode ends early: the dialog gets the block as the
// driver gave it, with the members it holds set and its private bytes
// untouched; after OK only the members it holds are read back, and the
// others keep what was remembered before the dialog (copies: unset).
struct ShortDeviceMode {
  const char* what;
  // Counted in the ANSI layout, where the orientation fills bytes 44-45, the paper 46-47 and the
  // copies 54-55. So 46 just takes in the orientation, 48 the paper and 56 the copies, while 55
  // holds only half of the copies, which counts as not holding them.
  WORD public_size;
  WORD driver_extra;
  short shown_orientation, shown_paper;  // 0: the block does not hold it
  int orientation, paper_code, copies;   // remembered after OK
};
std::ostream& operator<<(std::ostream& out, const ShortDeviceMode& c) { return out << c.what; }

class ShortDeviceModeInTheDialog : public PageSetupExport,
                                   public ::testing::WithParamInterface<ShortDeviceMode> {};

TEST_P(ShortDeviceModeInTheDialog, IsEditedAndReadOnlyWhereItHoldsTheMember) {
  const ShortDeviceMode& c = GetParam();
  sim::spool::PrinterSpec wanted = Printer("Short", DMPAPER_A4);
  // Differs from the 4 in the answer and from the unset 0, so the remembered count shows where it
  // came from.
  wanted.copies = 3;
  wanted.public_size = c.public_size;
  wanted.driver_extra = c.driver_extra;
  InstallPrinter(wanted, "winspool,LPT2:");
  Answer a = Ok();
  a.orientation = DMORIENT_PORTRAIT;
  a.paper_code = DMPAPER_A3;
  a.copies = 4;
  sim::pagesetup::QueueAnswer(a);
  // Landscape (2) and Legal (5) are remembered before the dialog; the answer then says portrait
  // (1), A3 (8) and 4 copies. What a case expects is therefore the answer's value for members the
  // block holds and 2, 5 and 0 for the rest.
  EXPECT_EQ(KorvelExecWBPageSetup("", "Legal", 2, "Short"), 1);

  const auto& shown = Dialog();
  const size_t public_size = PublicSizeShown(c.public_size);
  // Fatal on purpose: the next line cuts the block at public_size, which would run past the end of
  // a shorter one.
  ASSERT_EQ(shown.devmode.size(), public_size + c.driver_extra);
  const std::string driver_private(shown.devmode.begin() + public_size, shown.devmode.end());
  // The simulated driver fills its private bytes with this pattern. The literal has 16 characters,
  // so a case may ask for at most 16 private bytes.
  EXPECT_EQ(driver_private, std::string("abcdefghijklmnop", c.driver_extra));
  if (c.shown_orientation) {
    EXPECT_EQ(shown.DevMode().dmOrientation, c.shown_orientation);
  }
  if (c.shown_paper) {
    EXPECT_EQ(shown.DevMode().dmPaperSize, c.shown_paper);
  }
  EXPECT_EQ(RememberedDeviceSettings.orientation, c.orientation);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, c.paper_code);
  EXPECT_EQ(RememberedDeviceSettings.copies, c.copies);
  EXPECT_EQ(RememberedPrinterName, "Short");
}

// With 46 bytes the orientation follows the answer to 1 while the paper stays at Legal, 5. The
// descriptions hold blanks and commas, which a test name cannot, so CaseName is used here in place
// of the plain lambda.
INSTANTIATE_TEST_SUITE_P(
    PageSetupExport, ShortDeviceModeInTheDialog,
    ::testing::Values(ShortDeviceMode{"ends before the orientation", 44, 0, 0, 0, 2, 5, 0},
                      ShortDeviceMode{"ends before the orientation, private bytes", 44, 16, 0, 0, 2, 5, 0},
                      ShortDeviceMode{"the orientation only", 46, 16, 2, 0, 1, 5, 0},
                      ShortDeviceMode{"and the paper", 48, 16, 2, 5, 1, 8, 0},
                      ShortDeviceMode{"half of the copies", 55, 0, 2, 5, 1, 8, 0},
                      ShortDeviceMode{"up to the copies", 56, 16, 2, 5, 1, 8, 4}),
    CaseName<ShortDeviceMode>);

TEST_F(PageSetupExport, CancelKeepsWhatWasRememberedBeforeTheDialog) {
  // Copies and paper width have no argument of their own, so a cancel must leave them alone.
  // Printer, margins, orientation and paper are stored from the arguments before the dialog, and a
  // cancel does not take them back.
  RememberedDeviceSettings.copies = 4;
  RememberedDeviceSettings.paper_width = 1234;
  sim::pagesetup::QueueAnswer(Answer());  // cancel
  EXPECT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Printer B"), 0);
  EXPECT_EQ(RememberedPrinterName, "Printer B");
  EXPECT_EQ(RememberedMargins, (MarginRect{500, 750, 500, 1000}));
  EXPECT_EQ(RememberedDeviceSettings.orientation, 2);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 9);
  EXPECT_EQ(RememberedDeviceSettings.copies, 4);
  EXPECT_EQ(RememberedDeviceSettings.paper_width, 1234);
}

TEST_F(PageSetupExport, NextRequestWithNothingOfItsOwnUsesWhatCancelLeft) {
  for (const char* name : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    SetPageSetupValue(name, "0.250000");
  sim::pagesetup::QueueAnswer(Answer());  // cancel
  ASSERT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Printer B"), 0);

  // A request with empty texts falls back on the remembered values. The 0.25 inch margins in the
  // registry are there to be overwritten, so margins of 0.5, 0.75 and 1 can only come from the
  // cancelled call.
  PageSettings request{"", "", "", "", 1, ""};
  const AppliedRequest backup = ApplyPageSettings(request, ProcessRequestContext());
  // Nine bytes are the eight characters and the terminating zero, which is stored as part of a
  // registry string. The remembered 500 thousandths become "0.500000".
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, "margin_left"),
            std::string("0.500000", 9));
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, "margin_top"),
            std::string("0.750000", 9));
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, "margin_bottom"),
            std::string("1.000000", 9));
  // rfind with position 0 can match only at the start, so this tests for a prefix: the default
  // printer's entry begins with its name and a comma.
  EXPECT_EQ(sim::profile::Get("windows", "device").rfind("Printer B,", 0), 0u);
  EXPECT_EQ(sim::spool::DefaultDevMode("Printer B").dmPaperSize, DMPAPER_A4);
  // The applied request changed the default printer of the simulated machine; the backup brings
  // "Office" back.
  RestorePageSettings(backup);
  EXPECT_EQ(sim::profile::Get("windows", "device").rfind("Office,", 0), 0u);
}

// A cancel remembers the passed paper as a code, not as a size: the size query
// works the size out from the printer's paper, turned by the remembered
// orientation, and that paper's code replaces the passed one for the name
// query and for the next request alike.
TEST_F(PageSetupExport, SizeQueryAfterACancelReplacesThePassedPaper) {
  sim::pagesetup::QueueAnswer(Answer());  // cancel
  ASSERT_EQ(KorvelExecWBPageSetup("", "Legal", 2, "Printer B"), 0);
  char text[64];
  // The order of the three queries is the point. The name query first answers with the passed
  // Legal; the size query then overwrites the remembered code, and the same name query gives A4.
  ASSERT_EQ(KorvelGetPaperName(text), 1);
  EXPECT_STREQ(text, "Legal");
  ASSERT_EQ(KorvelGetPaperSize(2, text), 1);
  // Unit 2 is hundredths of an inch, padded to six digits: 11.69 by 8.27 inches. The long side
  // comes first because orientation 2 was remembered.
  EXPECT_STREQ(text, "001169|000827");  // Printer B's A4, landscape
  ASSERT_EQ(KorvelGetPaperName(text), 1);
  EXPECT_STREQ(text, "A4");

  PageSettings request{"", "", "", "", 1, ""};
  const AppliedRequest backup = ApplyPageSettings(request, ProcessRequestContext());
  EXPECT_EQ(sim::spool::DefaultDevMode("Printer B").dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(sim::spool::DefaultDevMode("Printer B").dmOrientation, DMORIENT_PORTRAIT);
  RestorePageSettings(backup);
}

TEST_F(PageSetupExport, OkRemembersEverythingTheDialogChose) {
  // Each choice differs from what the call passes or what was remembered, so values left over from
  // before the dialog would fail. The paper size is taken as the dialog gives it, in thousandths
  // of an inch, and not turned for landscape.
  Answer a = Ok();
  a.margins = RECT{250, 300, 350, 400};
  a.paper_size = POINT{8270, 11690};
  a.orientation = DMORIENT_LANDSCAPE;
  a.paper_code = DMPAPER_A4;
  a.copies = 3;
  sim::pagesetup::QueueAnswer(a);
  EXPECT_EQ(KorvelExecWBPageSetup("", "Letter", 1, "Office"), 1);
  EXPECT_EQ(RememberedMargins, (MarginRect{250, 300, 350, 400}));
  EXPECT_EQ(RememberedDeviceSettings.paper_width, 8270);
  EXPECT_EQ(RememberedDeviceSettings.paper_height, 11690);
  EXPECT_EQ(RememberedDeviceSettings.orientation, 2);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 9);
  EXPECT_EQ(RememberedDeviceSettings.copies, 3);
  EXPECT_EQ(RememberedPrinterName, "Office");
}

TEST_F(PageSetupExport, OkAfterChoosingAnotherPrinter) {
  Answer a = Ok();
  // "Office" is remembered before the dialog opens, so after OK the name must be replaced by the
  // one in the dialog's device names.
  a.device = "Printer B";
  a.copies = 2;
  sim::pagesetup::QueueAnswer(a);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, "Office"), 1);
  EXPECT_EQ(RememberedPrinterName, "Printer B");
  EXPECT_EQ(RememberedDeviceSettings.copies, 2);
  // The blocks the dialog handed back are freed too (checked at tear-down).
}

// After OK the remembered printer is the device that the dialog's device names
// give. Device names that cannot be read give none: the printer remembered
// before the dialog is not kept in its place, and the next printer query asks
// for the default printer again.
struct UnreadableDeviceNames {
  const char* what;
  // No value leaves the dialog's own names in place, as the lock case needs; an empty vector means
  // that the dialog gives back no block at all.
  std::optional<std::vector<BYTE>> devnames;
  bool lock_fails;
};
std::ostream& operator<<(std::ostream& out, const UnreadableDeviceNames& c) { return out << c.what; }

class OkWithUnreadableDeviceNames : public PageSetupExport,
                                    public ::testing::WithParamInterface<UnreadableDeviceNames> {};

TEST_P(OkWithUnreadableDeviceNames, ForgetsThePrinter) {
  Answer a = Ok();
  a.copies = 2;
  a.devnames = GetParam().devnames;
  a.devnames_lock_fails = GetParam().lock_fails;
  sim::pagesetup::QueueAnswer(a);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, "Printer B"), 1);
  // The name remembered before the dialog was "Printer B"; keeping it would claim a choice that
  // could not be read. The empty name makes the query below fall back to the default.
  EXPECT_EQ(RememberedPrinterName, "");
  EXPECT_EQ(RememberedDeviceSettings.copies, 2);  // the other choices are taken
  // Filled in advance so that a query that wrote nothing would be noticed.
  char name[300] = "unchanged";
  EXPECT_EQ(KorvelGetPrinterName(name), 1);
  EXPECT_STREQ(name, "Office");
}

// Five bytes are too few for the header, whatever the offsets say. In the last case the device
// offset is 0x40, or 64 characters, in a block of 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    PageSetupExport, OkWithUnreadableDeviceNames,
    ::testing::Values(
        UnreadableDeviceNames{"the block cannot be locked", std::nullopt, true},
        UnreadableDeviceNames{"no block", std::vector<BYTE>{}, false},
        UnreadableDeviceNames{"shorter than its offsets", std::vector<BYTE>{8, 0, 9, 0, 10}, false},
        UnreadableDeviceNames{"device offset past its end",
                              std::vector<BYTE>{8, 0, 0x40, 0, 0x41, 0, 0, 0, 'w', 0}, false}),
    CaseName<UnreadableDeviceNames>);

// Which printer the dialog opens on: the one given, else the one remembered,
// else the default.
struct PrinterChoice {
  const char* name;
  const char* remembered;
  const char* given;
  const char* devnames;
  const char* remembered_after;
};
std::ostream& operator<<(std::ostream& out, const PrinterChoice& c) { return out << c.name; }

class PrinterChoiceOrder : public PageSetupExport,
                           public ::testing::WithParamInterface<PrinterChoice> {};

TEST_P(PrinterChoiceOrder, GivenThenRememberedThenDefault) {
  const PrinterChoice& c = GetParam();
  RememberedPrinterName = c.remembered;
  KorvelExecWBPageSetup("", "", 1, c.given);
  EXPECT_EQ(DevNames(), c.devnames);
  EXPECT_EQ(RememberedPrinterName, c.remembered_after);
}

// In the last case another printer is remembered, so the given one has to win. Its surrounding
// blanks are removed before it is looked up, and the trimmed name is what gets remembered.
INSTANTIATE_TEST_SUITE_P(
    PageSetupExport, PrinterChoiceOrder,
    ::testing::Values(
        PrinterChoice{"TheDefault", "", "", "winspool|Office|Ne01:", "Office"},
        PrinterChoice{"TheRemembered", "Printer B", nullptr, "winspool|Printer B|LPT1:", "Printer B"},
        PrinterChoice{"TheGivenTrimmed", "Printer B", " Office ", "winspool|Office|Ne01:", "Office"}),
    [](const ::testing::TestParamInfo<PrinterChoice>& i) { return i.param.name; });

TEST_F(PageSetupExport, ExactlyFiveFiveTakesPrinterAndPaperFromThePageSetupValues) {
  // "5.5000" counts as 5.5, so the trailing zeros do not matter. Paper code 11 is A5, which
  // neither printer has as its own.
  InstallBrowser("5.5000");
  SetPageSetupValue("printer", "Printer B");
  SetPageSetupValue("paper_size", "11");
  KorvelExecWBPageSetup("", "", 1, "");
  EXPECT_EQ(RememberedPrinterName, "Printer B");
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 0);  // the browser's paper is not remembered
}

TEST_F(PageSetupExport, ExactlyFiveFiveWithEmptyPrinterValueUsesTheDefault) {
  InstallBrowser("5.5");
  // A value that is present but empty counts as no printer, and the choice moves on to the
  // default.
  SetPageSetupValue("printer", "");
  KorvelExecWBPageSetup("", "", 1, "");
  EXPECT_EQ(RememberedPrinterName, "Office");
}

TEST_F(PageSetupExport, OtherVersionsIgnoreThePageSetupPrinter) {
  // A small difference is enough: 5.50001 is no longer 5.5, and the "printer" value is ignored.
  InstallBrowser("5.50001");
  SetPageSetupValue("printer", "Printer B");
  KorvelExecWBPageSetup("", "", 1, "");
  EXPECT_EQ(RememberedPrinterName, "Office");
}

TEST_F(PageSetupExport, PrinterThatCannotBeOpenedFallsBackToTheDefault) {
  // The name is not installed. The fallback shows both in the dialog and in the remembered name,
  // so later requests do not meet the bad name again.
  KorvelExecWBPageSetup("", "", 1, "Nowhere");
  EXPECT_EQ(RememberedPrinterName, "Office");
  EXPECT_EQ(DevNames(), "winspool|Office|Ne01:");
}

TEST_F(PageSetupExport, NoPrinterThatOpensRunsTheDialogUnprepared) {
  // Neither the given printer nor the default can be opened, so there is nothing to prepare. The
  // dialog still runs, but without blocks, without the passed margins and without the unit flag.
  SetDefaultPrinter("Gone");
  sim::pagesetup::QueueAnswer(Ok());
  EXPECT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Nowhere"), 1);
  const auto& shown = Dialog();
  EXPECT_EQ(shown.Flags, DWORD(PSD_MARGINS));
  EXPECT_FALSE(shown.has_devmode);
  EXPECT_FALSE(shown.has_devnames);
  EXPECT_EQ(shown.rtMargin.left, 0);
  // After OK the values are read from the blocks that the dialog made itself: 1 is Letter, not the
  // passed A4, and the name below comes from there too.
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 1);  // now the dialog's own device mode
  EXPECT_EQ(RememberedPrinterName, "Default Printer");
}

TEST_F(PageSetupExport, NoPrinterInstalledShowsTheMessageAndStillTheDialog) {
  // Both entries have to go, since it is the empty device list that brings up the message. Nothing
  // passed is remembered in that case.
  sim::profile::Remove("devices", "Office");
  sim::profile::Remove("devices", "Printer B");
  EXPECT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Office"), 0);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "No Printer");
  EXPECT_EQ(sim::user::MessageBoxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_FALSE(Dialog().has_devmode);
  EXPECT_EQ(RememberedPrinterName, "");
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 0);
  EXPECT_EQ(RememberedMargins, (MarginRect{0, 0, 0, 0}));
}

TEST_F(PageSetupExport, NoDeviceModeRemembersOnlyThePrinter) {
  sim::spool::PrinterSpec wanted = Printer("Mute");
  // The driver reports a size of 0, so no device mode can be fetched. The printer's name is stored
  // before that step, while orientation, paper and margins come after it, which is why they stay
  // 0.
  wanted.devmode_size_zero = true;
  InstallPrinter(wanted, "winspool,LPT5:");
  EXPECT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Mute"), 0);
  EXPECT_EQ(RememberedPrinterName, "Mute");
  EXPECT_FALSE(Dialog().has_devmode);
  EXPECT_EQ(Dialog().Flags, DWORD(PSD_MARGINS));
  EXPECT_EQ(RememberedDeviceSettings.orientation, 0);
  EXPECT_EQ(RememberedMargins, (MarginRect{0, 0, 0, 0}));
}

TEST_F(PageSetupExport, FailedVersionCheckShowsNoDialog) {
  BreakBrowserVersion();
  EXPECT_EQ(KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Office"), 0);
  EXPECT_TRUE(sim::pagesetup::Dialogs().empty());
  EXPECT_EQ(RememberedPrinterName, "");
  // The version check comes before any work on printers, so its failure leaves the globals
  // untouched.
  EXPECT_EQ(CallsOfEitherForm("OpenPrinter"), 0);
}

TEST_F(PageSetupExport, DialogThatFailsGivesZero) {
  Answer a;
  // A dialog that fails returns 0 just as a cancel does, and the printer stored before it stays
  // remembered.
  a.kind = Answer::Fail;
  sim::pagesetup::QueueAnswer(a);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, "Office"), 0);
  EXPECT_EQ(RememberedPrinterName, "Office");
}

// Even after OK with every argument given, the export changes only the process's own remembered
// state. Writing to the registry and the printer is left to ApplyPageSettings.
TEST_F(PageSetupExport, ChangesNoRegistryValueNorPrinterDefault) {
  SetPageSetupValue("margin_left", "0.750000");
  sim::pagesetup::QueueAnswer(Ok());
  KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Printer B");
  EXPECT_EQ(sim::CountCalls("RegSetValueExA"), 0);
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"), 0);
  EXPECT_EQ(CallsOfEitherForm("WriteProfileString"), 0);
  EXPECT_EQ(sim::spool::DefaultDevMode("Printer B").dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(PageSetupExport, PrinterIsClosedBeforeTheDialog) {
  sim::pagesetup::QueueAnswer(Ok());
  KorvelExecWBPageSetup("", "", 1, "Office");
  // Starts as true so that the test also fails if no dialog call was recorded.
  bool open_at_dialog = true;
  int open = 0;
  // Keeps a running balance of opens and closes and notes it when the dialog is called. Closing
  // the printer later would leave the same total but fail here.
  for (const sim::Call& call : sim::Calls()) {
    if (IsCallOf(call.name, "OpenPrinter")) ++open;
    if (call.name == "ClosePrinter") --open;
    if (IsCallOf(call.name, "PageSetupDlg")) open_at_dialog = open != 0;
  }
  EXPECT_FALSE(open_at_dialog);
}

TEST_F(PageSetupExport, LongPrinterNameIsHandledWhole) {
  // dmDeviceName holds 32 characters, so a name of 3000 can come back whole only through the
  // device names. Its port offset of about 3000 still fits in 16 bits.
  std::string name(3000, 'L');
  InstallPrinter(Printer(name), "winspool,LPT1:");
  Answer a = Ok();
  sim::pagesetup::QueueAnswer(a);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, name.c_str()), 1);
  EXPECT_EQ(DevNames(), "winspool|" + name + "|LPT1:");
  EXPECT_EQ(RememberedPrinterName, name);
}

// The dialog of the system's form: the Unicode one on the NT family, with a
// wide device mode and device names whose offsets count WCHARs; the ANSI one
// on the 95/98 family, whose functions are stubs, and where the system lacks
// PageSetupDlgW. The device mode is the driver's in the dialog's layout.
TEST_F(PageSetupExport, TheDialogIsOfTheSystemsForm) {
  struct System {
    const char* what;
    std::function<void()> arrange;
    // Decides both which dialog function is expected and in which layout the blocks are read.
    bool wide;
    size_t devmode_size;
  };
  const System systems[] = {
      {"NT", [] {}, true, sizeof(DEVMODEW) + 16},
      {"95/98", [] { OnWindows98(); }, false, sizeof(DEVMODEA) + 16},
      {"NT without PageSetupDlgW", [] { sim::modules::Remove("comdlg32.dll", "PageSetupDlgW"); }, false,
       sizeof(DEVMODEA) + 16},
  };
  for (const System& system : systems) {
    SCOPED_TRACE(system.what);
    // Dialog() and CountCalls() expect a single run, so each system starts from an empty machine.
    // The system is arranged after SetUp, which would otherwise build over it.
    sim::Reset();
    SetUp();
    system.arrange();
    Answer a = Ok();
    a.orientation = DMORIENT_PORTRAIT;
    a.copies = 2;
    sim::pagesetup::QueueAnswer(a);
    EXPECT_EQ(KorvelExecWBPageSetup("", "A5", 2, "Printer B"), 1);
    const auto& shown = Dialog();
    EXPECT_EQ(shown.wide, system.wide);
    EXPECT_EQ(sim::CountCalls(system.wide ? "PageSetupDlgW" : "PageSetupDlgA"), 1);
    EXPECT_EQ(shown.devmode.size(), system.devmode_size);
    EXPECT_EQ(shown.DevMode().dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(shown.DevMode().dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(system.wide ? sim::text::ToUtf8(shown.DevModeW().dmDeviceName)
                          : std::string(reinterpret_cast<const char*>(shown.DevMode().dmDeviceName)),
              "Printer B");
    EXPECT_EQ(DevNames(), "winspool|Printer B|LPT1:");
    // Three names with their terminators: "winspool" 9, "Printer B" 10, "LPT1:" 6, together 25
    // characters. The header is 8 bytes in both forms, so the block has 58 bytes when wide and 33
    // when ANSI, with no padding.
    const size_t block = system.wide ? 8 + 2 * (9 + 10 + 6) : 8 + 9 + 10 + 6;
    EXPECT_EQ(shown.devnames.size(), block);
    // What the user chose, read back in the same layout.
    EXPECT_EQ(RememberedDeviceSettings.orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(RememberedDeviceSettings.paper_code, DMPAPER_A5);
    EXPECT_EQ(RememberedDeviceSettings.copies, 2);
    EXPECT_EQ(RememberedPrinterName, "Printer B");
  }
}

// The dialog opens on the device mode the user's programs see: the user's
// own defaults where there are any, which it leaves as they are.
TEST_F(PageSetupExport, OpensOnTheUsersOwnDefaults) {
  // Only the user's copy is edited. The printer's global defaults stay at A4, so A5 and 3 copies
  // in the dialog must come from the user's own settings, and the last check shows that the global
  // ones were not touched.
  sim::spool::EditUserDevMode("Printer B", [](DEVMODEA& d) {
    d.dmPaperSize = DMPAPER_A5;
    d.dmCopies = 3;
  });
  sim::pagesetup::QueueAnswer(Ok());
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, "Printer B"), 1);
  EXPECT_EQ(Dialog().DevMode().dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(Dialog().DevMode().dmCopies, 3);
  EXPECT_EQ(RememberedDeviceSettings.copies, 3);
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"), 0);
  EXPECT_EQ(sim::spool::GlobalDevMode("Printer B").dmPaperSize, DMPAPER_A4);
}

// A printer named outside the code page: the dialog opens on it, and a
// printer of such a name that the user chooses in it is remembered whole.
TEST_F(PageSetupExport, APrinterNamedInAnyScriptIsShownAndRememberedWhole) {
  const std::u16string greek = u"\u0395\u03BA\u03C4\u03C5\u03C0\u03C9\u03C4\u03AE\u03C2 2";  // Εκτυπωτής 2
  const std::u16string chinese = u"\u6253\u5370\u673A \u2192 B";                                 // 打印机 → B
  for (const std::u16string& name : {greek, chinese}) {
    sim::spool::PrinterSpec wanted = Printer("");
    wanted.wide_name = name;
    sim::spool::AddPrinter(wanted);
    sim::profile::Set("devices", name, u"winspool,Ne02:");
  }
  Answer a = Ok();
  // The user picks the other printer, so the name shown and the name remembered differ and cannot
  // be confused.
  a.device_w = chinese;
  a.driver = "winspool";
  a.port = "Ne03:";
  sim::pagesetup::QueueAnswer(a);
  const std::u16string wide_greek = greek;
  // Copied unit by unit, because WCHAR and char16_t are distinct types; the zero has to be added
  // by hand, as the range does not include it.
  std::vector<WCHAR> argument(wide_greek.begin(), wide_greek.end());
  argument.push_back(0);
  EXPECT_EQ(KorvelExecWBPageSetupW(nullptr, nullptr, 1, argument.data()), 1);
  const auto& shown = Dialog();
  ASSERT_TRUE(shown.wide);
  EXPECT_EQ(DevNames(), "winspool|" + sim::text::ToUtf8(greek) + "|Ne02:");
  // At 11 characters the Greek name fits the 32 of dmDeviceName, so it is compared whole.
  EXPECT_EQ(std::u16string(shown.DevModeW().dmDeviceName), greek);
  // The global holds UTF-8, which keeps characters outside the code page; the wide query below
  // turns it back into the same UTF-16 text.
  EXPECT_EQ(RememberedPrinterName, sim::text::ToUtf8(chinese));
  WCHAR buffer[300] = {0};
  EXPECT_EQ(KorvelGetPrinterNameW(buffer), 1);
  EXPECT_EQ(sim::text::Of(buffer), chinese);
}

TEST_F(PageSetupExport, EveryFailingCallReleasesWhatWasTaken) {
  // Fail each platform call of a full run in turn: nothing may leak, a failed
  // version check or dialog gives 0, and any other failing step leaves the
  // dialog to run on what the export could prepare, giving 1.
  int result = -1;
  // The first function rebuilds the machine and queues OK for each run, the second makes the call,
  // and the third judges the result knowing which call was made to fail.
  ForEachInjectedFailure(
      [this] {
        SetUp();
        sim::pagesetup::QueueAnswer(Ok());
      },
      [&] { result = KorvelExecWBPageSetup("50|50|75|100", "A4", 2, "Printer B"); },
      [&](const InjectedCall& call) {
        // The calls that belong to the version check are worked out from the normal run and
        // compared by index, since a name alone would not tell where in the run a call was made.
        const bool fails_the_export =
            fault_test::VersionCheckFailures(*call.normal).count(call.index) != 0 ||
            IsCallOf(call.name, "PageSetupDlg");
        EXPECT_EQ(result, fails_the_export ? 0 : 1);
        EXPECT_EQ(sim::Leaks(), "");
      });
}

}  // namespace
