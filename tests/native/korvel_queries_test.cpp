// The six settings queries against the simulated machine: answers from the
// remembered settings, fetched from their homes when unset, in three units.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "tests/native/korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "print_library/settings/process_state.h"
#include "print_library/exports/query_exports.h"

using namespace korvel_test;

namespace {

// A caller's buffer filled with a sentinel, to show that exactly the text and
// its zero were written.
struct Buffer {
  // Longer than any text these tests expect, the longest being the 1000-character printer name, so
  // the byte after the terminator still lies inside the array.
  char bytes[4096];
  Buffer() { std::memset(bytes, '#', sizeof bytes); }
  // strnlen stops at the array's end, so a query that writes no zero gives a 4096-character text
  // and a failed comparison instead of a read past the buffer.
  std::string Text() const { return std::string(bytes, strnlen(bytes, sizeof bytes)); }
  // Two bytes are enough to catch a written text: even an empty one puts its zero in the first
  // byte.
  bool Untouched() const { return bytes[0] == '#' && bytes[1] == '#'; }
  // The byte after the terminator is still the sentinel.
  bool WrittenExactly() const {
    size_t n = strnlen(bytes, sizeof bytes);
    // The bound is tested first, so bytes[n + 1] is not read when the text fills the array. For
    // "A4", n is 2, byte 2 must be zero and byte 3 still '#'.
    return n + 1 < sizeof bytes && bytes[n] == 0 && bytes[n + 1] == '#';
  }
};

// The machine most of these tests start from: browser 6.0, default printer Office (Letter,
// portrait, 2 copies) and a second printer that differs in paper and orientation, so an answer
// taken from the wrong one shows.
class Queries : public KorvelMachine {
 protected:
  void SetUp() override {
    // Clears what the library remembers before anything is installed. Without it a value
    // remembered in an earlier test would be returned in place of the one this machine holds.
    KorvelMachine::SetUp();
    InstallBrowser("6.0");
    sim::spool::PrinterSpec office = Printer("Office", DMPAPER_LETTER);
    office.copies = 2;
    InstallPrinter(office, "winspool,Ne01:");
    InstallPrinter(Printer("Printer B", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,LPT1:");
    SetDefaultPrinter("Office");
  }
};

// --- KorvelGetMargins ---

TEST_F(Queries, MarginsInTheThreeUnits) {
  // Margins are held in thousandths of an inch and written left, right, top, bottom, while
  // MarginRect lists left, top, right, bottom. For 750 the units give 750 * 96 / 1000 = 72 pixels,
  // 750 / 10 = 75 hundredths of an inch, and 750 * 0.254 = 190.5 tenths of a millimetre, cut to
  // 190. Units 4 and 0 are unknown: the text is empty but the result is still 1.
  const struct {
    int unit;
    const char* expected;
  } cases[] = {
      {1, "000072|000072|000048|000096"},
      {2, "000075|000075|000050|000100"},
      {3, "000190|000190|000127|000254"},
      {4, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    // All four sides are nonzero, so they count as set and the page-setup values, which this test
    // leaves missing, do not matter.
    RememberedMargins = MarginRect{750, 500, 750, 1000};
    Buffer out;
    EXPECT_EQ(KorvelGetMargins(c.unit, out.bytes), 1);
    EXPECT_EQ(out.Text(), c.expected);
    EXPECT_TRUE(out.WrittenExactly());
  }
}

// Left and right scale by the horizontal 120 dpi, top and bottom by the vertical 144: left 1000
// gives 120, right 250 gives 30, top 500 gives 72 and bottom 2000 gives 288. Unequal resolutions
// make a swapped axis visible.
TEST_F(Queries, MarginPixelsUseTheScreensResolutionPerAxis) {
  sim::gdi::SetScreenDpi(120, 144);
  RememberedMargins = MarginRect{1000, 500, 250, 2000};
  Buffer out;
  KorvelGetMargins(1, out.bytes);
  EXPECT_EQ(out.Text(), "000120|000030|000072|000288");
  // The screen's device context must be given back by the time the query returns, not merely by
  // the end of the test.
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 0);
}

// Division cuts toward zero and the sign comes in front of six full digits: left -15 becomes -1,
// written "-000001", while top -5 becomes a plain zero with no sign. The right margin, 30, is the
// second field.
TEST_F(Queries, NegativeMarginsKeepTheirSign) {
  RememberedMargins = MarginRect{-15, -5, 30, 0};
  Buffer out;
  KorvelGetMargins(2, out.bytes);
  EXPECT_EQ(out.Text(), "-000001|000003|000000|000000");
}

TEST_F(Queries, MarginsFetchedFromTheBrowserAndRemembered) {
  // The browser keeps inches as decimal text, so "0.75" is remembered as 750. The bottom margin is
  // then overwritten with a different value to show that it lands in the last field, and that
  // trailing decimals make no difference.
  for (const char* name : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    SetPageSetupValue(name, "0.75");
  SetPageSetupValue("margin_bottom", "1.000000");
  Buffer out;
  EXPECT_EQ(KorvelGetMargins(2, out.bytes), 1);
  EXPECT_EQ(out.Text(), "000075|000075|000075|000100");
  EXPECT_EQ(RememberedMargins, (MarginRect{750, 750, 750, 1000}));
  // Once remembered, a change of the browser's values is not seen.
  SetPageSetupValue("margin_left", "2.0");
  Buffer again;
  KorvelGetMargins(2, again.bytes);
  EXPECT_EQ(again.Text(), "000075|000075|000075|000100");
}

// Zero doubles as the mark for "unset". Text that is no number reads as zero, as a missing value
// does, so nothing is kept and the second call picks up the corrected 0.5 inch as 500, written as
// 50 hundredths.
TEST_F(Queries, MarginsThatComeOutZeroStayUnsetAndAreReadAgain) {
  SetPageSetupValue("margin_left", "abc");
  Buffer out;
  KorvelGetMargins(2, out.bytes);
  EXPECT_EQ(out.Text(), "000000|000000|000000|000000");
  SetPageSetupValue("margin_left", "0.5");
  Buffer again;
  KorvelGetMargins(2, again.bytes);
  EXPECT_EQ(again.Text(), "000050|000000|000000|000000");
}

// The settings are fetched before the unit is looked at, so a bad unit still has the side effect
// of remembering: 0.25 inch becomes 250, and Office's Letter paper gives a width of 8500. Later
// calls with a valid unit rely on these.
TEST_F(Queries, UnknownUnitGivesEmptyTextButFillsTheSettings) {
  SetPageSetupValue("margin_top", "0.25");
  Buffer out;
  EXPECT_EQ(KorvelGetMargins(9, out.bytes), 1);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(out.WrittenExactly());
  EXPECT_EQ(RememberedMargins.top, 250);

  Buffer paper;
  EXPECT_EQ(KorvelGetPaperSize(9, paper.bytes), 1);
  EXPECT_EQ(paper.Text(), "");
  EXPECT_EQ(RememberedDeviceSettings.paper_width, 8500);
}

// --- KorvelGetPaperSize ---

struct PrinterPaper {
  const char* name;
  const char* printer;
  short paper;
  short orientation;
  int unit;
  const char* expected;
};
// gtest prints a failing parameter through this operator; without it the struct would appear as
// raw bytes. It has to stay in the struct's namespace to be found.
std::ostream& operator<<(std::ostream& out, const PrinterPaper& c) { return out << c.name; }

class PaperSizeOfThePrintersPaper : public Queries,
                                    public ::testing::WithParamInterface<PrinterPaper> {};

// Asking for the size also fills in the paper code, the orientation and the printer's name,
// because each is needed on the way: the name to reach the device mode, the code to look up the
// size, the orientation to decide on a swap.
TEST_P(PaperSizeOfThePrintersPaper, InTheUnitAskedAndRemembered) {
  const PrinterPaper& c = GetParam();
  InstallPrinter(Printer(c.printer, c.paper, c.orientation), "winspool,LPT1:");
  SetDefaultPrinter(c.printer);
  Buffer out;
  EXPECT_EQ(KorvelGetPaperSize(c.unit, out.bytes), 1);
  EXPECT_EQ(out.Text(), c.expected);
  EXPECT_TRUE(out.WrittenExactly());
  EXPECT_EQ(RememberedDeviceSettings.paper_code, c.paper);
  EXPECT_EQ(RememberedDeviceSettings.orientation, c.orientation);
  EXPECT_EQ(RememberedPrinterName, c.printer);
}

// The table's sizes are in thousandths of an inch. A4 is 8270 by 11690 there, so tenths of a
// millimetre come out as 2100 and 2969, not the metric 2970, and pixels at 96 dpi as 793 (from
// 793.92) and 1122. Landscape Letter puts the 11-inch side first.
INSTANTIATE_TEST_SUITE_P(
    Queries, PaperSizeOfThePrintersPaper,
    ::testing::Values(
        PrinterPaper{"LetterHundredths", "Letter", DMPAPER_LETTER, DMORIENT_PORTRAIT, 2, "000850|001100"},
        PrinterPaper{"LetterTenthsOfMm", "Letter", DMPAPER_LETTER, DMORIENT_PORTRAIT, 3, "002159|002794"},
        PrinterPaper{"LetterLandscape", "Letter", DMPAPER_LETTER, DMORIENT_LANDSCAPE, 2, "001100|000850"},
        PrinterPaper{"A4TenthsOfMm", "A4", DMPAPER_A4, DMORIENT_PORTRAIT, 3, "002100|002969"},
        PrinterPaper{"A4Pixels", "A4", DMPAPER_A4, DMORIENT_PORTRAIT, 1, "000793|001122"}),
    [](const ::testing::TestParamInfo<PrinterPaper>& i) { return i.param.name; });

TEST_F(Queries, PaperSizeFromTheDialogAsksNeitherPrinterNorTable) {
  RememberedDeviceSettings.paper_width = 5000;
  RememberedDeviceSettings.paper_height = 7000;
  RememberedDeviceSettings.paper_code = 77;
  Buffer out;
  EXPECT_EQ(KorvelGetPaperSize(2, out.bytes), 1);
  EXPECT_EQ(out.Text(), "000500|000700");
  EXPECT_EQ(CallsOfEitherForm("DocumentProperties"), 0);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, 77);
}

// With no width remembered, the printer is asked afresh and its Letter overrides the remembered
// A3. KorvelGetPaperName differs: it answers from a remembered code.
TEST_F(Queries, PaperSizeReplacesTheRememberedPaperCode) {
  RememberedDeviceSettings.paper_code = DMPAPER_A3;
  Buffer out;
  KorvelGetPaperSize(2, out.bytes);
  EXPECT_EQ(RememberedDeviceSettings.paper_code, DMPAPER_LETTER);
  EXPECT_EQ(out.Text(), "000850|001100");
}

TEST_F(Queries, PaperOutsideTheTableGivesZeroAndIsTriedAgain) {
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& dm) { dm.dmPaperSize = 4; });
  Buffer out;
  EXPECT_EQ(KorvelGetPaperSize(3, out.bytes), 1);
  EXPECT_EQ(out.Text(), "000000|000000");
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& dm) { dm.dmPaperSize = DMPAPER_A5; });
  Buffer again;
  KorvelGetPaperSize(2, again.bytes);
  EXPECT_EQ(again.Text(), "000583|000827");
}

