// Bad input at every door: the exports' text and number arguments, registry
// values of the wrong type, without their zero or of a megabyte, malformed
// profile entries, awkward printer names, and the snapshot program's command
// line and stored options. Nothing may crash or overrun (this suite also runs
// under the address and undefined-behaviour sanitizers), nothing may be left
// held, and every request must give the user's settings back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/settings/process_state.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/print_exports.h"
#include "print_library/request/lock.h"
#include "print_library/exports/query_exports.h"
#include "snapshot/glimmo.h"
#include "tests/native/glimmo_fixture.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

// 100,000 bytes with no zero among them. It stands in this file ahead of the tables that copy it:
// objects at namespace scope are built in the order they are written, so a table moved above it
// would copy a string not yet built.
const std::string kLong(100000, 'x');
std::string HighBytes() {
  std::string s;
  // The remainder is taken before the sum, so the bytes run from 0x80 to 0xFF and start again: i =
  // 127 gives 0xFF, i = 128 gives 0x80. No byte is zero, so all 1000 survive being passed as a C
  // text.
  for (int i = 0; i < 1000; ++i) s += static_cast<char>(0x80 + i % 0x80);
  return s;
}
// Like kLong, it is copied by tables further down while they are being built, so it has to stay
// above them.
const std::string kHigh = HighBytes();

// The texts every text parameter is tried with (null aside).
struct BadText {
  const char* what;
  std::string text;
};
// The list is a static local handed out by reference, so the c_str() pointers the tests take from
// it stay valid through the whole run. Returning it by value would leave them pointing into a dead
// temporary.
const std::vector<BadText>& BadTexts() {
  static const std::vector<BadText> texts = {
      {"empty", ""},
      {"blanks", " \t\r\n\v\f "},
      {"100 000 bytes", kLong},
      {"bytes 0x80-0xFF", kHigh},
      {"bars", "1|2|3|4|5|6|"},
      {"semicolons", ";a;;b;"},
      {"commas", "Laser,winspool,LPT1:,"},
      {"separators only", "|;,|;,"},
  };
  return texts;
}

// The values 1, 2 and 3 are deliberately not here: the tests below count on each of these being
// neither the landscape number nor a known unit.
const int kNumbers[] = {INT_MIN, -1, 0, INT_MAX};

// The machine the export tests run on. The handler installed in SetUp notes what the registry
// holds while the browser is executing, and before_ holds what was there beforehand, so a test can
// check both that a request's settings reached the browser and that the user's own came back.
class BadInput : public KorvelMachine {
 protected:
  void SetUp() override {
    KorvelMachine::SetUp();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");
    InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    sim::profile::Set("windows", "device", "Laser,Sim Driver,LPT1:");
    // Each value gets a text naming itself, so a setting that is swapped with another, or left
    // untouched by a request, can be told apart in a comparison.
    for (const char* name : {"header", "footer", "margin_left", "margin_right", "margin_top",
                             "margin_bottom", "orientation", "paper_size", "printer"})
      SetPageSetupValue(name, std::string("user ") + name);
    // Runs inside the export call, when the request's settings are in place. Reading the same
    // values after the call would find the user's again.
    sim::browser::OnExec([this](const sim::browser::ExecCall&) {
      seen_header.push_back(PageSetupValue("header"));
      seen_orientation.push_back(PageSetupValue("orientation"));
    });
    // Taken last, once the printers, the default and the page-setup values are all in place. A
    // test that changes one of these itself must take its own snapshot afterwards instead of using
    // ExpectUserSettingsBack.
    before_ = Snapshot();
  }
  // The two checks follow the base class's teardown, so they see what is still alive or running
  // after the fixture itself has let go.
  void TearDown() override {
    KorvelMachine::TearDown();
    EXPECT_EQ(sim::browser::LiveObjects(), 0);
    EXPECT_FALSE(RequestRunning());
  }
  // Gives the stored bytes, ending zero included, which is why the expected values in the tests
  // have '\0' added to them.
  static std::string PageSetupValue(const std::string& name) {
    return sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
  }
  // Bits saying what to leave out of the comparison, so Everything is 0. Texts drops what follows
  // the first zero in each value; NoDefaultPrinter drops the device line. The parameter is an int
  // so that the two can be combined.
  enum Part { Everything = 0, Texts = 1, NoDefaultPrinter = 2 };
  // The user's page-setup values (their bytes, or their texts up to the first
  // zero), default printer and printers' defaults.
  static std::string Snapshot(int part = Everything) {
    std::string s;
    // The names are listed from the key and not taken from a fixed set, so a value that a request
    // adds or deletes also changes the snapshot.
    for (const std::string& name : sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey)) {
      std::string bytes = PageSetupValue(name);
      // Where there is no zero, find gives npos and substr keeps the whole value. So "old header"
      // with and without its zero compare equal, and "old\0rest\0" counts as "old".
      if (part & Texts) bytes = bytes.substr(0, bytes.find('\0'));
      s += name + "=" + bytes + "\n";
    }
    if (!(part & NoDefaultPrinter)) s += "device=" + sim::profile::Get("windows", "device") + "\n";
    // Just these two printers are looked at. The orientation and paper size of a printer that a
    // test installs for itself are not part of the comparison.
    for (const char* p : {"Laser", "Office"}) {
      DEVMODEA dm = sim::spool::DefaultDevMode(p);
      s += std::string(p) + " " + std::to_string(dm.dmOrientation) + " " +
           std::to_string(dm.dmPaperSize) + "\n";
    }
    return s;
  }
  void ExpectUserSettingsBack() { EXPECT_EQ(Snapshot(), before_); }
  void Fresh() {
    sim::Reset();
    seen_header.clear();
    seen_orientation.clear();
    SetUp();
  }
  std::string before_;
  // One entry for each browser execution, so a size of 1 also shows that the browser was executed
  // exactly once.
  std::vector<std::string> seen_header;
  std::vector<std::string> seen_orientation;
};

