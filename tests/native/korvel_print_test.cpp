// KorvelPrint's logic: its command line, inch margins in the library's
// hundredths, the addresses the library gets, its checks against the
// machine's printers, papers and files (here a machine of the test's), and
// the calls of each request through exports bound by name (here fakes that
// record what they were given).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "print_command/addresses.h"
#include "print_command/checks.h"
#include "print_command/command_line.h"
#include "print_command/korvel_calls.h"
#include "print_library/settings/paper_sizes.h"
#include "print_library/request/setting_record.h"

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
      {{"print", "--header", "-x-", "--", "--not-an-option.html", "-dash.html"}, Command::kPrint,
       {"--not-an-option.html", "-dash.html"}, "", 1, 1, false, 2},
      {{"print", "--printer=", "a.html"}, Command::kPrint, {"a.html"}, "", 1, 1, false, 2},
      {{"preview", "--landscape", "a.html", "b.html"}, Command::kPreview, {"a.html", "b.html"}, "", 2, 1, false, 2},
      {{"setup", "--printer", "B", "--unit", "3", "--landscape"}, Command::kSetup, {}, "B", 2, 1, false, 3},
      {{"show"}, Command::kShow, {}, "", 1, 1, false, 2},
      {{"show", "--unit=1"}, Command::kShow, {}, "", 1, 1, false, 1},
      {{"printers"}, Command::kPrinters, {}, "", 1, 1, false, 2},
      {{"papers", "--printer", "B"}, Command::kPapers, {}, "B", 1, 1, false, 2},
      {{"papers"}, Command::kPapers, {}, "", 1, 1, false, 2},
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
      {{"frobnicate"}, "unknown command 'frobnicate' (print, preview, setup, show, printers, papers or journal)"},
      {{"Print", "a.html"}, "unknown command 'Print' (print, preview, setup, show, printers, papers or journal)"},
      {{"--printer", "A", "print"}, "unknown option '--printer' before the command"},
      {{"print"}, "print: no address given"},
      {{"preview", "--landscape"}, "preview: no address given"},
      {{"print", "--", ""}, "print: an empty address"},
      {{"print", "a.html", ""}, "print: an empty address"},
      {{"setup", "a.html"}, "setup takes no address ('a.html')"},
      {{"show", "x"}, "show takes no address ('x')"},
      {{"journal", "x"}, "journal takes no address ('x')"},
      {{"journal", "--discard"},
       "journal --discard drops what the library could not put back, and your settings then stay as they are: "
       "confirm with --yes"},
      {{"journal", "--yes"}, "--yes goes with --discard"},
      {{"print", "--discard", "a.html"}, "--discard is not an option of print"},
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
      {{"print", "-"}, "print: '-' is no address: KorvelPrint reads no page from standard input (--from - reads "
                       "addresses from it)"},
      {{"preview", "a.html", "-"}, "preview: '-' is no address: KorvelPrint reads no page from standard input "
                                   "(--from - reads addresses from it)"},
      {{"print", "--timeout", "x", "a.html"}, "--timeout: 'x' is not a whole number of seconds"},
      {{"print", "--timeout", "-1", "a.html"}, "--timeout: '-1' is not a whole number of seconds"},
      {{"print", "--timeout", "1.5", "a.html"}, "--timeout: '1.5' is not a whole number of seconds"},
      {{"print", "--timeout=", "a.html"}, "--timeout: '' is not a whole number of seconds"},
      {{"print", "--timeout", "2147484", "a.html"}, "--timeout: '2147484' is too large (at most 2147483 seconds)"},
      {{"print", "--timeout", "99999999999999999999", "a.html"},
       "--timeout: '99999999999999999999' is too large (at most 2147483 seconds)"},
      {{"preview", "--timeout", "5", "a.html"}, "--timeout is not an option of preview"},
      {{"setup", "--quiet"}, "--quiet is not an option of setup"},
      {{"show", "--from", "list.txt"}, "--from is not an option of show"},
      {{"print", "--from="}, "--from: an empty file name"},
      {{"print", "--quiet=1", "a.html"}, "--quiet takes no value"},
      {{"printers", "--printer", "A"}, "--printer is not an option of printers"},
      {{"printers", "A"}, "printers takes no address ('A')"},
      {{"papers", "--paper", "A4"}, "--paper is not an option of papers"},
      {{"papers", "A"}, "papers takes no address ('A')"},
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