TEST_F(Queries, PaperSizeSwapsUnlessPortrait) {
  // A failed orientation query (0) swaps as landscape does.
  RememberedDeviceSettings.orientation = 3;
  Buffer out;
  KorvelGetPaperSize(2, out.bytes);
  EXPECT_EQ(out.Text(), "001100|000850");
}

TEST_F(Queries, ExactlyFiveFivePaperComesFromThePageSetupValue) {
  InstallBrowser("5.5");
  SetPageSetupValue("paper_size", "9");
  SetPageSetupValue("orientation", "1");
  Buffer out;
  EXPECT_EQ(KorvelGetPaperSize(3, out.bytes), 1);
  EXPECT_EQ(out.Text(), "002100|002969");
  EXPECT_EQ(CallsOfEitherForm("DocumentProperties"), 0);

  Buffer name;
  EXPECT_EQ(KorvelGetPaperName(name.bytes), 1);
  EXPECT_EQ(name.Text(), "A4");
}

// --- KorvelGetPaperName ---

TEST_F(Queries, PaperNameFromThePrinterAndRemembered) {
  Buffer out;
  EXPECT_EQ(KorvelGetPaperName(out.bytes), 1);
  EXPECT_EQ(out.Text(), "Letter");
  EXPECT_TRUE(out.WrittenExactly());
  EXPECT_EQ(RememberedDeviceSettings.paper_code, DMPAPER_LETTER);
}

