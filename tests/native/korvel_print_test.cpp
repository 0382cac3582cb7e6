// KorvelPrint's logic: its command line, inch margins in the library's
// hundredths, the addresses the library gets, and the calls of one request
// through exports bound by name (here fakes that record what they were given).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "print_command/addresses.h"
#include "print_command/command_line.h"
#include "print_command/korvel_calls.h"
#include "print_library/paper_sizes.h"

namespace {

ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// ---- inches into hundredths ----

TEST(KorvelPrintInches, DecimalInchesRoundToTheNearestHundredth) {
  struct Case {
    const char* text;
    int32_t hundredths;
  } cases[] = {
      {"0.75", 75},  {"0", 0},        {"1", 100},     {".5", 50},         {"1.", 100},
      {"00.50", 50}, {"0.005", 1},    {"0.004", 0},   {"0.0049999", 0},   {"0.125", 13},
      {"2.675", 268}, {"1.005", 101}, {"0.995", 100}, {"0.999", 100},     {"3.14159", 314},
      {"12", 1200},  {"0.000000000000000000001", 0},  {"2147483.64", 214748364},
      {"0002147483.6449", 214748364},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t h = -1;
    std::string why;
    EXPECT_TRUE(InchesToHundredths(c.text, &h, &why)) << why;
    EXPECT_EQ(c.hundredths, h);
  }
}

TEST(KorvelPrintInches, RefusesWhatIsNotAPlainNonNegativeNumber) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "is not a number of inches"},      {".", "is not a number of inches"},
      {"abc", "is not a number of inches"},   {"1e2", "is not a number of inches"},
      {"0x10", "is not a number of inches"},  {" 1", "is not a number of inches"},
      {"1 ", "is not a number of inches"},    {"+1", "is not a number of inches"},
      {"1.2.3", "is not a number of inches"}, {"0,5", "is not a number of inches"},
      {"-", "is not a number of inches"},     {"-x", "is not a number of inches"},
      {"1in", "is not a number of inches"},   {"inf", "is not a number of inches"},
      {"-0.5", "is negative"},                {"-0", "is negative"},
      {"-.01", "is negative"},                {"2147483.645", "is too large"},
      {"2147483.65", "is too large"},         {"99999999999999999999999", "is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t h = 12345;
    std::string why;
    EXPECT_FALSE(InchesToHundredths(c.text, &h, &why));
    EXPECT_EQ(c.why, why);
    EXPECT_EQ(12345, h);
  }
}

TEST(KorvelPrintInches, MarginsOptionGivesAllFourPartsInOrder) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"0.75,0.75,0.5,1", "75|75|50|100"},
      {"0.5,1,0.75,1.25", "50|100|75|125"},
      {"0,0,0,0", "0|0|0|0"},
      {"1,0,0,0", "100|0|0|0"},  // a left margin alone still names the other three
      {".254,.255,10,0.001", "25|26|1000|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ParsedCommandLine p = Parse({"print", "--margins", c.value, "a.html"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(c.text, p.request.margins);
  }
  EXPECT_EQ("1|2|3|4", MarginsText(1, 2, 3, 4));
}

// ---- the command line ----

TEST(KorvelPrintCommandLine, PrintTakesEveryOptionAndItsAddresses) {
  ParsedCommandLine p = Parse({"print", "--printer", "PDF B", "--paper", "legal", "--landscape", "--margins",
                               "0.5,1,0.75,1.25", "--header", "&w&bPage &p", "--footer", "&u", "--copies", "2",
                               "report.html", "http://example.com/"});
  ASSERT_TRUE(p.ok) << p.error;
  const Request& r = p.request;
  EXPECT_EQ(Command::kPrint, r.command);
  EXPECT_EQ(std::vector<std::string>({"report.html", "http://example.com/"}), r.addresses);
  EXPECT_EQ("PDF B", r.printer);
  EXPECT_EQ("legal", r.paper);  // passed as given: the library ignores the case
  EXPECT_EQ(2, r.orientation);
  EXPECT_EQ("50|100|75|125", r.margins);
  EXPECT_EQ("&w&bPage &p", r.header);
  EXPECT_EQ("&u", r.footer);
  EXPECT_EQ(2, r.copies);
  EXPECT_FALSE(r.dialog);
}