TEST(KorvelPrintCommandLine, AddressesWithBlanksAndSemicolonsStayWholeInAList) {
  // Each address is a request of its own, so nothing splits one.
  ParsedCommandLine p = Parse({"print", "http://example.com/a b;c", "C:\\My Pages\\a b.html", "x;y.html"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b;c", "C:\\My Pages\\a b.html", "x;y.html"}),
            p.request.addresses);
}

TEST(KorvelPrintCommandLine, TimeoutQuietAndFrom) {
  struct Case {
    std::vector<std::string> args;
    int32_t given;    // timeout_seconds as parsed
    int32_t applied;  // TimeoutSeconds
    bool quiet;
    const char* from;
  } cases[] = {
      {{"print", "a"}, -1, 600, false, ""},
      {{"print", "--timeout", "30", "a"}, 30, 30, false, ""},
      {{"print", "--timeout=0", "a"}, 0, 0, false, ""},
      {{"print", "--timeout", "2147483", "a"}, 2147483, 2147483, false, ""},
      {{"print", "--timeout", "007", "a"}, 7, 7, false, ""},
      // through the print dialog the user answers: no default limit, but one given holds
      {{"print", "--dialog", "a"}, -1, 0, false, ""},
      {{"print", "--dialog", "--timeout", "60", "a"}, 60, 60, false, ""},
      {{"preview", "a"}, -1, 0, false, ""},
      {{"print", "--quiet", "--from", "list.txt"}, -1, 600, true, "list.txt"},
      {{"print", "--from=-", "a"}, -1, 600, false, "-"},
      {{"preview", "--quiet", "--from", "C:\\lists\\x y.txt"}, -1, 0, true, "C:\\lists\\x y.txt"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    ParsedCommandLine p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(c.given, p.request.timeout_seconds);
    EXPECT_EQ(c.applied, TimeoutSeconds(p.request));
    EXPECT_EQ(c.quiet, p.request.quiet);
    EXPECT_EQ(c.from, p.request.from);
  }
  Request setup;
  setup.command = Command::kSetup;
  EXPECT_EQ(0, TimeoutSeconds(setup));
}

TEST(KorvelPrintCommandLine, AFromFileHoldsOneAddressALine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"lines", "a.html\nb.html\n", {"a.html", "b.html"}},
      {"no last line break", "a.html\nb.html", {"a.html", "b.html"}},
      {"CR LF", "a.html\r\nhttp://x/\r\n", {"a.html", "http://x/"}},
      {"blanks inside kept, around taken off", "  C:\\My Pages\\a b.html \t\n", {"C:\\My Pages\\a b.html"}},
      {"empty and blank lines skipped", "\n\n \t\r\na\n\n", {"a"}},
      {"byte-order mark", "\xEF\xBB\xBF" "a.html\n", {"a.html"}},
      {"a mark elsewhere is text", "a\n\xEF\xBB\xBF" "b\n", {"a", "\xEF\xBB\xBF" "b"}},
      {"nothing", "", {}},
      {"only a mark", "\xEF\xBB\xBF", {}},
      {"lone CR is no line break", "a\rb\n", {"a\rb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> addresses = {"given"};
    std::string why;
    EXPECT_TRUE(AddressesFromText(c.text, &addresses, &why)) << why;
    std::vector<std::string> expected = {"given"};  // appended after those of the command line
    expected.insert(expected.end(), c.addresses.begin(), c.addresses.end());
    EXPECT_EQ(expected, addresses);
  }
  std::vector<std::string> addresses;
  std::string why;
  EXPECT_FALSE(AddressesFromText(std::string("a\0.\0h\0t\0m\0l\0", 12), &addresses, &why));
  EXPECT_EQ("holds zero bytes (a text in UTF-16?); write it as plain text, one address a line", why);
  EXPECT_TRUE(addresses.empty());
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

TEST(KorvelPrintAddresses, LocalPathsAreMadeAbsoluteAndKeptWhole) {
  std::vector<std::string> asked;
  const auto full_path = [&asked](const std::string& p) {
    asked.push_back(p);
    return "C:\\work dir\\" + p;
  };
  EXPECT_EQ(std::vector<std::string>({"C:\\work dir\\a.html"}), LibraryAddresses({"a.html"}, full_path));
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b"}),
            LibraryAddresses({"http://example.com/a b"}, full_path));
  EXPECT_EQ(std::vector<std::string>({"a.html"}), asked);
  // Several: each path absolute, blanks and semicolons as they are; addresses with a scheme untouched.
  asked.clear();
  EXPECT_EQ(std::vector<std::string>({"C:\\work dir\\first page.html", "file:///C:/b.html", "C:\\work dir\\x;y.html",
                                      "http://example.com/c"}),
            LibraryAddresses({"first page.html", "file:///C:/b.html", "x;y.html", "http://example.com/c"}, full_path));
  EXPECT_EQ(std::vector<std::string>({"first page.html", "x;y.html"}), asked);
}

// ---- the checks against the machine ----

// A machine of two printers, "PDF A" (the default: Letter, A4, Legal; its own
// paper Letter) and "Office Laser" (A4, A5 and a paper outside the table; its
// own paper one the table lacks), a printer whose driver lists nothing, and
// a few files.
struct TestMachine {
  std::vector<std::string> printers = {"PDF A", "Office Laser", "No List"};
  bool spooler_lists = true;
  std::string default_printer = "PDF A";
  std::map<std::string, std::string> files = {  // full path -> "" readable, else "folder", "denied"
      {"C:\\w\\a.html", ""}, {"C:\\w\\b b.html", ""}, {"C:\\w\\dir", "folder"}, {"C:\\w\\locked.html", "denied"},
      {"C:\\w\\x;y.html", ""}, {"C:\\root.html", ""}};
  std::vector<std::string> files_asked;
  std::vector<std::string> papers_asked;

  MachineFacts Facts() {
    MachineFacts m;
    m.printers = [this](std::vector<std::string>* names, std::string* why) {
      if (!spooler_lists) {
        *why = "error 1722: The RPC server is unavailable.";
        return false;
      }
      *names = printers;
      return true;
    };
    m.default_printer = [this] { return default_printer; };
    m.papers = [this](const std::string& printer) {
      papers_asked.push_back(printer);
      PrinterPapers p;
      if (printer == "PDF A") p = {true, {1, 9, 5}, 1};
      if (printer == "Office Laser") p = {true, {9, 11, 300}, 300};
      if (printer == "No List") p = {false, {}, 9};
      return p;
    };
    m.file = [this](const std::string& path) {
      files_asked.push_back(path);
      FileFacts f;
      auto it = files.find(path);
      if (it == files.end()) f.state = FileState::kMissing;
      else if (it->second == "folder") f.state = FileState::kFolder;
      else if (it->second == "denied") f = {FileState::kUnreadable, "error 5: Access is denied."};
      return f;
    };
    return m;
  }
};

// Parses the arguments, makes local paths absolute in C:\w (a leading
// backslash or slash from the drive's root, as the platform does) and checks.
struct Checked {
  CheckResult result;
  Request request;
  std::string printer;
  std::string paper;
};
Checked Check(const std::vector<std::string>& args, TestMachine* machine) {
  Checked c;
  ParsedCommandLine p = ParseCommandLine(args);
  EXPECT_TRUE(p.ok) << p.error;
  c.request = p.request;
  const std::vector<std::string> given = c.request.addresses;
  c.request.addresses = LibraryAddresses(given, [](const std::string& path) {
    std::string full = path;
    for (char& ch : full)
      if (ch == '/') ch = '\\';
    return full[0] == '\\' ? "C:" + full : "C:\\w\\" + full;
  });
  c.result = CheckRequest(&c.request, given, machine->Facts(), &c.printer, &c.paper);
  return c;
}

TEST(KorvelPrintChecks, WhatTheMachineHasPasses) {
  struct Case {
    std::vector<std::string> args;
    const char* printer_passed;  // what the library is given
    const char* printer_used;    // what the success line names
    const char* paper_used;
  } cases[] = {
      {{"print", "a.html"}, "", "PDF A", "Letter"},
      // the spooler's spelling, letter case and the library's trimming aside
      {{"print", "--printer", "office laser", "a.html"}, "Office Laser", "Office Laser", ""},
      {{"print", "--printer", "  PDF a\t", "a.html"}, "PDF A", "PDF A", "Letter"},
      {{"print", "--paper", "a4", "a.html"}, "", "PDF A", "A4"},
      {{"print", "--printer", "Office Laser", "--paper", " A5 ", "a.html"}, "Office Laser", "Office Laser", "A5"},
      // a driver without a list: any paper of the table
      {{"print", "--printer", "No List", "--paper", "A5 Extra", "a.html"}, "No List", "No List", "A5 Extra"},
      {{"print", "--printer", "No List", "a.html"}, "No List", "No List", "A4"},
      // margins that leave room: 8.5 inches across Letter less a hundredth
      {{"print", "--margins", "4.24,4.25,0,0", "a.html"}, "", "PDF A", "Letter"},
      {{"print", "--margins", "0,0,5.49,5.5", "a.html"}, "", "PDF A", "Letter"},
      // landscape: Letter is 11 inches across
      {{"print", "--landscape", "--margins", "5,5.99,0,0", "a.html"}, "", "PDF A", "Letter"},
      // a paper outside the table: its size is unknown, the margins are not checked
      {{"print", "--printer", "Office Laser", "--margins", "9,9,9,9", "a.html"}, "Office Laser", "Office Laser", ""},
      // internet addresses are not looked for; local files with blanks and semicolons are
      {{"print", "http://example.com/x", "file:///C:/none.html", "b b.html", "x;y.html"}, "", "PDF A", "Letter"},
      {{"print", "/root.html"}, "", "PDF A", "Letter"},
      {{"preview", "--printer", "office LASER", "a.html"}, "Office Laser", "Office Laser", ""},
      {{"setup", "--printer", "pdf a", "--paper", "legal", "--margins", "4,4,1,1"}, "PDF A", "PDF A", "Legal"},
      {{"papers", "--printer", "NO LIST"}, "No List", "No List", ""},
      {{"papers"}, "", "PDF A", ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    TestMachine machine;
    Checked k = Check(c.args, &machine);
    EXPECT_EQ(0, k.result.exit_code) << k.result.error;
    EXPECT_EQ("", k.result.error);
    EXPECT_EQ(c.printer_passed, k.request.printer);
    EXPECT_EQ(c.printer_used, k.printer);
    EXPECT_EQ(c.paper_used, k.paper);
  }
}

TEST(KorvelPrintChecks, WhatTheMachineLacksIsAUsageErrorNamingWhatItHas) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"print", "--printer", "Office LaserJet", "a.html"},
       "--printer: no printer 'Office LaserJet' is installed; installed: 'PDF A', 'Office Laser' and 'No List'"},
      // a name cut short is another name
      {{"print", "--printer", "PDF", "a.html"},
       "--printer: no printer 'PDF' is installed; installed: 'PDF A', 'Office Laser' and 'No List'"},
      {{"preview", "--printer", "PDF A2", "a.html"},
       "--printer: no printer 'PDF A2' is installed; installed: 'PDF A', 'Office Laser' and 'No List'"},
      {{"setup", "--printer", "X"}, "--printer: no printer 'X' is installed; installed: 'PDF A', 'Office Laser' and "
                                    "'No List'"},
      {{"papers", "--printer", "X"}, "--printer: no printer 'X' is installed; installed: 'PDF A', 'Office Laser' and "
                                     "'No List'"},
      // the print exports would cut this name at its first byte outside 7-bit ASCII
      {{"print", "--printer", "PDF A\xE9", "a.html"},
       "--printer: 'PDF A\xE9' holds a character outside 7-bit ASCII, where the library's print call cuts a "
       "printer name"},
      {{"print", "--paper", "A5 Extra", "a.html"},
       "--paper: 'A5 Extra' is not a paper of 'PDF A'; it has 'Letter', 'A4' and 'Legal'"},
      {{"print", "--printer", "office laser", "--paper", "letter", "a.html"},
       "--paper: 'letter' is not a paper of 'Office Laser'; it has 'A4' and 'A5'"},
      {{"setup", "--paper", "A3"}, "--paper: 'A3' is not a paper of 'PDF A'; it has 'Letter', 'A4' and 'Legal'"},
      {{"print", "--margins", "5,5,6,6", "a.html"},
       "--margins: left and right (10.00 inches together) leave no room across Letter in portrait (8.50 inches "
       "wide)"},
      {{"print", "--margins", "4.25,4.25,0,0", "a.html"},
       "--margins: left and right (8.50 inches together) leave no room across Letter in portrait (8.50 inches "
       "wide)"},
      {{"print", "--margins", "0,0,5.5,5.5", "a.html"},
       "--margins: top and bottom (11.00 inches together) leave no room down Letter in portrait (11.00 inches "
       "high)"},
      {{"print", "--paper", "A4", "--margins", "5,5,6,6", "a.html"},
       "--margins: left and right (10.00 inches together) leave no room across A4 in portrait (8.27 inches wide)"},
      {{"print", "--paper", "A4", "--landscape", "--margins", "0,0,4,4.27", "a.html"},
       "--margins: top and bottom (8.27 inches together) leave no room down A4 in landscape (8.27 inches high)"},
      {{"print", "--paper", "A4", "--margins", "2147483,2147483,0,0", "a.html"},
       "--margins: left and right (4294966.00 inches together) leave no room across A4 in portrait (8.27 inches "
       "wide)"},
      {{"print", "--printer", "No List", "--margins", "4.14,4.13,0,0", "a.html"},
       "--margins: left and right (8.27 inches together) leave no room across A4 in portrait (8.27 inches wide)"},
      {{"print", "nosuch.html"}, "print: no file 'nosuch.html' (C:\\w\\nosuch.html)"},
      // every address of a list, before anything prints
      {{"print", "a.html", "http://x/", "b b.html", "gone page.html"},
       "print: no file 'gone page.html' (C:\\w\\gone page.html)"},
      {{"preview", "dir"}, "preview: 'dir' is a folder, not a file (C:\\w\\dir)"},
      {{"print", "locked.html"}, "print: 'locked.html' cannot be read (C:\\w\\locked.html: error 5: Access is denied.)"},
      // another program's option, which the platform takes for a path from the drive's root
      {{"print", "/printer:B", "a.html"}, "print: '/printer:B' is no file, and KorvelPrint's options start with --"},
      {{"print", "a.html", "/p"}, "print: '/p' is no file, and KorvelPrint's options start with --"},
      // the first problem found is the one named: printer, paper, margins, then files
      {{"print", "--printer", "X", "--paper", "A3", "nosuch.html"},
       "--printer: no printer 'X' is installed; installed: 'PDF A', 'Office Laser' and 'No List'"},
      {{"print", "--paper", "A3", "--margins", "9,9,9,9", "nosuch.html"},
       "--paper: 'A3' is not a paper of 'PDF A'; it has 'Letter', 'A4' and 'Legal'"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    TestMachine machine;
    Checked k = Check(c.args, &machine);
    EXPECT_EQ(2, k.result.exit_code);
    EXPECT_EQ(c.error, k.result.error);
  }
}