// A missing value leaves a code that is not in the table. That gives the text "Unknown" with
// result 1, unlike a missing device mode, where the result is 0 and the buffer is left alone.
TEST_F(Queries, PaperNameOutsideTheTableIsUnknown) {
  InstallBrowser("5.5");  // and no "paper_size" value
  Buffer out;
  EXPECT_EQ(KorvelGetPaperName(out.bytes), 1);
  EXPECT_EQ(out.Text(), "Unknown");
}

// --- KorvelGetOrientation ---

TEST_F(Queries, OrientationFromThePrinterThenRemembered) {
  SetDefaultPrinter("Printer B");
  EXPECT_EQ(KorvelGetOrientation(), 2);
  EXPECT_EQ(RememberedDeviceSettings.orientation, 2);
  // The driver's setting changes after the first answer; the second call must still give
  // landscape, since a remembered orientation is not fetched again.
  sim::spool::EditDefaultDevMode("Printer B", [](DEVMODEA& dm) { dm.dmOrientation = 1; });
  EXPECT_EQ(KorvelGetOrientation(), 2);
}

struct OrientationValue {
  const char* name;
  const char* value;  // nullptr: no value
  int expected;
};
std::ostream& operator<<(std::ostream& out, const OrientationValue& c) { return out << c.name; }