// One text parameter of one export, called with the given text.
struct TextDoor {
  const char* name;
  std::function<int(const char*)> call;
  // 1 for the print and preview calls, 0 for page setup, whose dialog ends as cancelled when no
  // answer has been queued.
  int normal;  // the result with a sound text
};

// Each entry puts the tried text into one parameter and leaves the others sound, so a failing case
// points at a single parameter. A new text parameter of an export needs an entry here to be
// covered.
std::vector<TextDoor> TextDoors() {
  return {
      {"print url", [](const char* t) { return KorvelExecWBPrint(t, 0, "", "", "", "", 1, 1, ""); }, 1},
      {"print margins", [](const char* t) { return KorvelExecWBPrint("http://a/", 0, t, "", "", "", 1, 1, ""); }, 1},
      {"print header", [](const char* t) { return KorvelExecWBPrint("http://a/", 0, "", t, "", "", 1, 1, ""); }, 1},
      {"print footer", [](const char* t) { return KorvelExecWBPrint("http://a/", 0, "", "", t, "", 1, 1, ""); }, 1},
      {"print paper", [](const char* t) { return KorvelExecWBPrint("http://a/", 0, "", "", "", t, 1, 1, ""); }, 1},
      {"print printer", [](const char* t) { return KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, 1, t); }, 1},
      {"preview url", [](const char* t) { return KorvelExecWBPreview(t, "", "", "", "", 1, ""); }, 1},
      {"preview margins", [](const char* t) { return KorvelExecWBPreview("http://a/", t, "", "", "", 1, ""); }, 1},
      {"preview header", [](const char* t) { return KorvelExecWBPreview("http://a/", "", t, "", "", 1, ""); }, 1},
      {"preview footer", [](const char* t) { return KorvelExecWBPreview("http://a/", "", "", t, "", 1, ""); }, 1},
      {"preview paper", [](const char* t) { return KorvelExecWBPreview("http://a/", "", "", "", t, 1, ""); }, 1},
      {"preview printer", [](const char* t) { return KorvelExecWBPreview("http://a/", "", "", "", "", 1, t); }, 1},
      {"print list", [](const char* t) { return KorvelExecWBPrintList(t, 0, "", "", "", "", 1, 1, ""); }, 1},
      {"print list margins", [](const char* t) { return KorvelExecWBPrintList("http://a/", 0, t, "", "", "", 1, 1, ""); }, 1},
      {"print list header", [](const char* t) { return KorvelExecWBPrintList("http://a/", 0, "", t, "", "", 1, 1, ""); }, 1},
      {"print list footer", [](const char* t) { return KorvelExecWBPrintList("http://a/", 0, "", "", t, "", 1, 1, ""); }, 1},
      {"print list paper", [](const char* t) { return KorvelExecWBPrintList("http://a/", 0, "", "", "", t, 1, 1, ""); }, 1},
      {"print list printer", [](const char* t) { return KorvelExecWBPrintList("http://a/", 0, "", "", "", "", 1, 1, t); }, 1},
      {"preview list", [](const char* t) { return KorvelExecWBPreviewList(t, "", "", "", "", 1, ""); }, 1},
      {"preview list margins", [](const char* t) { return KorvelExecWBPreviewList("http://a/", t, "", "", "", 1, ""); }, 1},
      {"preview list header", [](const char* t) { return KorvelExecWBPreviewList("http://a/", "", t, "", "", 1, ""); }, 1},
      {"preview list footer", [](const char* t) { return KorvelExecWBPreviewList("http://a/", "", "", t, "", 1, ""); }, 1},
      {"preview list paper", [](const char* t) { return KorvelExecWBPreviewList("http://a/", "", "", "", t, 1, ""); }, 1},
      {"preview list printer", [](const char* t) { return KorvelExecWBPreviewList("http://a/", "", "", "", "", 1, t); }, 1},
      {"page setup margins", [](const char* t) { return KorvelExecWBPageSetup(t, "", 1, ""); }, 0},
      {"page setup paper", [](const char* t) { return KorvelExecWBPageSetup("", t, 1, ""); }, 0},
      {"page setup printer", [](const char* t) { return KorvelExecWBPageSetup("", "", 1, t); }, 0},
  };
}