TEST(KorvelPrintChecks, EdgesOfTheMachine) {
  // No printer installed: a named one is refused, and so named.
  TestMachine none;
  none.printers.clear();
  none.default_printer = "";
  Checked k = Check({"print", "--printer", "PDF A", "a.html"}, &none);
  EXPECT_EQ(2, k.result.exit_code);
  EXPECT_EQ("--printer: no printer 'PDF A' is installed; installed: none", k.result.error);
  // ... and without one named the library has its say: no driver to ask,
  // but a paper given is still the paper the margins must fit.
  k = Check({"print", "--paper", "A3", "--margins", "1,1,1,1", "a.html"}, &none);
  EXPECT_EQ(0, k.result.exit_code) << k.result.error;
  EXPECT_EQ("", k.printer);
  EXPECT_EQ("A3", k.paper);
  EXPECT_TRUE(none.papers_asked.empty());
  k = Check({"print", "--paper", "A3", "--margins", "9,9,1,1", "a.html"}, &none);
  EXPECT_EQ(2, k.result.exit_code);
  EXPECT_EQ("--margins: left and right (18.00 inches together) leave no room across A3 in portrait (11.69 inches "
            "wide)",
            k.result.error);

  // A spooler that gives no list: the printer cannot be checked, exit 1.
  TestMachine down;
  down.spooler_lists = false;
  k = Check({"print", "--printer", "PDF A", "a.html"}, &down);
  EXPECT_EQ(1, k.result.exit_code);
  EXPECT_EQ("the spooler does not list its printers (error 1722: The RPC server is unavailable.)", k.result.error);

  // A name with a byte outside ASCII: previews take it whole, so it may name the printer.
  TestMachine accented;
  accented.printers = {"B\xFCro"};
  k = Check({"preview", "--printer", "b\xFCRO", "a.html"}, &accented);
  EXPECT_EQ(0, k.result.exit_code) << k.result.error;
  EXPECT_EQ("B\xFCro", k.request.printer);
  k = Check({"print", "--printer", "B\xFCro", "a.html"}, &accented);
  EXPECT_EQ(2, k.result.exit_code);

  // Files are looked for by their absolute path, once each; addresses with a scheme never.
  TestMachine m;
  k = Check({"print", "a.html", "http://x/a.html", "b b.html"}, &m);
  EXPECT_EQ(0, k.result.exit_code) << k.result.error;
  EXPECT_EQ(std::vector<std::string>({"C:\\w\\a.html", "C:\\w\\b b.html"}), m.files_asked);
  EXPECT_EQ(std::vector<std::string>({"PDF A"}), m.papers_asked);
}