TEST(KorvelPrintCommandLine, WhatIsNotGivenKeepsTheLibrarysDefaults) {
  ParsedCommandLine p = Parse({"print", "a.html"});
  ASSERT_TRUE(p.ok) << p.error;
  const Request& r = p.request;
  EXPECT_EQ("", r.printer);
  EXPECT_EQ("", r.paper);
  EXPECT_EQ("", r.margins);
  EXPECT_EQ("", r.header);
  EXPECT_EQ("", r.footer);
  EXPECT_EQ(1, r.orientation);
  EXPECT_EQ(1, r.copies);
  EXPECT_FALSE(r.dialog);
  EXPECT_EQ(2, r.unit);
}

TEST(KorvelPrintCommandLine, SpellingsOfOptionsAndAddresses) {
  struct Case {
    std::vector<std::string> args;
    Command command;
    std::vector<std::string> addresses;
    std::string printer;
    int32_t orientation;
    int32_t copies;
    bool dialog;
    int32_t unit;
  } cases[] = {
      // --name=value, options after the addresses, the last of two wins
      {{"print", "--printer=B", "a.html", "--copies=3", "--landscape", "--portrait"},
       Command::kPrint, {"a.html"}, "B", 1, 3, false, 2},
      {{"print", "--dialog", "a.html", "--printer", "A", "--printer", "B"}, Command::kPrint, {"a.html"}, "B", 1, 1,
       true, 2},
      // values that start with one dash are values; "--" ends the options
      {{"print", "--header", "-x-", "--", "--not-an-option.html", "-"}, Command::kPrint,
       {"--not-an-option.html", "-"}, "", 1, 1, false, 2},
      {{"print", "--printer=", "a.html"}, Command::kPrint, {"a.html"}, "", 1, 1, false, 2},
      {{"preview", "--landscape", "a.html", "b.html"}, Command::kPreview, {"a.html", "b.html"}, "", 2, 1, false, 2},
      {{"setup", "--printer", "B", "--unit", "3", "--landscape"}, Command::kSetup, {}, "B", 2, 1, false, 3},
      {{"show"}, Command::kShow, {}, "", 1, 1, false, 2},
      {{"show", "--unit=1"}, Command::kShow, {}, "", 1, 1, false, 1},
      {{"--help"}, Command::kHelp, {}, "", 1, 1, false, 2},
      {{"-h"}, Command::kHelp, {}, "", 1, 1, false, 2},
      {{"/?"}, Command::kHelp, {}, "", 1, 1, false, 2},
      {{"print", "--help"}, Command::kHelp, {}, "", 1, 1, false, 2},
      {{"show", "--help", "--unit", "9"}, Command::kHelp, {}, "", 1, 1, false, 2},  // what follows is not read
      {{"--version"}, Command::kVersion, {}, "", 1, 1, false, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ParsedCommandLine p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    const Request& r = p.request;
    EXPECT_EQ(c.command, r.command);
    if (c.command == Command::kHelp || c.command == Command::kVersion) continue;
    EXPECT_EQ(c.addresses, r.addresses);
    EXPECT_EQ(c.printer, r.printer);
    EXPECT_EQ(c.orientation, r.orientation);
    EXPECT_EQ(c.copies, r.copies);
    EXPECT_EQ(c.dialog, r.dialog);
    EXPECT_EQ(c.unit, r.unit);
  }
}

TEST(KorvelPrintCommandLine, PaperNamesAreTheLibrarysTableLetterCaseAside) {
  for (const PaperSize& paper : PaperSizeTable) {
    SCOPED_TRACE(paper.name);
    std::string lower = paper.name;
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (const std::string& name : {std::string(paper.name), lower, "  " + std::string(paper.name) + "\t"}) {
      ParsedCommandLine p = Parse({"print", "--paper", name, "a.html"});
      ASSERT_TRUE(p.ok) << p.error;
      EXPECT_EQ(name, p.request.paper);
    }
  }
}

TEST(KorvelPrintCommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate' (print, preview, setup or show)"},
      {{"Print", "a.html"}, "unknown command 'Print' (print, preview, setup or show)"},
      {{"--printer", "A", "print"}, "unknown option '--printer' before the command"},
      {{"print"}, "print: no address given"},
      {{"preview", "--landscape"}, "preview: no address given"},
      {{"print", "--", ""}, "print: an empty address"},
      {{"print", "a.html", ""}, "print: an empty address"},
      {{"setup", "a.html"}, "setup takes no address ('a.html')"},
      {{"show", "x"}, "show takes no address ('x')"},
      {{"print", "--bogus", "a.html"}, "unknown option '--bogus'"},
      {{"print", "--bogus=1", "a.html"}, "unknown option '--bogus'"},
      {{"print", "-c", "2", "a.html"}, "unknown option '-c'"},
      {{"print", "--Copies", "2", "a.html"}, "unknown option '--Copies'"},
      {{"preview", "--copies", "2", "a.html"}, "--copies is not an option of preview"},
      {{"preview", "--dialog", "a.html"}, "--dialog is not an option of preview"},
      {{"setup", "--header", "h"}, "--header is not an option of setup"},
      {{"show", "--printer", "A"}, "--printer is not an option of show"},
      {{"print", "--unit", "2", "a.html"}, "--unit is not an option of print"},
      {{"print", "a.html", "--copies"}, "--copies needs a value"},
      {{"print", "--printer", "--landscape", "a.html"}, "--printer needs a value"},
      {{"print", "--header", "--", "a.html"}, "--header needs a value"},
      {{"print", "--landscape=yes", "a.html"}, "--landscape takes no value"},
      {{"print", "--copies", "0", "a.html"}, "--copies: '0' is below 1"},
      {{"print", "--copies", "-2", "a.html"}, "--copies: '-2' is below 1"},
      {{"print", "--copies", "-99999999999", "a.html"}, "--copies: '-99999999999' is below 1"},
      {{"print", "--copies", "x", "a.html"}, "--copies: 'x' is not a whole number"},
      {{"print", "--copies", "1.5", "a.html"}, "--copies: '1.5' is not a whole number"},
      {{"print", "--copies=", "a.html"}, "--copies: '' is not a whole number"},
      {{"print", "--copies", "2147483648", "a.html"}, "--copies: '2147483648' is too large"},
      {{"print", "--margins", "0.5,0.5,-0.1,0.5", "a.html"}, "--margins: '-0.1' is negative"},
      {{"print", "--margins", "0.5,0.5,abc,0.5", "a.html"}, "--margins: 'abc' is not a number of inches"},
      {{"print", "--margins", "0.5,,0.5,0.5", "a.html"}, "--margins: '' is not a number of inches"},
      {{"print", "--margins", "0.5,0.5,0.5", "a.html"}, "--margins: expected four values L,R,T,B in inches, got 3"},
      {{"print", "--margins", "1,1,1,1,1", "a.html"}, "--margins: expected four values L,R,T,B in inches, got 5"},
      {{"print", "--margins", "0.75", "a.html"}, "--margins: expected four values L,R,T,B in inches, got 1"},
      {{"print", "--margins", "1|1|1|1", "a.html"}, "--margins: expected four values L,R,T,B in inches, got 1"},
      {{"print", "--margins", "1,1,1,3000000", "a.html"}, "--margins: '3000000' is too large"},
      {{"print", "--paper", "A6", "a.html"}, "--paper: 'A6' is not a paper name (KorvelPrint --help lists them)"},
      {{"print", "--paper", "Executive", "a.html"},
       "--paper: 'Executive' is not a paper name (KorvelPrint --help lists them)"},
      {{"print", "--paper", "", "a.html"}, "--paper: '' is not a paper name (KorvelPrint --help lists them)"},
      {{"print", "--paper", "Unknown", "a.html"},
       "--paper: 'Unknown' is not a paper name (KorvelPrint --help lists them)"},
      {{"show", "--unit", "4"}, "--unit: '4' is not 1, 2 or 3"},
      {{"show", "--unit", "02"}, "--unit: '02' is not 1, 2 or 3"},
      {{"print", "--header", "x", "--paper", "A\n4", "a.html"},
       "--paper: 'A?4' is not a paper name (KorvelPrint --help lists them)"},
      {{"print", "http://example.com/a b", "b.html"},
       "'http://example.com/a b' holds a blank or a semicolon, which a list of addresses cannot carry; give it in "
       "a call of its own"},
      {{"preview", "a.html", "http://example.com/a;b"},
       "'http://example.com/a;b' holds a blank or a semicolon, which a list of addresses cannot carry; give it in "
       "a call of its own"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    ParsedCommandLine p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(c.error, p.error);
  }
}

TEST(KorvelPrintCommandLine, OneInternetAddressWithABlankIsNoList) {
  ParsedCommandLine p = Parse({"print", "http://example.com/a b;c"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b;c"}), p.request.addresses);
}

TEST(KorvelPrintCommandLine, HelpListsTheUsageAndEveryPaperName) {
  const std::string help = HelpText();
  EXPECT_NE(std::string::npos, help.find(UsageText()));
  for (const PaperSize& p : PaperSizeTable) EXPECT_NE(std::string::npos, help.find(p.name)) << p.name;
  EXPECT_NE(std::string::npos, help.find("\n  Letter, Letter Small, Tabloid,"));
  EXPECT_NE(std::string::npos, help.find(" B5(ISO) Extra\n"));
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    ASSERT_NE(std::string::npos, end);
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
  }
  EXPECT_EQ(0u, UsageText().find("usage: KorvelPrint print   [options] ADDRESS...\n"));
  EXPECT_EQ(0u, VersionText().find("KorvelPrint "));
  EXPECT_EQ('\n', VersionText().back());
}

// ---- addresses ----

TEST(KorvelPrintAddresses, ASchemeIsTwoCharactersOrMoreBeforeAColon) {
  struct Case {
    const char* address;
    bool scheme;
  } cases[] = {
      {"http://example.com/", true}, {"HTTPS://x", true},     {"file:///C:/a.html", true},
      {"about:blank", true},         {"res://x.dll/1", true}, {"x-y.z+w:1", true},
      {"C:\\pages\\a.html", false},  {"c:a.html", false},     {"a.html", false},
      {"\\\\host\\share\\a.html", false}, {":x", false},     {"1http://x", false},
      {"ht tp://x", false},          {"..\\a:b", false},      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(c.scheme, HasScheme(c.address));
  }
}

TEST(KorvelPrintAddresses, FileUrlsEscapeWhatAListWouldSplit) {
  struct Case {
    const char* path;
    const char* url;
  } cases[] = {
      {"C:\\My Pages\\a.html", "file:///C:/My%20Pages/a.html"},
      {"C:\\a;b%c#d.html", "file:///C:/a%3Bb%25c%23d.html"},
      {"\\\\host\\share\\a b.html", "file://host/share/a%20b.html"},
      {"Z:\\tmp\\pages  two\\x\tz.html", "file:///Z:/tmp/pages%20%20two/x\tz.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.url, FileUrlFromPath(c.path));
    EXPECT_TRUE(FitsInAddressList(FileUrlFromPath(c.path)));
  }
}

TEST(KorvelPrintAddresses, LocalPathsAreMadeAbsoluteAndKeptWholeInAList) {
  std::vector<std::string> asked;
  const auto full_path = [&asked](const std::string& p) {
    asked.push_back(p);
    return "C:\\work dir\\" + p;
  };
  // One address: the absolute path as it is, blanks and all.
  EXPECT_EQ(std::vector<std::string>({"C:\\work dir\\a.html"}), LibraryAddresses({"a.html"}, full_path));
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b"}),
            LibraryAddresses({"http://example.com/a b"}, full_path));
  EXPECT_EQ(std::vector<std::string>({"a.html"}), asked);
  // Several: the paths that a list would split become file URLs.
  asked.clear();
  const std::vector<std::string> list =
      LibraryAddresses({"a.html", "file:///C:/b.html", "http://example.com/c"}, full_path);
  EXPECT_EQ(std::vector<std::string>({"file:///C:/work%20dir/a.html", "file:///C:/b.html", "http://example.com/c"}),
            list);
  EXPECT_EQ(std::vector<std::string>({"a.html"}), asked);
  const auto plain = [](const std::string& p) { return "C:\\w\\" + p; };
  EXPECT_EQ(std::vector<std::string>({"C:\\w\\a.html", "C:\\w\\b.html"}),
            LibraryAddresses({"a.html", "b.html"}, plain));
  EXPECT_EQ("C:\\w\\a.html file:///C:/b.html", AddressListText({"C:\\w\\a.html", "file:///C:/b.html"}));
}

// ---- the calls of a request ----

// What the fake exports were called with, and what they answer.
struct Call {
  std::string name;
  std::vector<std::string> args;
};
std::vector<Call> g_calls;
std::map<std::string, int> g_results;  // export name -> result; 1 when not set
std::map<std::string, std::string> g_texts;  // query -> text written

int Result(const char* name) { return g_results.count(name) ? g_results[name] : 1; }
std::string Text(const char* t) { return t ? t : "(null)"; }
std::string Int(int v) { return std::to_string(v); }

int WINAPI FakePrint(LPCSTR url, int dialog, LPCSTR margins, LPCSTR header, LPCSTR footer, LPCSTR paper,
                     int orientation, int copies, LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPrint", {Text(url), Int(dialog), Text(margins), Text(header), Text(footer),
                                           Text(paper), Int(orientation), Int(copies), Text(printer)}});
  return Result("KorvelExecWBPrint");
}
int WINAPI FakePrintList(LPCSTR list, int dialog, LPCSTR margins, LPCSTR header, LPCSTR footer, LPCSTR paper,
                         int orientation, int copies, LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPrintList", {Text(list), Int(dialog), Text(margins), Text(header), Text(footer),
                                               Text(paper), Int(orientation), Int(copies), Text(printer)}});
  return Result("KorvelExecWBPrintList");
}
int WINAPI FakePreview(LPCSTR url, LPCSTR margins, LPCSTR header, LPCSTR footer, LPCSTR paper, int orientation,
                       LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPreview", {Text(url), Text(margins), Text(header), Text(footer), Text(paper),
                                             Int(orientation), Text(printer)}});
  return Result("KorvelExecWBPreview");
}
int WINAPI FakePreviewList(LPCSTR list, LPCSTR margins, LPCSTR header, LPCSTR footer, LPCSTR paper, int orientation,
                           LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPreviewList", {Text(list), Text(margins), Text(header), Text(footer),
                                                 Text(paper), Int(orientation), Text(printer)}});
  return Result("KorvelExecWBPreviewList");
}
int WINAPI FakePageSetup(LPCSTR margins, LPCSTR paper, int orientation, LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPageSetup", {Text(margins), Text(paper), Int(orientation), Text(printer)}});
  return Result("KorvelExecWBPageSetup");
}
int Query(const char* name, LPSTR buffer) {
  g_calls.push_back({name, {}});
  const int r = Result(name);
  if (r == 1) std::strcpy(buffer, g_texts[name].c_str());
  else std::strcpy(buffer, "left by the failed query");  // the caller must not show it
  return r;
}
int WINAPI FakeMargins(int unit, LPSTR b) {
  g_calls.push_back({"unit", {Int(unit)}});
  return Query("KorvelGetMargins", b);
}
int WINAPI FakePaperSize(int unit, LPSTR b) {
  g_calls.push_back({"unit", {Int(unit)}});
  return Query("KorvelGetPaperSize", b);
}
int WINAPI FakePaperName(LPSTR b) { return Query("KorvelGetPaperName", b); }
int WINAPI FakePrinterName(LPSTR b) { return Query("KorvelGetPrinterName", b); }
int WINAPI FakeOrientation() {
  g_calls.push_back({"KorvelGetOrientation", {}});
  return g_results.count("KorvelGetOrientation") ? g_results["KorvelGetOrientation"] : 2;
}
int WINAPI FakeCopies() {
  g_calls.push_back({"KorvelGetCopies", {}});
  return g_results.count("KorvelGetCopies") ? g_results["KorvelGetCopies"] : 3;
}