// Without this, a failure message would show the parameter as raw bytes, as the test library does
// for types it cannot print.
std::ostream& operator<<(std::ostream& out, const TextDoor& d) { return out << d.name; }

// A text parameter of an export, and the text: null (0) or one of the bad
// texts (1 on).
class TextParameter : public BadInput,
                      public ::testing::WithParamInterface<std::tuple<TextDoor, size_t>> {};

TEST_P(TextParameter, TakesNullAndBadTextsAndGivesTheSettingsBack) {
  const auto& [door, i] = GetParam();
  // Index 0 stands for null, so the list is shifted by one: 1 is "empty", the first text, and 8 is
  // "separators only", the last.
  const char* text = i ? BadTexts()[i - 1].text.c_str() : nullptr;
  // A bad text is still a text: each call gives what a sound one gives
  // (the page-setup dialog is cancelled, none queued: 0 whatever the text).
  EXPECT_EQ(door.call(text), door.normal);
  ExpectUserSettingsBack();
  EXPECT_EQ(sim::Leaks(), "");
  EXPECT_FALSE(RequestRunning());
}

// The names must differ from one another, or the test library refuses the suite. They do as long
// as the door names and the what texts are each unique; "print url with null" is one of the texts
// turned into an identifier.
std::string TextParameterName(const ::testing::TestParamInfo<std::tuple<TextDoor, size_t>>& info) {
  const size_t i = std::get<1>(info.param);
  return CaseIdentifier(std::string(std::get<0>(info.param).name) + " with " +
                        (i ? BadTexts()[i - 1].what : "null"));
}

// Every door is paired with every index. The end of Range is not included, hence the size plus
// one: 27 doors times 9 indexes (null and eight texts) make 243 cases.
INSTANTIATE_TEST_SUITE_P(BadInput, TextParameter,
                         ::testing::Combine(::testing::ValuesIn(TextDoors()),
                                            ::testing::Range<size_t>(0, BadTexts().size() + 1)),
                         TextParameterName);

class NullOrBlankArguments : public BadInput, public ::testing::WithParamInterface<const char*> {};

// The stored header is "user header" beforehand. Had a null or blank argument been taken as "leave
// this setting alone", that text would be seen here in place of a lone zero byte.
TEST_P(NullOrBlankArguments, AreEmptyTextsForTheBrowser) {
  const char* e = GetParam();
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, e, e, e, e, 1, 1, e), 1);
  ASSERT_EQ(seen_header.size(), 1u);
  EXPECT_EQ(seen_header[0], std::string(1, '\0'));  // an empty header, not a missing one
  ExpectUserSettingsBack();
}

// Names go by position in the Values list below, so a value added there needs its name at the same
// place here. The values themselves cannot serve: one is null and the others are blank.
std::string EmptyName(const ::testing::TestParamInfo<const char*>& i) {
  const char* const names[] = {"Null", "Empty", "Blanks", "Whitespace"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(BadInput, NullOrBlankArguments,
                         ::testing::Values(nullptr, "", "   ", " \t\r\n\v\f"), EmptyName);

TEST_F(BadInput, AHeaderOf100000BytesReachesTheBrowserAsATextOfTheCallers) {
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", kLong.c_str(), "", "", 1, 1, ""), 1);
  ASSERT_EQ(seen_header.size(), 1u);
  // The whole text and its zero.
  EXPECT_EQ(seen_header[0], kLong + '\0');
  ExpectUserSettingsBack();
}

// A number argument at an edge of the range.
class NumberAtTheEdge : public BadInput, public ::testing::WithParamInterface<int> {};

// Shared by NumberAtTheEdge and NoCopies. The latter uses the first three values, INT_MIN, -1 and
// 0, in the same order, which is what keeps the names right for both.
std::string NumberName(const ::testing::TestParamInfo<int>& i) {
  const char* const names[] = {"IntMin", "MinusOne", "Zero", "IntMax"};
  return names[i.index];
}

// No 2 is among the tried numbers, so each run expects the portrait value, stored as the text "1"
// with its zero and not as a number.
TEST_P(NumberAtTheEdge, OrientationTwoIsLandscapeEverythingElsePortrait) {
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", GetParam(), 1, ""), 1);
  ASSERT_EQ(seen_orientation.size(), 1u);
  EXPECT_EQ(seen_orientation[0], std::string("1") + '\0');
  ExpectUserSettingsBack();
}

// Negative numbers prompt as well as positive ones: the choice is zero or not zero, not the sign.
TEST_P(NumberAtTheEdge, AnyShowPrintDialogButZeroPromptsTheUser) {
  const int n = GetParam();
  EXPECT_EQ(KorvelExecWBPrint("http://a/", n, "", "", "", "", 1, 1, ""), 1);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].option,
            n == 0 ? OLECMDEXECOPT_DONTPROMPTUSER : OLECMDEXECOPT_PROMPTUSER);
  ExpectUserSettingsBack();
}