TEST(KorvelPrintChecks, AddressesFromAFileMeetTheSameRules) {
  // What a --from file holds is checked as the command line's addresses are.
  TestMachine m;
  Request r;
  r.command = Command::kPrint;
  const std::vector<std::string> given = {"a.html", "-", "b b.html"};
  r.addresses = {"C:\\w\\a.html", "C:\\w\\-", "C:\\w\\b b.html"};
  std::string printer, paper;
  CheckResult result = CheckRequest(&r, given, m.Facts(), &printer, &paper);
  EXPECT_EQ(2, result.exit_code);
  EXPECT_EQ("print: '-' is no address: KorvelPrint reads no page from standard input (--from - reads addresses "
            "from it)",
            result.error);
}

TEST(KorvelPrintChecks, PrintersAndPapersOneALine) {
  EXPECT_EQ("  PDF A\n* Office Laser\n  No List\n", PrintersText({"PDF A", "Office Laser", "No List"}, "office laser"));
  EXPECT_EQ("  PDF A\n", PrintersText({"PDF A"}, ""));
  EXPECT_EQ("", PrintersText({}, "PDF A"));
  // The table's names in the driver's order, each once; codes outside the table left out.
  EXPECT_EQ("A4\nLetter\nEnvelope #10\nA5 Extra\n", PapersText({9, 1, 300, 20, 9, 64, 0, -1}));
  EXPECT_EQ("", PapersText({300, 301}));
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
std::map<std::string, int> g_address_results;  // address -> result of a print or preview of it

int Result(const char* name) { return g_results.count(name) ? g_results[name] : 1; }
std::string Text(const char* t) { return t ? t : "(null)"; }
std::string Int(int v) { return std::to_string(v); }

int WINAPI FakePrint(LPCSTR url, int dialog, LPCSTR margins, LPCSTR header, LPCSTR footer, LPCSTR paper,
                     int orientation, int copies, LPCSTR printer) {
  g_calls.push_back({"KorvelExecWBPrint", {Text(url), Int(dialog), Text(margins), Text(header), Text(footer),
                                           Text(paper), Int(orientation), Int(copies), Text(printer)}});
  if (url && g_address_results.count(url)) return g_address_results[url];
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
  if (url && g_address_results.count(url)) return g_address_results[url];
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
    g_address_results.clear();
    g_texts = {{"KorvelGetMargins", "000050|000100|000075|000125"},
               {"KorvelGetPaperSize", "001400|000850"},
               {"KorvelGetPaperName", "Legal"},
               {"KorvelGetPrinterName", "PDF B"}};
  }
  // Parses, binds through the fakes (recording the names asked for) and runs.
  int Run(std::vector<std::string> args, RequestOutput* out, std::vector<std::string>* bound = nullptr,
          const char* missing_export = "", const RunFacts& facts = RunFacts()) {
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
    return RunRequest(p.request, e, out, facts);
  }
  int Run(std::vector<std::string> args, RequestOutput* out, const RunFacts& facts) {
    return Run(args, out, nullptr, "", facts);
  }
};