const std::map<std::string, AnyFn> kFakes = {
    {"KorvelExecWBPrint", reinterpret_cast<AnyFn>(&FakePrint)},
    {"KorvelExecWBPrintList", reinterpret_cast<AnyFn>(&FakePrintList)},
    {"KorvelExecWBPreview", reinterpret_cast<AnyFn>(&FakePreview)},
    {"KorvelExecWBPreviewList", reinterpret_cast<AnyFn>(&FakePreviewList)},
    {"KorvelExecWBPageSetup", reinterpret_cast<AnyFn>(&FakePageSetup)},
    {"KorvelGetMargins", reinterpret_cast<AnyFn>(&FakeMargins)},
    {"KorvelGetPaperSize", reinterpret_cast<AnyFn>(&FakePaperSize)},
    {"KorvelGetPaperName", reinterpret_cast<AnyFn>(&FakePaperName)},
    {"KorvelGetOrientation", reinterpret_cast<AnyFn>(&FakeOrientation)},
    {"KorvelGetCopies", reinterpret_cast<AnyFn>(&FakeCopies)},
    {"KorvelGetPrinterName", reinterpret_cast<AnyFn>(&FakePrinterName)},
};

class KorvelPrintCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_results.clear();
    g_texts = {{"KorvelGetMargins", "000050|000100|000075|000125"},
               {"KorvelGetPaperSize", "001400|000850"},
               {"KorvelGetPaperName", "Legal"},
               {"KorvelGetPrinterName", "PDF B"}};
  }
  // Parses, binds through the fakes (recording the names asked for) and runs.
  int Run(std::vector<std::string> args, RequestOutput* out, std::vector<std::string>* bound = nullptr,
          const char* missing_export = "") {
    ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_TRUE(p.ok) << p.error;
    KorvelExports e;
    std::vector<std::string> names;
    const std::string missing = BindExports(p.request, [&](const char* name) -> AnyFn {
      names.push_back(name);
      return std::strcmp(name, missing_export) == 0 ? nullptr : kFakes.at(name);
    }, &e);
    if (bound) *bound = names;
    if (!missing.empty()) {
      out->err = missing;
      return -1;
    }
    return RunRequest(p.request, e, out);
  }
};