// Page setup gives 0 here because no dialog answer is queued, not because the orientation is
// refused; the preview, with the same number, gives 1.
TEST_P(NumberAtTheEdge, PreviewAndPageSetupTakeAnyOrientation) {
  EXPECT_EQ(KorvelExecWBPreview("http://a/", "", "", "", "", GetParam(), ""), 1);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", GetParam(), ""), 0);
  ExpectUserSettingsBack();
}

TEST_P(NumberAtTheEdge, UnitsOtherThanOneTwoAndThreeGiveAnEmptyTextAndOne) {
  char buffer[64];
  // The '#' filling shows that the call itself wrote the empty text: had it left the buffer alone,
  // the first byte would still be '#'. The buffer is filled again before the second call for the
  // same reason.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(KorvelGetMargins(GetParam(), buffer), 1);
  EXPECT_STREQ(buffer, "");
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(KorvelGetPaperSize(GetParam(), buffer), 1);
  EXPECT_STREQ(buffer, "");
}

INSTANTIATE_TEST_SUITE_P(BadInput, NumberAtTheEdge, ::testing::ValuesIn(kNumbers), NumberName);

// None, or below none: nothing printed, and the run still ends well.
class NoCopies : public BadInput, public ::testing::WithParamInterface<int> {};

// The result is 1 although the browser was not executed, so a caller cannot tell from it that
// nothing was printed.
TEST_P(NoCopies, PrintNothingOnTheNtFamily) {
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, GetParam(), ""), 1);
  EXPECT_TRUE(sim::browser::Execs().empty());
  ExpectUserSettingsBack();
}

INSTANTIATE_TEST_SUITE_P(BadInput, NoCopies, ::testing::Values(INT_MIN, -1, 0), NumberName);

// Each copy is an execution of its own, so the queued results are used up one by one: two succeed,
// the third fails, the loop stops at three and the call gives 0. The failure is also what ends the
// run; INT_MAX copies would otherwise be attempted.
TEST_F(BadInput, TheMostCopiesPrintUntilTheFirstThatFailsOnTheNtFamily) {
  sim::browser::QueueExecResult(S_OK);
  sim::browser::QueueExecResult(S_OK);
  sim::browser::QueueExecResult(E_FAIL);
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, INT_MAX, ""), 0);
  EXPECT_EQ(sim::browser::Execs().size(), 3u);
  ExpectUserSettingsBack();
}

// The texts the browser reads for the left, right, top and bottom margins:
// inches with six decimals, or the user's text left alone where the part was
// empty. Hundredths stop at the ends of the int range.
struct MarginTextCase {
  const char* what;
  const char* margins;
  std::vector<std::string> seen;
};
std::ostream& operator<<(std::ostream& out, const MarginTextCase& c) { return out << c.what; }
// The parts are hundredths of an inch: 1 becomes 0.010000, and 2147483647 becomes 21474836.470000.
// 99999999999 stops at the same largest int and so gives the same text. Letters count as 0, and
// the fifth and sixth parts are ignored.
const MarginTextCase kMarginTextCases[] = {
    {"empty parts", "|||",
     {"user margin_left", "user margin_right", "user margin_top", "user margin_bottom"}},
    {"letters", "a|b|c|d", {"0.000000", "0.000000", "0.000000", "0.000000"}},
    {"negative", "-1|-1|-1|-1", {"-0.010000", "-0.010000", "-0.010000", "-0.010000"}},
    {"the largest int", "2147483647|0|0|0", {"21474836.470000", "0.000000", "0.000000", "0.000000"}},
    {"the smallest int", "-2147483648|1|1|1",
     {"-21474836.480000", "0.010000", "0.010000", "0.010000"}},
    {"past the int range", "99999999999|1|1|1",
     {"21474836.470000", "0.010000", "0.010000", "0.010000"}},
    {"six parts", "1|2|3|4|5|6", {"0.010000", "0.020000", "0.030000", "0.040000"}},
    {"separators", ";,;|,;,", {"0.000000", "user margin_right", "user margin_top", "0.000000"}},
};

class MarginText : public BadInput, public ::testing::WithParamInterface<MarginTextCase> {};

TEST_P(MarginText, OfEveryShapeBecomesInchTextsTheBrowserCanRead) {
  const MarginTextCase& c = GetParam();
  std::vector<std::string> seen;
  // Reads the four sides during the request, in the order left, right, top, bottom that the
  // table's seen column uses.
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    for (const char* side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
      seen.push_back(PageSetupValue(side));
  });
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, c.margins, "", "", "", 1, 1, ""), 1);
  std::vector<std::string> expected;
  // The table leaves out the ending zero that the registry value carries, so it is added here.
  for (const std::string& text : c.seen) expected.push_back(text + '\0');
  EXPECT_EQ(seen, expected);
  ExpectUserSettingsBack();
}

INSTANTIATE_TEST_SUITE_P(BadInput, MarginText, ::testing::ValuesIn(kMarginTextCases),
                         CaseName<MarginTextCase>);

// ---- the registry ----