class ExactlyFiveFiveOrientation : public Queries,
                                   public ::testing::WithParamInterface<OrientationValue> {};

TEST_P(ExactlyFiveFiveOrientation, ComesFromThePageSetupValue) {
  InstallBrowser("5.5000");
  if (GetParam().value) SetPageSetupValue("orientation", GetParam().value);
  EXPECT_EQ(KorvelGetOrientation(), GetParam().expected);
  EXPECT_EQ(CallsOfEitherForm("DocumentProperties"), 0);
}

// A missing value gives 0, the same number that stands for an unset orientation.
INSTANTIATE_TEST_SUITE_P(Queries, ExactlyFiveFiveOrientation,
                         ::testing::Values(OrientationValue{"Landscape", "2", 2},
                                           OrientationValue{"Portrait", "1", 1},
                                           OrientationValue{"Missing", nullptr, 0}),
                         [](const ::testing::TestParamInfo<OrientationValue>& i) { return i.param.name; });

// --- KorvelGetCopies ---

TEST_F(Queries, CopiesFromThePrinterThenRemembered) {
  EXPECT_EQ(KorvelGetCopies(), 2);
  EXPECT_EQ(RememberedDeviceSettings.copies, 2);
}

TEST_F(Queries, ExactlyFiveFiveEmptyPrinterValueOpensNoPrinterForTheCopies) {
  InstallBrowser("5.5");
  SetPageSetupValue("printer", "");
  // No printer, no device mode, no copies; an empty name would have opened
  // the print server rather than a printer.
  EXPECT_EQ(KorvelGetCopies(), 0);
  EXPECT_EQ(CallsOfEitherForm("OpenPrinter"), 0);
}

// Version 5.5 changes where the printer's name comes from, but the copies are still read from that
// printer's device mode, unlike the paper and the orientation.
TEST_F(Queries, CopiesIgnoreExactlyFiveFive) {
  InstallBrowser("5.5");
  SetPageSetupValue("printer", "Office");
  EXPECT_EQ(KorvelGetCopies(), 2);
}

// --- a driver whose device modes are short ---

// A member that the driver's device mode does not reach (past the size it
// reported, or past its public part, where its private bytes lie) counts as
// unset: the orientation and the copies are 0 and the paper is not known.
// The public size and private bytes of the driver's device mode, and what the
// queries then give.
struct ShortDeviceMode {
  const char* what;
  WORD public_size;
  WORD driver_extra;
  int orientation, copies;
  const char* paper_name;
  const char* paper_size;  // hundredths of an inch
};
std::ostream& operator<<(std::ostream& out, const ShortDeviceMode& c) { return out << c.what; }

class MembersPastTheDriversDeviceMode : public Queries,
                                        public ::testing::WithParamInterface<ShortDeviceMode> {};