TEST_F(KorvelPrintCalls, OneAddressIsOnePrintWithEverySetting) {
  RequestOutput out;
  std::vector<std::string> bound;
  RunFacts facts;
  facts.printer = "PDF B";
  facts.paper = "Legal";
  EXPECT_EQ(0, Run({"print", "--printer", "PDF B", "--paper", "Legal", "--landscape", "--margins", "0.5,1,0.75,1.25",
                    "--header", "Head &p", "--footer", "Foot", "--copies", "2", "C:\\p\\a.html"},
                   &out, &bound, "", facts));
  EXPECT_EQ(std::vector<std::string>({"KorvelExecWBPrint"}), bound);
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ("KorvelExecWBPrint", g_calls[0].name);
  EXPECT_EQ(std::vector<std::string>({"C:\\p\\a.html", "0", "50|100|75|125", "Head &p", "Foot", "Legal", "2", "2",
                                      "PDF B"}),
            g_calls[0].args);
  EXPECT_EQ("printed C:\\p\\a.html on PDF B (Legal, landscape, 2 copies)\n", out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(KorvelPrintCalls, EachRequestCallsItsExportWithItsArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    std::vector<std::vector<std::string>> calls;
  } cases[] = {
      // several addresses: one request each, every one with all the settings
      {{"print", "--dialog", "a", "b"},
       "KorvelExecWBPrint",
       {{"a", "1", "", "", "", "", "1", "1", ""}, {"b", "1", "", "", "", "", "1", "1", ""}}},
      {{"print", "--dialog", "--copies", "4", "a"}, "KorvelExecWBPrint", {{"a", "1", "", "", "", "", "1", "4", ""}}},
      {{"preview", "--printer", "P", "--paper", "a4", "--landscape", "--header", "H", "--footer", "F", "--margins",
        "1,1,1,1", "a"},
       "KorvelExecWBPreview",
       {{"a", "100|100|100|100", "H", "F", "a4", "2", "P"}}},
      {{"preview", "x", "y y", "z;z"},
       "KorvelExecWBPreview",
       {{"x", "", "", "", "", "1", ""}, {"y y", "", "", "", "", "1", ""}, {"z;z", "", "", "", "", "1", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_name);
    g_calls.clear();
    RequestOutput out;
    std::vector<std::string> bound;
    EXPECT_EQ(0, Run(c.args, &out, &bound));
    EXPECT_EQ(std::vector<std::string>({c.export_name}), bound);  // never a list export
    ASSERT_EQ(c.calls.size(), g_calls.size());
    for (size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(c.export_name, g_calls[i].name);
      EXPECT_EQ(c.calls[i], g_calls[i].args);
    }
  }
}

TEST_F(KorvelPrintCalls, ALibraryFailureIsExitCodeOneWithTheAddressAndExportNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    int result;
    const char* err;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrint", 0, "KorvelPrint: a: not printed: KorvelExecWBPrint reported failure (0)\n"},
      {{"print", "a", "b"},
       "KorvelExecWBPrint",
       0,
       "KorvelPrint: a: not printed: KorvelExecWBPrint reported failure (0)\n"
       "KorvelPrint: b: not printed: KorvelExecWBPrint reported failure (0)\n"},
      {{"preview", "a"},
       "KorvelExecWBPreview",
       0,
       "KorvelPrint: a: not previewed: KorvelExecWBPreview reported failure (0)\n"},
      {{"print", "a"}, "KorvelExecWBPrint", -1, "KorvelPrint: a: not printed: KorvelExecWBPrint reported failure (-1)\n"},
      {{"print", "a"}, "KorvelExecWBPrint", 2, "KorvelPrint: a: not printed: KorvelExecWBPrint reported failure (2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    g_results = {{c.export_name, c.result}};
    RequestOutput out;
    EXPECT_EQ(1, Run(c.args, &out));
    EXPECT_EQ(c.err, out.err);
    EXPECT_EQ("", out.out);
  }
}

TEST_F(KorvelPrintCalls, EachAddressHasItsOwnResultAndLine) {
  // The second of three fails: the third is still printed, the call exits 1.
  g_address_results = {{"C:\\p\\b b.html", 0}};
  RunFacts facts;
  facts.printer = "PDF A";
  std::vector<std::string> emitted;
  facts.emit = [&emitted](const std::string& out, const std::string& err) { emitted.push_back(out + "|" + err); };
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "C:\\p\\a.html", "C:\\p\\b b.html", "http://x/c"}, &out, facts));
  ASSERT_EQ(3u, g_calls.size());
  EXPECT_EQ("http://x/c", g_calls[2].args[0]);
  // Each address's line goes out as soon as its request has ended.
  EXPECT_EQ(std::vector<std::string>(
                {"printed C:\\p\\a.html on PDF A (the printer's paper, portrait, 1 copy)\n|",
                 "|KorvelPrint: C:\\p\\b b.html: not printed: KorvelExecWBPrint reported failure (0)\n",
                 "printed http://x/c on PDF A (the printer's paper, portrait, 1 copy)\n|"}),
            emitted);
  EXPECT_EQ("", out.out);
  EXPECT_EQ("", out.err);

  // --quiet: no success lines, the failure still named.
  RequestOutput quiet;
  EXPECT_EQ(1, Run({"print", "--quiet", "C:\\p\\a.html", "C:\\p\\b b.html"}, &quiet, RunFacts()));
  EXPECT_EQ("", quiet.out);
  EXPECT_EQ("KorvelPrint: C:\\p\\b b.html: not printed: KorvelExecWBPrint reported failure (0)\n", quiet.err);

  // Success lines of every kind of call.
  struct Case {
    std::vector<std::string> args;
    const char* printer;
    const char* paper;
    const char* line;
  } cases[] = {
      {{"print", "a"}, "", "", "printed a on the default printer (the printer's paper, portrait, 1 copy)\n"},
      {{"print", "--landscape", "--copies", "3", "a"}, "B", "A5", "printed a on B (A5, landscape, 3 copies)\n"},
      {{"print", "--dialog", "a"}, "B", "A5", "printed a through the print dialog\n"},
      {{"preview", "--landscape", "a"}, "B", "A4", "previewed a on B (A4, landscape)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunFacts f;
    f.printer = c.printer;
    f.paper = c.paper;
    RequestOutput o;
    EXPECT_EQ(0, Run(c.args, &o, f));
    EXPECT_EQ(c.line, o.out);
    EXPECT_EQ("", o.err);
  }
}

TEST_F(KorvelPrintCalls, TheRunnerBoundsEachCallAndItsNotesNameTheCause) {
  // A runner as the program's watch: told each call's timeout; it may end
  // a call (its result is then the library's 0) and note what it met.
  std::vector<int32_t> timeouts;
  std::vector<CallNotes> notes_by_call;
  size_t call_index = 0;
  RunFacts facts;
  facts.runner = [&](const std::function<int()>& call, int32_t timeout, CallNotes* notes) {
    timeouts.push_back(timeout);
    const int result = call();
    if (call_index < notes_by_call.size()) *notes = notes_by_call[call_index];
    ++call_index;
    return result;
  };
  CallNotes ended;
  ended.timed_out = true;
  CallNotes said;
  said.library_message = "The system cannot find the file specified.";
  CallNotes error;
  error.last_error = 5;
  error.last_error_text = "Access denied.";
  CallNotes early;
  early.timed_out = true;
  early.before_dialog = true;
  notes_by_call = {ended, said, error, early, CallNotes()};
  g_address_results = {{"a", 0}, {"b", 0}, {"c", 0}, {"e", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "--timeout", "5", "a", "b", "c", "e", "d"}, &out, facts));
  EXPECT_EQ(std::vector<int32_t>({5, 5, 5, 5, 5}), timeouts);
  EXPECT_EQ("KorvelPrint: a: not printed: no result after 5 s, so the request was ended\n"
            "KorvelPrint: b: not printed: KorvelExecWBPrint reported failure (0); the library said 'The system "
            "cannot find the file specified.'\n"
            "KorvelPrint: c: not printed: KorvelExecWBPrint reported failure (0); its last error 5: Access denied.\n"
            "KorvelPrint: e: not printed: no result after 5 s, so the request was ended before its dialog opened\n",
            out.err);
  EXPECT_EQ("printed d on the default printer (the printer's paper, portrait, 1 copy)\n", out.out);

  // A page that printed as the timeout struck printed; the defaults of each command reach the runner.
  struct Case {
    std::vector<std::string> args;
    int32_t timeout;
  } cases[] = {{{"print", "a"}, 600}, {{"print", "--timeout=0", "a"}, 0}, {{"print", "--dialog", "a"}, 0},
               {{"preview", "a"}, 0}};
  for (const Case& c : cases) {
    timeouts.clear();
    call_index = 0;
    notes_by_call = {ended};
    g_address_results.clear();
    RequestOutput o;
    EXPECT_EQ(0, Run(c.args, &o, facts));
    EXPECT_EQ(std::vector<int32_t>({c.timeout}), timeouts);
    EXPECT_EQ("", o.err);
  }
}