struct BrowserVersionValueCase {
  const char* what;
  DWORD type;
  // The raw bytes of the value. Where a zero belongs to them, the string is built with an explicit
  // length, since a plain literal would stop at that zero.
  std::string data;
  bool previews;  // 5.5 or above
};
std::ostream& operator<<(std::ostream& out, const BrowserVersionValueCase& c) {
  return out << c.what;
}
// The type is not what decides: binary "5.5" followed by two stray bytes still counts as 5.5,
// while a DWORD 6 begins with the byte 0x06, which is not a digit, and so gives no usable version.
// A megabyte here is 1 << 20, or 1,048,576 bytes.
const BrowserVersionValueCase kBrowserVersionValueCases[] = {
    {"text with its zero", REG_SZ, std::string("6.0\0", 4), true},
    {"text without its zero", REG_SZ, "6.0", true},
    {"a number of type DWORD", REG_DWORD, std::string("\x06\0\0\0", 4), false},
    {"binary", REG_BINARY, std::string("5.5\x01\x02", 5), true},
    {"empty", REG_SZ, "", false},
    {"a megabyte of digits", REG_SZ, "6." + std::string(1 << 20, '9'), true},
    {"a megabyte of bytes 0x80-0xFF", REG_BINARY, std::string(1 << 20, '\xc8'), false},
};

class BrowserVersionValue : public BadInput, public ::testing::WithParamInterface<BrowserVersionValueCase> {};

// A refused preview must give 0 and show exactly one message box; an allowed one gives 1 and shows
// none.
TEST_P(BrowserVersionValue, OfEveryShapeGatesThePreview) {
  const BrowserVersionValueCase& c = GetParam();
  sim::reg::SetValue(HKEY_LOCAL_MACHINE, kVersionKey, "IE", c.type, c.data);
  EXPECT_EQ(KorvelExecWBPreview("http://a/", "", "", "", "", 1, ""), c.previews ? 1 : 0);
  EXPECT_EQ(sim::user::MessageBoxes().size(), c.previews ? 0u : 1u);
  ExpectUserSettingsBack();
}

INSTANTIATE_TEST_SUITE_P(BadInput, BrowserVersionValue, ::testing::ValuesIn(kBrowserVersionValueCases),
                         CaseName<BrowserVersionValueCase>);

struct PageSetupValueShapeCase {
  const char* what;
  DWORD type;
  std::string data;
};
std::ostream& operator<<(std::ostream& out, const PageSetupValueShapeCase& c) {
  return out << c.what;
}
const PageSetupValueShapeCase kPageSetupValueShapeCases[] = {
    {"text without its zero", REG_SZ, "old header"},
    {"a zero inside", REG_SZ, std::string("old\0rest\0", 9)},
    {"a megabyte", REG_SZ, std::string(1 << 20, 'h') + '\0'},
    {"bytes 0x80-0xFF", REG_SZ, kHigh + '\0'},
};

class PageSetupValueShape : public BadInput, public ::testing::WithParamInterface<PageSetupValueShapeCase> {};

TEST_P(PageSetupValueShape, IsGivenBackAsItWas) {
  const PageSetupValueShapeCase& c = GetParam();
  sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "header", c.type, c.data);
  // Taken after the header has been replaced, since before_ still holds "user header". Texts are
  // compared and not bytes: a value stored without its zero, or with more bytes behind it, is
  // promised back just as far as its first zero.
  const std::string before = Snapshot(Texts);
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "request header", "", "", 1, 1, ""), 1);
  ASSERT_EQ(seen_header.size(), 1u);
  EXPECT_EQ(seen_header[0], std::string("request header") + '\0');
  // The text comes back, as the browser reads it: up to its first zero.
  EXPECT_EQ(Snapshot(Texts), before);
  // The conversion makes both sides the same unsigned type, so the comparison does not mix signed
  // and unsigned numbers.
  EXPECT_EQ(sim::reg::ValueType(HKEY_CURRENT_USER, kPageSetupKey, "header"), DWORD(REG_SZ));
}

INSTANTIATE_TEST_SUITE_P(BadInput, PageSetupValueShape, ::testing::ValuesIn(kPageSetupValueShapeCases),
                         CaseName<PageSetupValueShapeCase>);

struct MarginValueShapeCase {
  const char* what;
  DWORD type;
  std::string data;
  const char* margins;  // in hundredths of an inch
};
std::ostream& operator<<(std::ostream& out, const MarginValueShapeCase& c) { return out << c.what; }
// 0.5 inch is 50 hundredths, padded to six digits. The padding is a least width, not a limit:
// 2147483647 thousandths divided by ten give the nine digits 214748364. Four of those with three
// bars take 39 bytes and the zero, which fits the test's 64.
const MarginValueShapeCase kMarginValueShapeCases[] = {
    {"text without its zero", REG_SZ, "0.5", "000050|000050|000050|000050"},
    {"a number of type DWORD", REG_DWORD, std::string("\x01\0\0\0", 4), "000000|000000|000000|000000"},
    // The value stops at the largest int (2147483647 thousandths).
    {"a megabyte of digits", REG_SZ, std::string(1 << 20, '7'),
     "214748364|214748364|214748364|214748364"},
    {"bytes 0x80-0xFF", REG_BINARY, kHigh, "000000|000000|000000|000000"},
    {"empty", REG_SZ, "", "000000|000000|000000|000000"},
};