// The four queries run in turn on one process state, so the size is worked out with the
// orientation and paper code the earlier queries may have remembered. A query whose member is out
// of reach still succeeds: the name and size calls return 1.
TEST_P(MembersPastTheDriversDeviceMode, CountAsUnset) {
  const ShortDeviceMode& c = GetParam();
  sim::spool::PrinterSpec wanted = Printer("Short", DMPAPER_A4, DMORIENT_LANDSCAPE);
  wanted.copies = 3;
  wanted.public_size = c.public_size;
  wanted.driver_extra = c.driver_extra;
  InstallPrinter(wanted, "winspool,LPT2:");
  SetDefaultPrinter("Short");
  EXPECT_EQ(KorvelGetOrientation(), c.orientation);
  EXPECT_EQ(KorvelGetCopies(), c.copies);
  Buffer name, size;
  EXPECT_EQ(KorvelGetPaperName(name.bytes), 1);
  EXPECT_EQ(name.Text(), c.paper_name);
  EXPECT_EQ(KorvelGetPaperSize(2, size.bytes), 1);
  EXPECT_EQ(size.Text(), c.paper_size);
}

// In DEVMODEA the orientation takes bytes 44 to 45, the paper size 46 to 47 and the copies 54 to
// 55, so a member counts once the public size reaches 46, 48 or 56. At 55 one byte of the copies
// is missing and they give 0. Rows with 16 private bytes have memory where the member would lie,
// yet it must not be read as that member. A4 is landscape here, hence 1169 before 827.
INSTANTIATE_TEST_SUITE_P(
    Queries, MembersPastTheDriversDeviceMode,
    ::testing::Values(
        ShortDeviceMode{"ends before the orientation", 44, 0, 0, 0, "Unknown", "000000|000000"},
        ShortDeviceMode{"ends before the orientation, private bytes", 44, 16, 0, 0, "Unknown",
                        "000000|000000"},
        ShortDeviceMode{"the orientation only", 46, 16, 2, 0, "Unknown", "000000|000000"},
        ShortDeviceMode{"and the paper", 48, 0, 2, 0, "A4", "001169|000827"},
        ShortDeviceMode{"half of the copies", 55, 16, 2, 0, "A4", "001169|000827"},
        ShortDeviceMode{"up to the copies", 56, 0, 2, 3, "A4", "001169|000827"},
        ShortDeviceMode{"whole", sizeof(DEVMODEA), 16, 2, 3, "A4", "001169|000827"}),
    CaseName<ShortDeviceMode>);

// --- KorvelGetPrinterName ---

TEST_F(Queries, PrinterNameIsTheDefaultPrinterThenRemembered) {
  Buffer out;
  EXPECT_EQ(KorvelGetPrinterName(out.bytes), 1);
  EXPECT_EQ(out.Text(), "Office");
  EXPECT_TRUE(out.WrittenExactly());
  // Changing the default printer after the first answer must not change the second, because the
  // name is now remembered.
  SetDefaultPrinter("Printer B");
  Buffer again;
  KorvelGetPrinterName(again.bytes);
  EXPECT_EQ(again.Text(), "Office");
}

TEST_F(Queries, ExactlyFiveFivePrinterNameFromThePageSetupValue) {
  InstallBrowser("5.5");
  SetPageSetupValue("printer", "Printer B");
  Buffer out;
  EXPECT_EQ(KorvelGetPrinterName(out.bytes), 1);
  EXPECT_EQ(out.Text(), "Printer B");
}

TEST_F(Queries, ExactlyFiveFiveEmptyPrinterValueAsksNoDefaultPrinter) {
  InstallBrowser("5.5");
  SetPageSetupValue("printer", "");
  Buffer out;
  EXPECT_EQ(KorvelGetPrinterName(out.bytes), 1);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(out.WrittenExactly());
  EXPECT_EQ(CallsOfEitherForm("GetProfileString"), 0);
  // Still unset, so the next call tries again.
  SetPageSetupValue("printer", "Office");
  Buffer again;
  KorvelGetPrinterName(again.bytes);
  EXPECT_EQ(again.Text(), "Office");
}