TEST_F(KorvelPrintCalls, OneAddressIsOnePrintWithEverySetting) {
  RequestOutput out;
  std::vector<std::string> bound;
  EXPECT_EQ(0, Run({"print", "--printer", "PDF B", "--paper", "Legal", "--landscape", "--margins", "0.5,1,0.75,1.25",
                    "--header", "Head &p", "--footer", "Foot", "--copies", "2", "C:\\p\\a.html"},
                   &out, &bound));
  EXPECT_EQ(std::vector<std::string>({"KorvelExecWBPrint"}), bound);
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ("KorvelExecWBPrint", g_calls[0].name);
  EXPECT_EQ(std::vector<std::string>({"C:\\p\\a.html", "0", "50|100|75|125", "Head &p", "Foot", "Legal", "2", "2",
                                      "PDF B"}),
            g_calls[0].args);
  EXPECT_EQ("", out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(KorvelPrintCalls, EachRequestCallsItsExportWithItsArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    std::vector<std::string> call;
  } cases[] = {
      {{"print", "--dialog", "a", "b"}, "KorvelExecWBPrintList", {"a b", "1", "", "", "", "", "1", "1", ""}},
      {{"print", "--dialog", "--copies", "4", "a"}, "KorvelExecWBPrint", {"a", "1", "", "", "", "", "1", "4", ""}},
      {{"preview", "--printer", "P", "--paper", "a4", "--landscape", "--header", "H", "--footer", "F", "--margins",
        "1,1,1,1", "a"},
       "KorvelExecWBPreview",
       {"a", "100|100|100|100", "H", "F", "a4", "2", "P"}},
      {{"preview", "x", "y", "z"}, "KorvelExecWBPreviewList", {"x y z", "", "", "", "", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_name);
    g_calls.clear();
    RequestOutput out;
    std::vector<std::string> bound;
    EXPECT_EQ(0, Run(c.args, &out, &bound));
    EXPECT_EQ(std::vector<std::string>({c.export_name}), bound);
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(c.export_name, g_calls[0].name);
    EXPECT_EQ(c.call, g_calls[0].args);
  }
}

TEST_F(KorvelPrintCalls, ALibraryFailureIsExitCodeOneWithTheExportNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    int result;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrint", 0},
      {{"print", "a", "b"}, "KorvelExecWBPrintList", 0},
      {{"preview", "a"}, "KorvelExecWBPreview", 0},
      {{"preview", "a", "b"}, "KorvelExecWBPreviewList", 0},
      {{"print", "a"}, "KorvelExecWBPrint", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_name);
    g_results = {{c.export_name, c.result}};
    RequestOutput out;
    EXPECT_EQ(1, Run(c.args, &out));
    EXPECT_EQ(std::string("KorvelPrint: ") + c.export_name + " reported failure (" + std::to_string(c.result) + ")\n",
              out.err);
    EXPECT_EQ("", out.out);
  }
}

TEST_F(KorvelPrintCalls, ShowWritesTheSixQueriesInTheUnitAsked) {
  RequestOutput out;
  std::vector<std::string> bound;
  EXPECT_EQ(0, Run({"show", "--unit", "3"}, &out, &bound));
  EXPECT_EQ(std::vector<std::string>({"KorvelGetMargins", "KorvelGetPaperSize", "KorvelGetPaperName",
                                      "KorvelGetOrientation", "KorvelGetCopies", "KorvelGetPrinterName"}),
            bound);
  EXPECT_EQ("margins: 000050|000100|000075|000125\n"
            "paper_size: 001400|000850\n"
            "paper_name: Legal\n"
            "orientation: 2\n"
            "copies: 3\n"
            "printer: PDF B\n",
            out.out);
  EXPECT_EQ("", out.err);
  ASSERT_EQ(8u, g_calls.size());
  EXPECT_EQ(std::vector<std::string>({"3"}), g_calls[0].args);  // margins in the unit asked
  EXPECT_EQ(std::vector<std::string>({"3"}), g_calls[2].args);  // paper size too
}

TEST_F(KorvelPrintCalls, AFailedQueryShowsNoValueAndGivesExitCodeOne) {
  g_results = {{"KorvelGetPaperSize", 0}, {"KorvelGetOrientation", 0}, {"KorvelGetPrinterName", 0}};
  g_texts["KorvelGetMargins"] = "";
  RequestOutput out;
  EXPECT_EQ(1, Run({"show"}, &out));
  EXPECT_EQ("margins: \n"
            "paper_size: \n"
            "paper_name: Legal\n"
            "orientation: 0\n"
            "copies: 3\n"
            "printer: \n",
            out.out);
  EXPECT_EQ("KorvelPrint: KorvelGetPaperSize reported failure (0)\n"
            "KorvelPrint: KorvelGetOrientation reported failure (0)\n"
            "KorvelPrint: KorvelGetPrinterName reported failure (0)\n",
            out.err);
}

TEST_F(KorvelPrintCalls, SetupShowsTheDialogThenWhatWasChosen) {
  RequestOutput out;
  EXPECT_EQ(0, Run({"setup", "--printer", "PDF B", "--paper", "legal", "--landscape", "--margins", "0.5,1,0.75,1.25"},
                   &out));
  ASSERT_EQ(9u, g_calls.size());
  EXPECT_EQ("KorvelExecWBPageSetup", g_calls[0].name);
  EXPECT_EQ(std::vector<std::string>({"50|100|75|125", "legal", "2", "PDF B"}), g_calls[0].args);
  EXPECT_EQ(std::vector<std::string>({"2"}), g_calls[1].args);  // the default unit
  EXPECT_EQ("margins: 000050|000100|000075|000125\n"
            "paper_size: 001400|000850\n"
            "paper_name: Legal\n"
            "orientation: 2\n"
            "copies: 3\n"
            "printer: PDF B\n",
            out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(KorvelPrintCalls, CancelledSetupShowsNothingAndGivesExitCodeOne) {
  g_results = {{"KorvelExecWBPageSetup", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"setup"}, &out));
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(std::vector<std::string>({"", "", "1", ""}), g_calls[0].args);
  EXPECT_EQ("", out.out);
  EXPECT_EQ("KorvelPrint: KorvelExecWBPageSetup reported failure (0): the dialog was cancelled or could not be "
            "shown\n",
            out.err);
}

TEST_F(KorvelPrintCalls, APrinterNameLongerThanAnyBufferGuessFitsTheQueryBuffer) {
  const std::string long_name(10000, 'P');
  g_texts["KorvelGetPrinterName"] = long_name;  // the library reports what setup was given, whole
  RequestOutput out;
  EXPECT_EQ(0, Run({"setup", "--printer", long_name}, &out));
  EXPECT_NE(std::string::npos, out.out.find("printer: " + long_name + "\n"));
}

TEST_F(KorvelPrintCalls, AMissingExportIsNamedAndNothingIsCalled) {
  struct Case {
    std::vector<std::string> args;
    const char* missing;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrint"},
      {{"print", "a", "b"}, "KorvelExecWBPrintList"},
      {{"preview", "a"}, "KorvelExecWBPreview"},
      {{"preview", "a", "b"}, "KorvelExecWBPreviewList"},
      {{"setup"}, "KorvelExecWBPageSetup"},
      {{"setup"}, "KorvelGetCopies"},
      {{"show"}, "KorvelGetPrinterName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    g_calls.clear();
    RequestOutput out;
    EXPECT_EQ(-1, Run(c.args, &out, nullptr, c.missing));
    EXPECT_EQ(c.missing, out.err);
    EXPECT_TRUE(g_calls.empty());
  }
}

}  // namespace