class MarginValueShape : public BadInput, public ::testing::WithParamInterface<MarginValueShapeCase> {};

TEST_P(MarginValueShape, IsReadByTheMarginsQuery) {
  const MarginValueShapeCase& c = GetParam();
  for (const char* side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, side, c.type, c.data);
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(KorvelGetMargins(2, buffer), 1);
  // strnlen keeps the reading inside the buffer: were the zero missing, the leftover '#' bytes
  // would appear in the failure message.
  EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.margins);
}

INSTANTIATE_TEST_SUITE_P(BadInput, MarginValueShape, ::testing::ValuesIn(kMarginValueShapeCases),
                         CaseName<MarginValueShapeCase>);

// ---- profile entries and printer names ----

struct MalformedDefaultEntryCase {
  const char* what;
  std::string entry;
  std::string name;  // the printer name query's answer
};
std::ostream& operator<<(std::ostream& out, const MalformedDefaultEntryCase& c) {
  return out << c.what;
}
// In ",,," no comma follows another character, so the whole entry is the name. The 5000-byte name
// has its comma far beyond the 249 bytes that are read, so the cut decides where it ends, not the
// comma.
const MalformedDefaultEntryCase kMalformedDefaultEntryCases[] = {
    {"empty", "", ""},
    {"commas only", ",,,", ",,,"},
    {"no commas", "NoSuchPrinter", "NoSuchPrinter"},
    // The name ends at the first comma after one that is not a comma.
    {"leading comma", ",winspool,LPT1:", ",winspool"},
    // The entry is read into 250 bytes: 249 and the zero.
    {"a long name", std::string(5000, 'n') + ",winspool,LPT1:", std::string(249, 'n')},
    {"bytes 0x80-0xFF", kHigh + ",winspool,LPT1:", kHigh.substr(0, 249)},
};

class MalformedDefaultEntry : public BadInput, public ::testing::WithParamInterface<MalformedDefaultEntryCase> {};

TEST_P(MalformedDefaultEntry, IsNamedAndLeftAsItWas) {
  const MalformedDefaultEntryCase& c = GetParam();
  sim::profile::Set("windows", "device", c.entry);
  // An entry that names no installed printer cannot be made the default
  // again once a request has replaced it (see the closing report).
  const std::string before = Snapshot(NoDefaultPrinter);
  // Larger than the longest entry, 5000 bytes and the driver and port, so that a name that was not
  // cut would still fit and show up as a plain mismatch.
  char buffer[8192];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(KorvelGetPrinterName(buffer), 1);
  EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.name);
  // No installed printer has that name: no device mode, so no answer.
  EXPECT_EQ(KorvelGetCopies(), 0);
  EXPECT_EQ(KorvelGetOrientation(), 0);
  // The request names Office itself, so it does not depend on the malformed default, and the
  // header "h" gives it a stored value to change and put back.
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "h", "", "", 1, 1, "Office"), 1);
  EXPECT_EQ(Snapshot(NoDefaultPrinter), before);
}

INSTANTIATE_TEST_SUITE_P(BadInput, MalformedDefaultEntry, ::testing::ValuesIn(kMalformedDefaultEntryCases),
                         CaseName<MalformedDefaultEntryCase>);

struct DevicesEntryCase {
  const char* what;
  std::string entry;
  std::string driver, port;
};
std::ostream& operator<<(std::ostream& out, const DevicesEntryCase& c) { return out << c.what; }
// An entry is the driver, a comma and the port. A part that is missing or blank comes out empty,
// and unlike the default-printer entry nothing is cut: a port of 6000 bytes comes back whole.
const DevicesEntryCase kDevicesEntryCases[] = {
    {"empty", "", "", ""},
    {"a comma", ",", "", ""},
    {"commas only", ",,,", "", ""},
    {"no port", "winspool", "winspool", ""},
    {"blanks and commas", " , ,", "", ""},
    {"6000 commas", std::string(6000, ','), "", ""},
    {"a port of 6000 bytes", "winspool," + std::string(6000, 'p'), "winspool", std::string(6000, 'p')},
    {"bytes 0x80-0xFF", kHigh, kHigh, ""},
};

class MalformedDevicesEntry : public BadInput,
                              public ::testing::WithParamInterface<DevicesEntryCase> {};

TEST_P(MalformedDevicesEntry, IsParsedAndThePageSetupDialogStillRuns) {
  const DevicesEntryCase& c = GetParam();
  // The devices entry is not part of the snapshot, so changing it here leaves before_ valid for
  // the check at the end.
  sim::profile::Set("devices", "Laser", c.entry);
  const DevicesEntry parsed = ParseDevicesEntry(c.entry);
  EXPECT_EQ(parsed.driver, c.driver);
  EXPECT_EQ(parsed.port, c.port);
  sim::pagesetup::Answer ok;
  ok.kind = sim::pagesetup::Answer::Ok;
  // The answer must be waiting before the call, as the dialog runs inside it. Confirmed, the call
  // gives 1; with nothing queued it would give 0.
  sim::pagesetup::QueueAnswer(ok);
  EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, "Laser"), 1);
  ExpectUserSettingsBack();
}