TEST_F(Queries, LongPrinterNamesAreWrittenWholeAndUsedWhole) {
  // Longer than the 256 characters the library's own callers used to allow.
  std::string name(1000, 'N');
  sim::spool::PrinterSpec wanted = Printer(name, DMPAPER_A5);
  wanted.copies = 7;
  InstallPrinter(wanted, "winspool,LPT1:");
  // The default printer is still Office, with 2 copies on Letter. Getting 7 copies and A5 below
  // therefore means the whole 1000-character name reached the spooler; a shortened one would match
  // no installed printer.
  RememberedPrinterName = name;  // as the page-setup dialog leaves it
  Buffer out;
  EXPECT_EQ(KorvelGetPrinterName(out.bytes), 1);
  EXPECT_EQ(out.Text(), name);
  EXPECT_TRUE(out.WrittenExactly());
  EXPECT_EQ(KorvelGetCopies(), 7);
  Buffer paper;
  EXPECT_EQ(KorvelGetPaperName(paper.bytes), 1);
  EXPECT_EQ(paper.Text(), "A5");
}

// --- the version check and the printer's device mode, query by query ---

// One query with the caller's buffer: its result, and the buffer's text or
// nullptr when the buffer must be left alone.
struct QueryCase {
  const char* name;
  std::function<void()> arrange;
  std::function<int(char*)> query;
  int result;
  const char* text;
  size_t message_boxes;
  std::function<void()> after = nullptr;  // what the query must leave remembered
};

std::ostream& operator<<(std::ostream& out, const QueryCase& c) { return out << c.name; }

class QueryTable : public Queries, public ::testing::WithParamInterface<QueryCase> {
 protected:
  // Each test prepares its fault first and then calls this, so arrange runs last before the query
  // and sets just the remembered state. Message boxes are counted for the whole test, which makes
  // an unexpected one a failure too.
  void Run() {
    const QueryCase& c = GetParam();
    c.arrange();
    Buffer out;
    EXPECT_EQ(c.query(out.bytes), c.result);
    if (c.text) {
      EXPECT_EQ(out.Text(), c.text);
      EXPECT_TRUE(out.WrittenExactly());
    } else {
      EXPECT_TRUE(out.Untouched());
    }
    if (c.after) c.after();
    EXPECT_EQ(sim::user::MessageBoxes().size(), c.message_boxes);
  }
};

// gtest builds the test's name from this, so a row's name may hold letters, digits and
// underscores, and must be unique within its table.
std::string CaseName(const ::testing::TestParamInfo<QueryCase>& info) { return info.param.name; }

// The version check fails (its key holds no value): a query that needs it
// gives 0 and leaves the buffer alone, with the check's one message; a query
// answering from what it remembers, where it needs no check, answers.
class VersionGate : public QueryTable {};

TEST_P(VersionGate, DecidesWhetherTheQueryAnswers) {
  BreakBrowserVersion();
  Run();
}

// Remembered margins, paper names and copies answer without the check. A remembered orientation or
// printer name is not enough: those queries check first and give 0 with one message. Where the
// check fails, there is one message and not two, even when one query works through another.
INSTANTIATE_TEST_SUITE_P(
    Queries, VersionGate,
    ::testing::Values(
        QueryCase{"Margins", [] { RememberedMargins = MarginRect{100, 100, 100, 100}; },
                  [](char* b) { return KorvelGetMargins(2, b); }, 1, "000010|000010|000010|000010", 0},
        QueryCase{"PaperSize", [] { RememberedDeviceSettings.paper_width = 5000; },
                  [](char* b) { return KorvelGetPaperSize(2, b); }, 0, nullptr, 1},
        QueryCase{"KnownPaperName", [] { RememberedDeviceSettings.paper_code = 62; },
                  [](char* b) { return KorvelGetPaperName(b); }, 1, "B5(JIS) Transverse", 0},
        QueryCase{"UnsetPaperName", [] {}, [](char* b) { return KorvelGetPaperName(b); }, 0, nullptr, 1},
        QueryCase{"KnownOrientation", [] { RememberedDeviceSettings.orientation = 2; },
                  [](char*) { return KorvelGetOrientation(); }, 0, nullptr, 1},
        QueryCase{"KnownCopies", [] { RememberedDeviceSettings.copies = 5; },
                  [](char*) { return KorvelGetCopies(); }, 5, nullptr, 0},
        // Unset copies meet the check through the printer name they need.
        QueryCase{"UnsetCopies", [] { RememberedPrinterName = "Office"; },
                  [](char*) { return KorvelGetCopies(); }, 0, nullptr, 1,
                  [] { EXPECT_EQ(RememberedDeviceSettings.copies, 0); }},
        QueryCase{"PrinterName", [] { RememberedPrinterName = "Office"; },
                  [](char* b) { return KorvelGetPrinterName(b); }, 0, nullptr, 1}),
    CaseName);