TEST_F(KorvelPrintCalls, AMultiLineCauseStaysOnOneLine) {
  RunFacts facts;
  facts.runner = [](const std::function<int()>& call, int32_t, CallNotes* notes) {
    notes->library_message = "first\r\n\tsecond\x01\r\n";
    notes->last_error = 2;
    notes->last_error_text = "not\nfound";
    return call();
  };
  g_results = {{"KorvelExecWBPrint", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "a"}, &out, facts));
  EXPECT_EQ("KorvelPrint: a: not printed: KorvelExecWBPrint reported failure (0); the library said 'first second?'; "
            "its last error 2: not found\n",
            out.err);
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

// The journal's records as the user is shown them, and dropped on their word.
TEST_F(KorvelPrintCalls, JournalListsThePendingRecordsAndDropsThemWhenConfirmed) {
  sim::Reset();
  RequestOutput listed;
  EXPECT_EQ(0, Run({"journal"}, &listed));
  EXPECT_EQ("journal: nothing to put back\n", listed.out);
  SettingRecord r;
  r.kind = SettingKind::PrinterDefaults;
  r.target = "Ghost";
  r.request = RequestId{7, 8, 9};
  r.pending = true;
  r.before = DefaultsValue(OrientationAndPaperFields(1, 9));
  r.written = DefaultsValue(OrientationAndPaperFields(2, 8));
  const RegistryData data = EncodeRecord(r);
  sim::reg::SetValue(HKEY_CURRENT_USER, "Software\\Ostrova Quenby\\Korvel\\Journal v3", "PrinterDefaults Ghost",
                     data.type, data.bytes);
  const std::string line =
      "defaults of printer Ghost (pending): yours orientation 1, paper 9, the request's orientation 2, paper 8";
  listed = RequestOutput();
  std::vector<std::string> bound;
  EXPECT_EQ(0, Run({"journal"}, &listed, &bound));
  EXPECT_EQ(line + "\n", listed.out);
  EXPECT_TRUE(g_calls.empty());  // listing asks the library nothing
  RequestOutput discarded;
  EXPECT_EQ(0, Run({"journal", "--discard", "--yes"}, &discarded));
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ("KorvelGetCopies", g_calls[0].name);  // the library puts back what it can first
  EXPECT_EQ("discarded " + line + "\n", discarded.out);
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, "Software\\Ostrova Quenby\\Korvel\\Journal v3"));
  EXPECT_EQ(sim::Leaks(), "");
}

TEST_F(KorvelPrintCalls, AMissingExportIsNamedAndNothingIsCalled) {
  struct Case {
    std::vector<std::string> args;
    const char* missing;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrint"},
      {{"print", "a", "b"}, "KorvelExecWBPrint"},
      {{"preview", "a"}, "KorvelExecWBPreview"},
      {{"preview", "a", "b"}, "KorvelExecWBPreview"},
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