INSTANTIATE_TEST_SUITE_P(BadInput, MalformedDevicesEntry, ::testing::ValuesIn(kDevicesEntryCases),
                         CaseName<DevicesEntryCase>);

TEST_F(BadInput, PrinterNamesWithCommasAndOf300Characters) {
  const std::string long_name(300, 'L');
  InstallPrinter(Printer(long_name), "winspool,LPT1:");
  InstallPrinter(Printer("Office, second floor"), "winspool,LPT2:");
  // Both names run on the same machine, one after the other, so the second also shows that the
  // first request left nothing behind.
  for (const std::string& name : {long_name, std::string("Office, second floor")}) {
    SCOPED_TRACE(name.substr(0, 20));
    // The request's printer: used for the request, and the user's default back after it.
    std::vector<std::string> printers;
    // Installed anew in each round because it refers to that round's vector, which is gone when
    // the round ends.
    sim::browser::OnExec([&](const sim::browser::ExecCall&) {
      printers.push_back(sim::profile::Get("windows", "device"));
    });
    const std::string before = Snapshot();
    EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, 1, name.c_str()), 1);
    ASSERT_EQ(printers.size(), 1u);
    // Compares the full name and the comma after it. Cutting the entry at its first comma would
    // turn "Office, second floor" into "Office", which is another installed printer.
    EXPECT_EQ(printers[0].substr(0, name.size() + 1), name + ",");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(BadInput, ADefaultPrinterOf249CharactersIsTheDefaultAgainAfterARequest) {
  // The longest name the default-printer read holds (249 characters and the
  // zero in 250 bytes); a longer one is cut there and lost (closing report).
  const std::string long_name(249, 'L');
  InstallPrinter(Printer(long_name), "winspool,LPT1:");
  sim::profile::Set("windows", "device", long_name + ",Sim Driver,LPT1:");
  // The full snapshot, device line included, so a default name that lost even one character in the
  // round trip would fail.
  const std::string before = Snapshot();
  EXPECT_EQ(KorvelExecWBPrint("http://a/", 0, "", "", "", "", 1, 1, "Office"), 1);
  EXPECT_EQ(Snapshot(), before);
}

// ---- the snapshot program ----