// The default printer is not installed: no device mode, so a query that
// needs one gives 0, leaves the buffer alone and remembers nothing of it; the
// printer's name, fetched on the way, stays remembered.
class WithoutDeviceMode : public QueryTable {};

TEST_P(WithoutDeviceMode, GivesZeroAndRemembersOnlyThePrinter) {
  // Names a printer in the profile without adding it to the spooler, so the name can be fetched
  // but its device mode cannot.
  SetDefaultPrinter("Gone");
  Run();
  EXPECT_EQ(RememberedPrinterName, "Gone");
}

// Each row checks that its own setting is still zero, the unset mark, so a later call would try
// again. No message is shown: unlike a failed version check, a missing device mode is reported by
// the result alone.
INSTANTIATE_TEST_SUITE_P(
    Queries, WithoutDeviceMode,
    ::testing::Values(
        QueryCase{"PaperSize", [] {}, [](char* b) { return KorvelGetPaperSize(2, b); }, 0, nullptr, 0,
                  [] { EXPECT_EQ(RememberedDeviceSettings.paper_width, 0); }},
        QueryCase{"PaperName", [] {}, [](char* b) { return KorvelGetPaperName(b); }, 0, nullptr, 0,
                  [] { EXPECT_EQ(RememberedDeviceSettings.paper_code, 0); }},
        QueryCase{"Orientation", [] {}, [](char*) { return KorvelGetOrientation(); }, 0, nullptr, 0,
                  [] { EXPECT_EQ(RememberedDeviceSettings.orientation, 0); }}),
    CaseName);

// A null buffer drops the text and not the result: both calls still return 1.
TEST_F(Queries, NullBufferIsNotWritten) {
  RememberedMargins = MarginRect{10, 10, 10, 10};
  EXPECT_EQ(KorvelGetMargins(2, nullptr), 1);
  EXPECT_EQ(KorvelGetPrinterName(nullptr), 1);
}

// The results are ignored, since a query may rightly give 0 when a call under it fails; what
// counts is that nothing stays held.
TEST_F(Queries, EveryFailingCallReleasesWhatWasTaken) {
  ForEachInjectedFailure(
      [this] { SetUp(); },
      [] {
        char buf[512];
        KorvelGetPaperSize(3, buf);
        KorvelGetCopies();
        KorvelGetPaperName(buf);
        // Unit 1 is chosen because pixels need the screen's device context, which brings that
        // resource under the leak check as well.
        KorvelGetMargins(1, buf);
      },
      [](const InjectedCall&) { EXPECT_EQ(sim::Leaks(), ""); });
}

}  // namespace

namespace {

// The device settings as the user's programs see them: the user's own
// defaults where the user has any, else the printer's; another user of the
// machine gets the printer's. On the NT family through the Unicode
// functions, on the 95/98 family through the ANSI ones.
TEST_F(Queries, DeviceSettingsAreTheUsersOwnWhereThereAreAny) {
  struct System {
    const char* what;
    void (*arrange)();
    const char* properties;
  };
  for (const System& system : {System{"NT", [] {}, "DocumentPropertiesW"},
                               System{"95/98", [] { OnWindows98(); }, "DocumentPropertiesA"}}) {
    SCOPED_TRACE(system.what);
    sim::Reset();
    SetUp();
    system.arrange();
    sim::spool::EditUserDevMode("Office", [](DEVMODEA& d) {
      d.dmOrientation = DMORIENT_LANDSCAPE;
      d.dmPaperSize = DMPAPER_A5;
      d.dmCopies = 4;
    });
    Buffer paper;
    EXPECT_EQ(KorvelGetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(KorvelGetCopies(), 4);
    EXPECT_EQ(KorvelGetPaperName(paper.bytes), 1);
    EXPECT_EQ(paper.Text(), "A5");
    EXPECT_GT(sim::CountCalls(system.properties), 0);
    EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);

    // Another user, with a profile of their own naming the same default.
    sim::users::RunAs("bob");
    SetDefaultPrinter("Office");
    ResetProcessState();
    EXPECT_EQ(KorvelGetOrientation(), DMORIENT_PORTRAIT);
    EXPECT_EQ(KorvelGetCopies(), 2);
  }
}

}  // namespace