TEST(BadSnapshotInput, CommandLineTails) {
  // What the cases pin down: a quoted name ends at its closing quote, or at the end of the line if
  // there is none; an unquoted one ends at a blank or control character; these are skipped before
  // the tail; and bytes from 0x80 up are ordinary characters, even where char is signed.
  struct Case {
    const char* what;
    std::string line;
    std::string tail;
  } cases[] = {
      {"empty", "", ""},
      {"unterminated quote", "\"C:\\Glimmo\\Glimmo.exe", ""},
      {"quote then tail", "\"C:\\a b\\Glimmo.exe\"  x", "x"},
      {"name of bytes 0x80-0xFF", "Glimm\xe9.exe \xe8", "\xe8"},
      {"control characters", "Glimmo.exe\x01\x02\x1f\x20y", "y"},
      {"100 000 bytes of name", kLong, ""},
      {"100 000 bytes of tail", "Glimmo.exe " + kLong, kLong},
      {"quotes only", "\"\"", ""},
      {"a lone quote", "\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::string(CommandLineTail(c.line.c_str())), c.tail);
  }
  // Null must give an empty text and not null back, as a std::string cannot be built from a null
  // pointer.
  EXPECT_EQ(std::string(CommandLineTail(nullptr)), "");
}

class BadSnapshotRun : public glimmo_test::GlimmoTest {
 protected:
  void SetUp() override {
    // Comes before the base class's setup, so that what that sets up, and the screen, printer and
    // window below, are not wiped again.
    sim::Reset();
    GlimmoTest::SetUp();
    sim::gdi::SetScreen(800, 600, 32);
    sim::comdlg::AddPrinter("Laser", glimmo_test::A4At600());
    sim::comdlg::SetDefaultPrinter("Laser");
    // The window in front measures 100 by 50, and the second rectangle, 96 by 38, lies inside it.
    sim::user::SetForeground(
        sim::user::CreateTopLevel(RECT{10, 10, 110, 60}, RECT{12, 20, 108, 58}));
  }
};

class OddCommandLine : public BadSnapshotRun, public ::testing::WithParamInterface<std::string> {};

TEST_P(OddCommandLine, RunsToTheEndWithExitCodeZero) {
  // Queued before the run because a dialog would open inside RunGlimmo, which does not return
  // until it is closed. For a line that opens no dialog the script is simply not used.
  sim::dialog::QueueScript([](HWND d) { sim::dialog::Press(d, IDOK); });
  EXPECT_EQ(RunGlimmo(ProgramInstance, GetParam().c_str()), 0);
  EXPECT_EQ(sim::gdi::Documents().size(), 1u);  // the options dialog (if any) was confirmed
  EXPECT_EQ(sim::Leaks(), "");
}

// The names follow the order of the Values list below and have to be changed together with it.
std::string LineName(const ::testing::TestParamInfo<std::string>& i) {
  const char* const names[] = {"Empty", "ALoneQuote", "ATailOfByteFF", "ATailOf100000Bytes",
                               "ANameOf100000Bytes"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(BadSnapshotRun, OddCommandLine,
                         ::testing::Values("", "\"", "Glimmo.exe \xff", "Glimmo.exe " + kLong, kLong),
                         LineName);

struct StoredOptionCase {
  const char* what;
  DWORD type;
  std::string data;
  int on;  // the option afterwards
};
std::ostream& operator<<(std::ostream& out, const StoredOptionCase& c) { return out << c.what; }
// Among the REG_SZ values, just the exact text "1" is on, with or without its zero; "01" and " 1"
// are off. The DWORD 0 and the binary "1" both come out on. The 255 and 256 character rows sit on
// either side of the buffer's edge: the first leaves room for a zero, the second does not.
const StoredOptionCase kStoredOptions[] = {
    {"1 with its zero", REG_SZ, std::string("1\0", 2), 1},
    {"1 without its zero", REG_SZ, "1", 1},
    {"0", REG_SZ, std::string("0\0", 2), 0},
    {"empty", REG_SZ, "", 0},
    {"01", REG_SZ, "01", 0},
    {"blank then 1", REG_SZ, " 1", 0},
    {"a DWORD 0", REG_DWORD, std::string(4, '\0'), 1},
    {"binary 1", REG_BINARY, "1", 1},
    // Longer than the 256-byte buffer: unreadable, so off.
    {"a megabyte of ones", REG_SZ, std::string(1 << 20, '1'), 0},
    {"255 characters", REG_SZ, std::string(255, '1'), 0},
    {"256 characters", REG_SZ, std::string(256, '1'), 0},
    {"bytes 0x80-0xFF", REG_SZ, kHigh, 0},
};

class StoredOption : public BadSnapshotRun, public ::testing::WithParamInterface<StoredOptionCase> {};

TEST_P(StoredOption, OfEveryShapeIsReadAsOnOrOff) {
  ONLY_AS_ADMINISTRATOR("Glimmo's options are opened for writing under HKEY_LOCAL_MACHINE, which Windows "
                        "virtualises for it and the simulation does not");
  const StoredOptionCase& c = GetParam();
  sim::reg::SetValue(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", c.type, c.data);
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, c.on);
  // This test stores FitToPage alone, so Center must come out as 1 whatever shape the other value
  // has.
  EXPECT_EQ(SnapshotOptions.Center, 1);
  EXPECT_EQ(sim::Leaks(), "");
}

INSTANTIATE_TEST_SUITE_P(BadSnapshotRun, StoredOption, ::testing::ValuesIn(kStoredOptions),
                         CaseName<StoredOptionCase>);

TEST(BadSnapshotInput, LayoutAndBitmapArithmeticAtTheEdgesOfTheRange) {
  // Unfitted, the height follows LY / LX taken as a whole number first: with
  // INT_MIN / -1 that number is 2^31, and the height stops at the 32-bit limit.
  RECT r = LayoutForPage(100, 100, -1, INT_MIN, 10, 10, 0, 0);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{0, 0, 10, INT_MAX}));
  // The bit count comes from a 16-bit product of planes and bits per pixel.
  struct Case {
    // The product is kept to 16 bits: 256 * 256 is 65536 and becomes 0, which gives 1, and 65535 *
    // 43776 leaves 21760, which gives 24 just as 32 does.
    WORD planes, bits, count;
  } cases[] = {{1, 32, 24}, {1, 8, 8}, {256, 256, 1}, {65535, 43776, 24}, {0, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(DibBitCount(c.planes, c.bits), c.count) << c.planes;
  // Row sizes: exact where the product of bits and width passes 32 bits but
  // the row does not; 0 where the row itself does not fit in 32 bits, or the
  // width is negative, rather than a wrapped size that would name a block
  // smaller than the rows written into it.
  EXPECT_EQ(DibRowBytes(24, 178956969), 536870908u);
  // 4,294,967,304 bits, 8 past 2^32. A 32-bit product would wrap to 8 and give a row of 4 bytes;
  // the right size is 536,870,913 bytes rounded up to a multiple of four.
  EXPECT_EQ(DibRowBytes(24, 178956971), 536870916u);
  // The widest 32-bit row that fits: four bytes short of 2^32. One pixel more makes exactly 2^32,
  // which would wrap to 0 and is answered with 0 as well.
  EXPECT_EQ(DibRowBytes(32, 1073741823), 4294967292u);
  EXPECT_EQ(DibRowBytes(32, 1073741824), 0u);
  EXPECT_EQ(DibRowBytes(24, INT_MAX), 0u);
  EXPECT_EQ(DibRowBytes(32, INT_MAX), 0u);
  EXPECT_EQ(DibRowBytes(24, -1), 0u);
}

}  // namespace
