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
#include "platform/utf.h"
#include "print_command/addresses.h"
#include "print_command/checks.h"
#include "print_command/from_list.h"
#include "print_command/command_line.h"
#include "print_command/korvel_calls.h"
#include "print_command/watch_rules.h"
#include "print_library/settings/paper_sizes.h"
#include "print_library/request/setting_record.h"

namespace {

// The arguments begin at the command, without the program's own name. SplitCommandLine further
// down yields that name as its first word, so its result is not passed here as it stands.
ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// ---- inches into hundredths ----

TEST(KorvelPrintInches, DecimalInchesRoundToTheNearestHundredth) {
  // The expected values fix half-up rounding on the decimal digits as typed: 0.005 gives 1 and
  // 0.0049999 gives 0. The rows 2.675 and 1.005 matter most, because the nearest doubles lie just
  // below them and a conversion through floating point can give 267 and 100 instead of 268 and
  // 101. The largest result accepted is 214748364, which is INT32_MAX divided by ten and rounded
  // down.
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
    // No row expects -1, so a conversion that returns true without writing its result fails the
    // comparison.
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
    // The marker value must survive the call: a refused text leaves the caller's number as it was.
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
  // MarginsText takes numbers that are hundredths already and only joins them. Four different
  // numbers show a swapped pair, which equal margins would hide.
  EXPECT_EQ("1|2|3|4", MarginsText(1, 2, 3, 4));
}

// ---- the command line ----

TEST(KorvelPrintCommandLine, PrintTakesEveryOptionAndItsAddresses) {
  // Both addresses stand after the last option, and the footer has a value that starts with an
  // ampersand. Each option's value differs from its default, so an option that is read but not
  // stored fails its own line below.
  ParsedCommandLine p = Parse({"print", "--printer", "PDF B", "--paper", "legal", "--landscape", "--margins",
                               "0.5,1,0.75,1.25", "--header", "&w&bPage &p", "--footer", "&u", "--copies", "2",
                               "report.html", "http://example.com/"});
  ASSERT_TRUE(p.ok) << p.error;
  const Request& r = p.request;
  EXPECT_EQ(Command::kPrint, r.command);
  EXPECT_EQ(std::vector<std::string>({"report.html", "http://example.com/"}), r.addresses);
  EXPECT_EQ("PDF B", r.printer);
  EXPECT_EQ("legal", r.paper);  // passed as given: the library ignores the case
  // Orientation is carried as a number: 2 is landscape and 1 is portrait, which is also the value
  // when neither option is given.
  EXPECT_EQ(2, r.orientation);
  EXPECT_EQ("50|100|75|125", r.margins);
  EXPECT_EQ("&w&bPage &p", r.header);
  EXPECT_EQ("&u", r.footer);
  EXPECT_EQ(2, r.copies);
  EXPECT_FALSE(r.dialog);
}

// An empty text stands for "not given" in the request, and it goes to the library as an empty text
// too, as the call tests further down record. The numbers have no empty state, so orientation,
// copies and unit hold real defaults here.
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
  // The unit is filled in even for print, which refuses --unit: the request has one set of
  // defaults whatever the command is.
  EXPECT_EQ(2, r.unit);
}

TEST(KorvelPrintCommandLine, SpellingsOfOptionsAndAddresses) {
  // Each row gives the whole parsed request apart from the text options, so a row about one
  // spelling also shows that it disturbs nothing else. For instance "--landscape --portrait" ends
  // as 1 because the later option wins, and "--printer=" leaves the printer empty, the same as not
  // giving it.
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
    // The arguments are joined into one text only for the failure message, since one test covers
    // many rows.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ParsedCommandLine p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    const Request& r = p.request;
    EXPECT_EQ(c.command, r.command);
    // Help and version end the reading of the arguments, so the other fields carry no promise and
    // are not compared. The row with "--unit 9" after --help would be a usage error if the rest
    // were still read.
    if (c.command == Command::kHelp || c.command == Command::kVersion) continue;
    EXPECT_EQ(c.addresses, r.addresses);
    EXPECT_EQ(c.printer, r.printer);
    EXPECT_EQ(c.orientation, r.orientation);
    EXPECT_EQ(c.copies, r.copies);
    EXPECT_EQ(c.dialog, r.dialog);
    EXPECT_EQ(c.unit, r.unit);
  }
}

TEST(KorvelPrintCommandLine, TheCommandLineSplitsAsTheRuntimesArgv) {
  // The first word follows its own rule: no backslash is an escape in it, and a line that starts
  // with blanks has an empty program name. In the later words 2n backslashes before a quote give n
  // and the quote opens or closes a stretch; 2n+1 give n and a literal quote. So a\\\"b, with
  // three backslashes, becomes a\"b with one.
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"KorvelPrint.exe print a.html", {"KorvelPrint.exe", "print", "a.html"}},
      {"KorvelPrint.exe", {"KorvelPrint.exe"}},
      {"", {""}},
      {"  KorvelPrint.exe", {"", "KorvelPrint.exe"}},
      {"K.exe \t print\t\ta.html  ", {"K.exe", "print", "a.html"}},
      // the program's name: to its closing quote, backslashes and all
      {"\"C:\\Program Files\\KorvelPrint.exe\" show", {"C:\\Program Files\\KorvelPrint.exe", "show"}},
      // blanks inside quotes; quotes anywhere in a word
      {"K print --header \"Page &p of &P\" \"first page.html\"",
       {"K", "print", "--header", "Page &p of &P", "first page.html"}},
      {"K --header=\"a b\"c", {"K", "--header=a bc"}},
      {"K \"\" a \"\"", {"K", "", "a", ""}},
      // backslashes: literal unless before a quote
      {"K C:\\dir\\ a\\\\b", {"K", "C:\\dir\\", "a\\\\b"}},
      {"K a\\\"b", {"K", "a\"b"}},
      {"K a\\\\\"b c\"", {"K", "a\\b c"}},
      {"K a\\\\\\\"b", {"K", "a\\\"b"}},
      {"K \"C:\\dir\\\\\"", {"K", "C:\\dir\\"}},
      {"K \"C:\\dir\\\" x", {"K", "C:\\dir\" x"}},
      // two quotes inside a stretch: one literal, and the stretch goes on
      {"K \"a\"\"b\"", {"K", "a\"b"}},
      {"K \"a\"\"b c\"", {"K", "a\"b c"}},
      {"K a\"b\"\" c d", {"K", "ab\" c d"}},
      // an open stretch runs to the end
      {"K \"a b", {"K", "a b"}},
      // any script: the rules are ASCII's
      {"K print --header \"\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC &p\" greek/\xE6\x8A\xA5\xE5\x91\x8A.html",
       {"K", "print", "--header", "\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC &p",
        "greek/\xE6\x8A\xA5\xE5\x91\x8A.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The whole list is compared, so a stray empty word from trailing blanks fails too. An empty
    // line still gives one word, the empty program name, which lets a caller drop the first word
    // without looking.
    EXPECT_EQ(c.words, SplitCommandLine(c.line));
  }
}

// The names come from the library's own table rather than a copy of it, so a paper added there is
// tested here without a change. Each is tried as written, in lower case, and with blanks and a tab
// around it.
TEST(KorvelPrintCommandLine, PaperNamesAreTheLibrarysTableLetterCaseAside) {
  for (const PaperSize& paper : PaperSizeTable) {
    SCOPED_TRACE(paper.name);
    std::string lower = paper.name;
    // Only A to Z are changed, by arithmetic and not by the C library, so the result does not
    // depend on the locale.
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (const std::string& name : {std::string(paper.name), lower, "  " + std::string(paper.name) + "\t"}) {
      ParsedCommandLine p = Parse({"print", "--paper", name, "a.html"});
      ASSERT_TRUE(p.ok) << p.error;
      // The parser checks the name but keeps the text as typed, blanks included. Code that
      // compares the paper later has to trim it and ignore its case again.
      EXPECT_EQ(name, p.request.paper);
    }
  }
}

TEST(KorvelPrintCommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  // The expected texts are compared whole, so changing a message in the parser means changing its
  // row here. Several rows sit at a limit: 2147483648 copies is one more than an int32_t holds,
  // and 2147483 seconds is the longest timeout whose milliseconds, 2147483000, still fit in one.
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
    // Each argument gets brackets here, because several rows turn on an empty argument or one with
    // blanks, which a plain join would not show.
    SCOPED_TRACE(line);
    ParsedCommandLine p = Parse(c.args);
    // A failed parse promises its error and nothing about the request, so only these two are
    // looked at. One such case has a line break in the paper name: the message shows it as '?',
    // which keeps the error on one line.
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(c.error, p.error);
  }
}

TEST(KorvelPrintCommandLine, AddressesWithBlanksAndSemicolonsStayWholeInAList) {
  // Each address is a request of its own, so nothing splits one.
  ParsedCommandLine p = Parse({"print", "http://example.com/a b;c", "C:\\My Pages\\a b.html", "x;y.html"});
  // The blank, the semicolon and the drive's colon in these texts are characters that could be
  // taken for separators; three arguments have to give exactly three addresses.
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b;c", "C:\\My Pages\\a b.html", "x;y.html"}),
            p.request.addresses);
}

TEST(KorvelPrintCommandLine, TimeoutQuietAndFrom) {
  // The parsed value and the applied one are kept apart on purpose: -1 means that no timeout was
  // given, while 0 was given and means no limit. TimeoutSeconds turns -1 into 600 for a silent
  // print and into 0 where a user is at the dialog or the preview.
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
    // The default is worked out from the whole request, because it depends on the command and on
    // --dialog. Reading timeout_seconds directly would hand -1 on as a time.
    EXPECT_EQ(c.applied, TimeoutSeconds(p.request));
    EXPECT_EQ(c.quiet, p.request.quiet);
    EXPECT_EQ(c.from, p.request.from);
  }
  // Built by hand, since the command alone decides here: the setup dialog waits for the user, and
  // so it gets no limit.
  Request setup;
  setup.command = Command::kSetup;
  EXPECT_EQ(0, TimeoutSeconds(setup));
}

// ---- --from lists ----

// The ANSI code page of the tests: Windows-1252 for the few bytes they use.
std::vector<std::string> g_ansi_converted;
// Given to DecodeList as its converter. It notes each text it is asked for, so a test can tell
// whether the code page was used at all, and not merely whether the result looks right.
std::string Cp1252ToUtf8(const std::string& bytes) {
  g_ansi_converted.push_back(bytes);
  std::string out;
  // The bytes are read as unsigned. Where char is signed, 0xE4 would be negative, match none of
  // the three comparisons and pass as being below 0x80.
  for (unsigned char c : bytes) {
    if (c == 0xE4) out += "\xC3\xA4";       // ä
    else if (c == 0xFC) out += "\xC3\xBC";  // ü
    else if (c == 0x80) out += "\xE2\x82\xAC";  // €
    else if (c < 0x80) out += static_cast<char>(c);
    else out += "?";
  }
  // A byte this table does not know comes out as '?', so a row that uses another one fails visibly
  // instead of passing with a wrong letter.
  return out;
}

TEST(KorvelPrintFromList, EachEncodingAListIsSavedInReadsAsItsText) {
  // Texts with zero bytes are built with their length, since a plain literal would end at the
  // first zero. UTF-16 is checked in both byte orders with the same character: 95 82 and 82 95 are
  // both U+8295, which is E8 8A 95 in UTF-8. The pair D83D DE00 has to come out as one four-byte
  // character, F0 9F 98 80, not as two halves.
  struct Case {
    const char* name;
    std::string bytes;
    ListEncoding encoding;
    std::string text;
  } cases[] = {
      {"ASCII", "a.html\r\n", ListEncoding::kUtf8, "a.html\r\n"},
      {"UTF-8 without a mark", "M\xC3\xA4rz.html\n\xE6\x8A\xA5\xE5\x91\x8A.html", ListEncoding::kUtf8,
       "M\xC3\xA4rz.html\n\xE6\x8A\xA5\xE5\x91\x8A.html"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "M\xC3\xA4rz.html\n", ListEncoding::kUtf8Marked, "M\xC3\xA4rz.html\n"},
      {"only a mark", "\xEF\xBB\xBF", ListEncoding::kUtf8Marked, ""},
      {"a mark elsewhere is text", "a\n\xEF\xBB\xBF" "b", ListEncoding::kUtf8, "a\n\xEF\xBB\xBF" "b"},
      {"UTF-16 little-endian", std::string("\xFF\xFE" "M\0\xE4\0r\0z\0\r\0\n\0\x95\x82", 16),
       ListEncoding::kUtf16LittleEndian, "M\xC3\xA4rz\r\n\xE8\x8A\x95"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0M\0\xE4\0r\0z\0\n\x82\x95", 14), ListEncoding::kUtf16BigEndian,
       "M\xC3\xA4rz\n\xE8\x8A\x95"},
      {"UTF-16 beyond the first plane", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), ListEncoding::kUtf16LittleEndian,
       "\xF0\x9F\x98\x80"},
      {"only a UTF-16 mark", "\xFF\xFE", ListEncoding::kUtf16LittleEndian, ""},
      // an older list, written in the ANSI code page: not UTF-8, so read in it
      {"ANSI", "M\xE4rz.html\r\nB\xFCro \x80.html", ListEncoding::kAnsi, "M\xC3\xA4rz.html\r\nB\xC3\xBCro \xE2\x82\xAC.html"},
      // ANSI text that happens to be valid UTF-8 ("Ã¤" in Windows-1252) reads as UTF-8
      {"ANSI that is UTF-8 too", "\xC3\xA4.html", ListEncoding::kUtf8, "\xC3\xA4.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all tests and has to start empty for each row, or the count below would
    // include the rows before.
    g_ansi_converted.clear();
    const DecodedList d = DecodeList(c.bytes, Cp1252ToUtf8);
    ASSERT_TRUE(d.ok) << d.why;
    EXPECT_EQ(c.encoding, d.encoding);
    EXPECT_EQ(c.text, d.text);
    // The code page is asked only for a list that is in it.
    EXPECT_EQ(c.encoding == ListEncoding::kAnsi ? 1u : 0u, g_ansi_converted.size());
  }
}

TEST(KorvelPrintFromList, AListThatHoldsNoAddressesTextIsRefused) {
  // Without a mark, a zero byte is taken as a sign of UTF-16 and the message says how to save the
  // list. With a mark the encoding is known, so the zero is reported as a character of the text. A
  // marked UTF-16 list must also have an even number of bytes: in the five-byte rows two are the
  // mark, two a character and one is left over.
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"UTF-16 without its mark", std::string("a\0.\0h\0t\0m\0l\0", 12),
       "holds zero bytes, as UTF-16 does without its byte-order mark; save it as UTF-8, or as UTF-16 with its mark"},
      {"a zero byte in ANSI", std::string("a\xE4\0b", 4),
       "holds zero bytes, as UTF-16 does without its byte-order mark; save it as UTF-8, or as UTF-16 with its mark"},
      {"UTF-16 cut in half a character", std::string("\xFF\xFE" "a\0b", 5),
       "is UTF-16 (little-endian, by its mark) but ends in half a character"},
      {"big-endian cut", std::string("\xFE\xFF\0a\0", 5),
       "is UTF-16 (big-endian, by its mark) but ends in half a character"},
      {"a zero character in UTF-16", std::string("\xFF\xFE" "a\0\0\0b\0", 8),
       "holds a zero character, which no address holds"},
      {"a zero after a UTF-8 mark", std::string("\xEF\xBB\xBF" "a\0", 5),
       "holds a zero character, which no address holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedList d = DecodeList(c.bytes, Cp1252ToUtf8);
    // The refusal comes with a reason that starts with a verb, "holds" or "is", so that a caller
    // can put the list's name in front of it.
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(c.why, d.why);
  }
}

TEST(KorvelPrintFromList, Utf8IsWhatTheStandardAllows) {
  // The valid texts lie on the limits: ED 9F BF is U+D7FF, the last character before the
  // surrogates, EE 80 80 is U+E000, the first after them, and F4 8F BF BF is U+10FFFF, the last
  // there is. The empty text is valid as well, so an empty list reads as UTF-8 with no entries.
  for (const char* valid : {"", "plain", "\xC3\xA4", "\xE2\x86\x92", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
                            "\xED\x9F\xBF", "\xEE\x80\x80"}) {
    SCOPED_TRACE(valid);
    EXPECT_TRUE(IsUtf8(valid));
  }
  // One step past those limits: ED A0 80 is a surrogate and F4 90 80 80 lies beyond U+10FFFF. C0
  // 80, E0 80 80 and F0 80 80 80 write a character in more bytes than it needs. The last rows are
  // cut short, at the end of the text or by a plain letter. The check has to be strict because
  // whatever fails it is read in the ANSI code page.
  for (const char* invalid : {"\x80", "\xBF" "a", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xF0\x80\x80\x80",
                              "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",
                              "\xE2\x86", "a\xC3", "\xC3" "a", "\xE2\x86" "a"}) {
    SCOPED_TRACE(invalid);
    EXPECT_FALSE(IsUtf8(invalid));
  }
}

TEST(KorvelPrintFromList, OneAddressALineWithItsLineNumber) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, int>> entries;
  } cases[] = {
      {"lines", "a.html\nb.html\n", {{"a.html", 1}, {"b.html", 2}}},
      {"no last line break", "a.html\nb.html", {{"a.html", 1}, {"b.html", 2}}},
      {"CR LF", "a.html\r\nhttp://x/\r\n", {{"a.html", 1}, {"http://x/", 2}}},
      {"blanks inside kept, around taken off", "  C:\\My Pages\\a b.html \t\n", {{"C:\\My Pages\\a b.html", 1}}},
      {"empty and blank lines skipped but counted", "\n\n \t\r\na\n\nb", {{"a", 4}, {"b", 6}}},
      {"nothing", "", {}},
      {"lone CR is no line break", "a\rb\n", {{"a\rb", 1}}},
      {"letters of any script", "M\xC3\xA4rz.html\n\xCE\x91.html", {{"M\xC3\xA4rz.html", 1}, {"\xCE\x91.html", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, int>> got;
    // The entries are copied into pairs so that one comparison covers addresses, line numbers and
    // their count together.
    for (const ListEntry& e : ListEntries(c.text)) got.push_back({e.address, e.line});
    EXPECT_EQ(c.entries, got);
  }
  // The text built here becomes the start of an error about an entry, in the place where an
  // address of the command line has the command's name. A line break in the file name turns into
  // '?', so the message stays on one line.
  EXPECT_EQ("--from C:\\lists\\tonight.txt line 3", ListOrigin("C:\\lists\\tonight.txt", 3));
  EXPECT_EQ("--from - line 12", ListOrigin("-", 12));
  EXPECT_EQ("--from C:\\a?b.txt line 1", ListOrigin("C:\\a\nb.txt", 1));
}

TEST(KorvelPrintCommandLine, HelpListsTheUsageAndEveryPaperName) {
  const std::string help = HelpText();
  EXPECT_NE(std::string::npos, help.find(UsageText()));
  // The help is checked against the table itself, because the paper errors send the user to --help
  // for the list.
  for (const PaperSize& p : PaperSizeTable) EXPECT_NE(std::string::npos, help.find(p.name)) << p.name;
  // These two lines look at the ends of the list: it starts indented on a line of its own, and its
  // last name closes a line without a comma after it.
  EXPECT_NE(std::string::npos, help.find("\n  Letter, Letter Small, Tabloid,"));
  EXPECT_NE(std::string::npos, help.find(" B5(ISO) Extra\n"));
  // Walks the help line by line and holds each to 100 characters. The assertion on end also stops
  // the loop: with no final line break end would be npos, end + 1 would wrap to 0 and the walk
  // would start over for ever.
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    ASSERT_NE(std::string::npos, end);
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
  }
  // Finding the text at position 0 means that the usage starts with it, with nothing before it.
  EXPECT_EQ(0u, UsageText().find("usage: KorvelPrint print   [options] ADDRESS...\n"));
  EXPECT_EQ(0u, VersionText().find("KorvelPrint "));
  EXPECT_EQ('\n', VersionText().back());
}

// ---- addresses ----

TEST(KorvelPrintAddresses, ASchemeIsTwoCharactersOrMoreBeforeAColon) {
  // A scheme begins with a letter and goes on with letters, digits, dots, plus or minus signs up
  // to the colon. One letter alone is a drive, which is why two are needed: "c:a.html" is a path
  // and "x-y.z+w:1" has a scheme. Anything without one is treated as a local file, made absolute
  // and looked for.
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

// Addresses of the command line: relative to the current folder.
std::vector<GivenAddress> FromCommandLine(const std::vector<std::string>& texts) {
  std::vector<GivenAddress> given;
  // The two empty fields are the origin and the folder that an entry of a --from list would have.
  // An empty origin makes the checks name the command in an error, and an empty folder leaves a
  // relative path to the current folder.
  for (const std::string& t : texts) given.push_back({t, "", ""});
  return given;
}

TEST(KorvelPrintAddresses, LocalPathsAreMadeAbsoluteAndKeptWhole) {
  std::vector<std::string> asked;
  // Plays the platform's full path and notes what it was asked, so the test can also prove which
  // addresses were not asked for.
  const auto full_path = [&asked](const std::string& p) {
    asked.push_back(p);
    return "C:\\work dir\\" + p;
  };
  EXPECT_EQ(std::vector<std::string>({"C:\\work dir\\a.html"}), LibraryAddresses(FromCommandLine({"a.html"}), full_path));
  EXPECT_EQ(std::vector<std::string>({"http://example.com/a b"}),
            LibraryAddresses(FromCommandLine({"http://example.com/a b"}), full_path));
  // The internet address of the second call is absent: an address with a scheme is passed on
  // without the platform being asked, since a full path made from it would ruin it.
  EXPECT_EQ(std::vector<std::string>({"a.html"}), asked);
  // Several: each path absolute, blanks and semicolons as they are; addresses with a scheme untouched.
  asked.clear();
  EXPECT_EQ(std::vector<std::string>({"C:\\work dir\\first page.html", "file:///C:/b.html", "C:\\work dir\\x;y.html",
                                      "http://example.com/c"}),
            LibraryAddresses(FromCommandLine({"first page.html", "file:///C:/b.html", "x;y.html", "http://example.com/c"}),
                             full_path));
  // The order of the questions follows the order of the addresses, and the file address among them
  // is skipped like the http one.
  EXPECT_EQ(std::vector<std::string>({"first page.html", "x;y.html"}), asked);
}

TEST(KorvelPrintAddresses, AListsRelativeEntriesAreItsFolders) {
  struct Case {
    const char* folder;
    const char* entry;
    const char* joined;
  } cases[] = {
      {"C:\\lists\\", "M\xC3\xA4rz.html", "C:\\lists\\M\xC3\xA4rz.html"},
      {"C:\\lists\\", "sub\\a.html", "C:\\lists\\sub\\a.html"},
      {"C:\\lists\\", "..\\pages\\a.html", "C:\\lists\\..\\pages\\a.html"},  // the platform's full path folds it
      {"C:/lists/", "a.html", "C:/lists/a.html"},
      // absolute: as it is
      {"C:\\lists\\", "D:\\pages\\a.html", "D:\\pages\\a.html"},
      {"C:\\lists\\", "d:/pages/a.html", "d:/pages/a.html"},
      {"C:\\lists\\", "\\\\server\\share\\a.html", "\\\\server\\share\\a.html"},
      {"C:\\lists\\", "//server/share/a.html", "//server/share/a.html"},
      // another drive's current folder: the platform's to say
      {"C:\\lists\\", "D:a.html", "D:a.html"},
      // from the root: of the list's drive or share
      {"C:\\lists\\", "\\pages\\a.html", "C:\\pages\\a.html"},
      {"C:\\lists\\", "/pages/a.html", "C:/pages/a.html"},
      {"\\\\server\\share\\lists\\", "a.html", "\\\\server\\share\\lists\\a.html"},
      {"\\\\server\\share\\lists\\", "\\pages\\a.html", "\\\\server\\share\\pages\\a.html"},
      {"\\\\server\\share\\", "\\a.html", "\\\\server\\share\\a.html"},
      // standard input's list, and the command line: the current folder's
      {"", "a.html", "a.html"},
      {"", "\\a.html", "\\a.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.entry);
    EXPECT_EQ(c.joined, JoinListPath(c.folder, c.entry));
  }
  // The folder keeps its last separator, whichever of the two slashes it is, as JoinListPath adds
  // none. A bare file name has an empty folder, which means the current one.
  EXPECT_EQ("C:\\lists\\", FolderOf("C:\\lists\\tonight.txt"));
  EXPECT_EQ("C:/lists/", FolderOf("C:/lists/tonight.txt"));
  EXPECT_EQ("", FolderOf("tonight.txt"));

  // A list's entries after the command line's: each to its own folder, addresses with a scheme untouched.
  std::vector<std::string> asked;
  // A path that already has a drive comes back unchanged, as from the platform. That lets the
  // joined list entries pass through while the other relative ones get the current folder.
  const auto full_path = [&asked](const std::string& p) {
    asked.push_back(p);
    return p.size() > 1 && p[1] == ':' ? p : "C:\\cwd\\" + p;
  };
  const std::vector<GivenAddress> given = {{"a.html", "", ""},
                                           {"b.html", "--from C:\\lists\\x.txt line 1", "C:\\lists\\"},
                                           {"http://x/c", "--from C:\\lists\\x.txt line 2", "C:\\lists\\"},
                                           {"d.html", "--from - line 1", ""}};
  EXPECT_EQ(std::vector<std::string>({"C:\\cwd\\a.html", "C:\\lists\\b.html", "http://x/c", "C:\\cwd\\d.html"}),
            LibraryAddresses(given, full_path));
  // The list's entry reaches the platform already joined to its folder. Were the join done after
  // this step, b.html would have been taken from the current folder.
  EXPECT_EQ(std::vector<std::string>({"a.html", "C:\\lists\\b.html", "d.html"}), asked);
}

// ---- the checks against the machine ----

// A machine of two printers, "PDF A" (the default: Letter, A4, Legal; its own
// paper Letter) and "Office Laser" (A4, A5 and a paper outside the table; its
// own paper one the table lacks), a printer whose driver lists nothing, and
// a few files.
struct TestMachine {
  // The fields are the machine's state and a test may change them before it checks. The order of
  // the names counts, because the error for an unknown printer lists them in it.
  std::vector<std::string> printers = {"PDF A", "Office Laser", "No List"};
  bool spooler_lists = true;
  std::string default_printer = "PDF A";
  std::map<std::string, std::string> files = {  // full path -> "" readable, else "folder", "denied"
      {"C:\\w\\a.html", ""}, {"C:\\w\\b b.html", ""}, {"C:\\w\\dir", "folder"}, {"C:\\w\\locked.html", "denied"},
      {"C:\\w\\x;y.html", ""}, {"C:\\root.html", ""}};
  // The two logs let a test prove what was not asked: no file lookup for an internet address, and
  // no question to a driver when there is no printer. They grow over the machine's whole life, so
  // a test that reads them uses a machine of its own.
  std::vector<std::string> files_asked;
  std::vector<std::string> papers_asked;

  // Builds the set of functions through which the checks see the machine. Each holds a pointer to
  // this object, so the object has to outlive the result, and a field changed later is seen by
  // functions made earlier.
  MachineFacts Facts() {
    MachineFacts m;
    m.printers = [this](std::vector<std::string>* names, std::string* why) {
      // A failed listing fills in the reason and leaves the names alone, which is how the checks
      // can tell it from a spooler that has no printers.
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
      // The fields are whether the driver gives a list, the paper codes in that list, and the code
      // of the printer's own paper. By the table 1 is Letter, 5 Legal, 9 A4 and 11 A5; 300 is in
      // no row of it, so that paper has no name and no known size.
      PrinterPapers p;
      if (printer == "PDF A") p = {true, {1, 9, 5}, 1};
      if (printer == "Office Laser") p = {true, {9, 11, 300}, 300};
      if (printer == "No List") p = {false, {}, 9};
      return p;
    };
    m.file = [this](const std::string& path) {
      files_asked.push_back(path);
      FileFacts f;
      // The lookup is by exact text, so a path with a slash, or one not made absolute, counts as
      // missing. That makes this map a check on the path conversion as well.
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
  // The request is the one after the check, which may have respelled the printer in it. The
  // printer and paper beside it are the names for the success line; they can be set where the
  // request's own fields stay empty, as with the default printer.
  CheckResult result;
  Request request;
  std::string printer;
  std::string paper;
};
// Takes the steps in the order they depend on: the parsed texts first, then the absolute paths,
// then the check. The given texts are kept next to the absolute ones, entry for entry, because an
// error quotes what the user typed and also shows the path that was looked for.
Checked Check(const std::vector<std::string>& args, TestMachine* machine) {
  Checked c;
  ParsedCommandLine p = ParseCommandLine(args);
  EXPECT_TRUE(p.ok) << p.error;
  c.request = p.request;
  const std::vector<GivenAddress> given = FromCommandLine(c.request.addresses);
  c.request.addresses = LibraryAddresses(given, [](const std::string& path) {
    // Slashes are turned first, so that the two tests below need to know only backslashes.
    // "//server/share/page.html" becomes a share and stays as it is, "/root.html" becomes
    // "C:\root.html", and "a.html" becomes "C:\w\a.html".
    std::string full = path;
    for (char& ch : full)
      if (ch == '/') ch = '\\';
    if (full.compare(0, 2, "\\\\") == 0) return full;  // a share
    return full[0] == '\\' ? "C:" + full : "C:\\w\\" + full;
  });
  // The request goes in by pointer because the check writes to it: the printer's name is replaced
  // by the spooler's spelling.
  c.result = CheckRequest(&c.request, given, machine->Facts(), &c.printer, &c.paper);
  return c;
}

TEST(KorvelPrintChecks, WhatTheMachineHasPasses) {
  // A printer that is not named stays empty in the request, so the library picks the default
  // itself, while the success line still names it. The margin rows sit one hundredth inside the
  // limit: 4.24 and 4.25 make 8.49 of Letter's 8.50 inches, and in landscape 5 and 5.99 make 10.99
  // of 11.00.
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
    // A new machine for each row, so neither the logs nor a changed field reach the next one.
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
  // Two margins that just fill the sheet are refused as well, since they leave nothing to print
  // on: 4.14 and 4.13 inches make exactly the 8.27 of A4. Landscape swaps the sides, so there 8.27
  // is the height and the limit for top and bottom. A missing file with one leading slash gets the
  // hint about options, but "/root.html" in the test above passes because that file exists.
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
      {{"print", "--printer", "B\xC3\xBCro", "a.html"},
       "--printer: no printer 'B\xC3\xBCro' is installed; installed: 'PDF A', 'Office Laser' and 'No List'"},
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
      // a share is a path, not another program's option
      {{"print", "//server/share/page.html"}, "print: no file '//server/share/page.html' (\\\\server\\share\\page.html)"},
      {{"print", "\\\\server\\share\\page.html"},
       "print: no file '\\\\server\\share\\page.html' (\\\\server\\share\\page.html)"},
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
    // Exit code 2 marks a request that has to be changed by the user. A spooler that gives no
    // answer yields 1 instead, as the test below shows.
    EXPECT_EQ(2, k.result.exit_code);
    EXPECT_EQ(c.error, k.result.error);
  }
}

TEST(KorvelPrintChecks, EdgesOfTheMachine) {
  // No printer installed: a named one is refused, and so named.
  TestMachine none;
  // With no printers the default is emptied too, as a default that is not installed would be a
  // machine that contradicts itself.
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
  // The log covers both checks made so far, so neither the refused printer nor the missing default
  // led to a question to a driver.
  EXPECT_TRUE(none.papers_asked.empty());
  // The paper's size comes from the table here and needs no printer: 9 and 9 inches make 18, and
  // A3 in portrait is 11.69 wide.
  k = Check({"print", "--paper", "A3", "--margins", "9,9,1,1", "a.html"}, &none);
  EXPECT_EQ(2, k.result.exit_code);
  EXPECT_EQ("--margins: left and right (18.00 inches together) leave no room across A3 in portrait (11.69 inches "
            "wide)",
            k.result.error);

  // A spooler that gives no list: the printer cannot be checked, exit 1.
  TestMachine down;
  // The names are still in the machine, only the listing fails. A check that took the failure for
  // an empty list would wrongly call the printer not installed.
  down.spooler_lists = false;
  k = Check({"print", "--printer", "PDF A", "a.html"}, &down);
  EXPECT_EQ(1, k.result.exit_code);
  EXPECT_EQ("the spooler does not list its printers (error 1722: The RPC server is unavailable.)", k.result.error);

  // Names with letters of any script: every request takes them whole, spelled as the spooler does
  // (letter case of A to Z aside).
  TestMachine accented;
  // The literal is split before B because a hexadecimal escape takes in each hex digit that
  // follows: "\x92B" would be read as one escape, not as a byte and a letter.
  accented.printers = {"B\xC3\xBCro", "JP2 Pr\xE2\x86\x92" "B"};
  for (const char* command : {"print", "preview", "setup", "papers"}) {
    SCOPED_TRACE(command);
    // Only the plain letters differ in case from the installed name, and the two bytes of the
    // accented letter are the same. Matching changes A to Z alone, so the upper-case form of that
    // letter would be another name.
    std::vector<std::string> args = {command, "--printer", "b\xC3\xBCRO"};
    // Setup and papers take no address and would fail in the parser, before the check that is
    // tested here.
    if (std::string(command) == "print" || std::string(command) == "preview") args.push_back("a.html");
    k = Check(args, &accented);
    EXPECT_EQ(0, k.result.exit_code) << k.result.error;
    EXPECT_EQ("B\xC3\xBCro", k.request.printer);
    EXPECT_EQ("B\xC3\xBCro", k.printer);
  }
  k = Check({"print", "--printer", "jp2 pr\xE2\x86\x92" "b", "a.html"}, &accented);
  EXPECT_EQ(0, k.result.exit_code) << k.result.error;
  EXPECT_EQ("JP2 Pr\xE2\x86\x92" "B", k.request.printer);

  // Files are looked for by their absolute path, once each; addresses with a scheme never.
  TestMachine m;
  k = Check({"print", "a.html", "http://x/a.html", "b b.html"}, &m);
  EXPECT_EQ(0, k.result.exit_code) << k.result.error;
  EXPECT_EQ(std::vector<std::string>({"C:\\w\\a.html", "C:\\w\\b b.html"}), m.files_asked);
  // The driver is asked one time for the request, not once per address, and it is the default
  // printer's driver although the command line named none.
  EXPECT_EQ(std::vector<std::string>({"PDF A"}), m.papers_asked);
}

TEST(KorvelPrintChecks, AListsEntriesMeetTheSameRulesNamedByListAndLine) {
  // What a --from list holds is checked as the command line's addresses are,
  // after them; a problem names the list and the line.
  TestMachine m;
  // Keys in this map are absolute paths, so these entries are found only if the relative names of
  // the list were joined to the list's folder.
  m.files["C:\\lists\\M\xC3\xA4rz.html"] = "";
  m.files["C:\\lists\\dir"] = "folder";
  m.files["C:\\lists\\locked.html"] = "denied";
  const std::string list = "--from C:\\lists\\tonight.txt line ";
  // An entry's error begins with the list and line in place of the command. For a missing file or
  // a folder the path in brackets is then left out, while an unreadable file still shows it
  // together with the system's message. The row without an error shows that the numbers may skip
  // lines and that an internet address is not looked for.
  struct Case {
    std::vector<std::pair<std::string, int>> entries;  // the list's, after a.html of the command line
    const char* error;
  } cases[] = {
      {{{"M\xC3\xA4rz.html", 1}, {"http://x/", 2}}, ""},
      {{{"M\xC3\xA4rz.html", 1}, {"m\xC3\xA4rz.htm", 3}}, "--from C:\\lists\\tonight.txt line 3: no file 'm\xC3\xA4rz.htm'"},
      {{{"dir", 2}}, "--from C:\\lists\\tonight.txt line 2: 'dir' is a folder, not a file"},
      {{{"locked.html", 7}},
       "--from C:\\lists\\tonight.txt line 7: 'locked.html' cannot be read (C:\\lists\\locked.html: error 5: Access is "
       "denied.)"},
      {{{"-", 4}},
       "--from C:\\lists\\tonight.txt line 4: '-' is no address: KorvelPrint reads no page from standard input "
       "(--from - reads addresses from it)"},
      {{{"/printer:B", 1}},
       "--from C:\\lists\\tonight.txt line 1: '/printer:B' is no file, and KorvelPrint's options start with --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Request r;
    r.command = Command::kPrint;
    std::vector<GivenAddress> given = {{"a.html", "", ""}};
    // The given texts are built by hand with the three fields a real list would fill in: the
    // entry, its origin with the line number, and the folder it is relative to.
    for (const auto& e : c.entries) given.push_back({e.first, list + std::to_string(e.second), "C:\\lists\\"});
    r.addresses = LibraryAddresses(given, [](const std::string& p) {
      return p.size() > 1 && p[1] == ':' ? p : "C:\\w\\" + p;
    });
    std::string printer, paper;
    const CheckResult result = CheckRequest(&r, given, m.Facts(), &printer, &paper);
    // An empty expected error means that the row has to pass, so the exit code follows from the
    // text: 0 for none, 2 for a problem.
    EXPECT_EQ(*c.error ? 2 : 0, result.exit_code);
    EXPECT_EQ(c.error, result.error);
  }
  // The command line's addresses come first, and are named by the command.
  Request r;
  r.command = Command::kPreview;
  // The same name stands once on the command line and once in the list, and both files are
  // missing. Only the wording of the error can show which of the two was checked first.
  const std::vector<GivenAddress> given = {{"gone.html", "", ""}, {"gone.html", list + "1", "C:\\lists\\"}};
  r.addresses = {"C:\\w\\gone.html", "C:\\lists\\gone.html"};
  std::string printer, paper;
  EXPECT_EQ("preview: no file 'gone.html' (C:\\w\\gone.html)", CheckRequest(&r, given, m.Facts(), &printer, &paper).error);
}

TEST(KorvelPrintChecks, WhatTheSystemSaysOfAFileItCannotFind) {
  // The split decides the user's message: missing is reported as "no file", unreadable with the
  // system's own text, as for error 5 in the machine above. A code put on the wrong side would
  // tell a user that a file is not there when it is only locked.
  struct Case {
    unsigned long error;
    FileState state;
  } cases[] = {
      {2, FileState::kMissing},      {3, FileState::kMissing},       {15, FileState::kMissing},
      {53, FileState::kMissing},     {66, FileState::kMissing},      {67, FileState::kMissing},
      {123, FileState::kMissing},    {161, FileState::kMissing},     {5, FileState::kUnreadable},
      {32, FileState::kUnreadable},  {21, FileState::kUnreadable},   {1920, FileState::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(c.state, FileStateOfError(c.error));
  }
}

TEST(KorvelPrintChecks, PrintersAndPapersOneALine) {
  // The default is marked in the two columns before the name, which are blank for the others so
  // that the names line up. It is found regardless of letter case, and no line is marked when the
  // default is empty.
  EXPECT_EQ("  PDF A\n* Office Laser\n  No List\n", PrintersText({"PDF A", "Office Laser", "No List"}, "office laser"));
  EXPECT_EQ("  PDF A\n", PrintersText({"PDF A"}, ""));
  EXPECT_EQ("", PrintersText({}, "PDF A"));
  // The table's names in the driver's order, each once; codes outside the table left out.
  EXPECT_EQ("A4\nLetter\nEnvelope #10\nA5 Extra\n", PapersText({9, 1, 300, 20, 9, 64, 0, -1}));
  // A driver may offer only papers that the table does not know. The result is then an empty text,
  // not a list of bare codes.
  EXPECT_EQ("", PapersText({300, 301}));
}

// ---- the watch's decisions ----

// The watch's rounds over one call: what it sees at each, and what it did.
struct Round {
  // Each round starts out empty, so Round() stands for a moment without a dialog. A library box
  // has to be put in both places, in the dialogs and in box, because it is an open window like the
  // others and is also singled out.
  std::vector<WatchedWindow> dialogs;
  WatchedWindow box = 0;
  std::string box_text;
};
// Gathers what the watch decided over the whole call. The rounds without a close keep an empty
// entry, so the index in closed tells the round, while quits holds only the times at which one was
// asked for.
struct Watched {
  std::vector<std::vector<WatchedWindow>> closed;  // each round's WM_CLOSE targets
  std::vector<uint32_t> quits;                     // the rounds' times at which a quit was posted
  bool take_back = false;
  CallNotes notes;
};
// Plays the program's loop around CallWatch without windows or a clock: one Look for each round,
// then the two questions that follow the end of the call. With quit_posts false, posting the quit
// fails each time, which lets a test see how the watch goes on.
Watched WatchRounds(const WatchPolicy& policy, const std::vector<Round>& rounds, bool quit_posts = true) {
  CallWatch watch(policy);
  Watched w;
  uint32_t elapsed = 0;
  for (const Round& r : rounds) {
    // Time moves before the look, so the first round happens at 200 ms, not at 0. A timeout of 600
    // therefore strikes in the third round.
    elapsed += kWatchPeriodMs;
    WatchSight sight;
    sight.elapsed_ms = elapsed;
    sight.dialogs = r.dialogs;
    sight.library_box = r.box;
    sight.library_box_text = r.box_text;
    const WatchActions a = watch.Look(sight);
    w.closed.push_back(a.close);
    // The watch only asks for a quit; whether it was posted is reported back to it. It needs the
    // answer for two decisions: not to ask again, and to have the quit taken back at the end.
    if (a.post_quit) {
      w.quits.push_back(elapsed);
      watch.QuitPosted(quit_posts);
    }
  }
  // Asked after the last round, as it is about what the ended call leaves behind.
  w.take_back = watch.TakeBackQuit();
  w.notes = watch.Notes();
  return w;
}
// A timeout of 0 means no limit. boxes_wait says that a user is there to answer the library's
// message boxes, so they are not closed before the timeout.
WatchPolicy Timeout(uint32_t ms, bool boxes_wait = false) {
  WatchPolicy p;
  p.timeout_ms = ms;
  p.boxes_wait = boxes_wait;
  return p;
}
// Three different values are all that is needed: the watch compares and returns them, and no
// window stands behind them here.
const WatchedWindow kDialog = 0x100, kOver = 0x200, kBox = 0x300;
typedef std::vector<WatchedWindow> Windows;

TEST(KorvelPrintWatch, ARequestWaitingForAnotherIsToldToGiveUpOnceAndTheQuitIsTakenBack) {
  // No dialog ever: the request waits for another program's request. At
  // the timeout (the fifth round of 200 ms) one quit, never a second; once
  // the call has returned the quit must leave the thread's queue, or the
  // next address would end at once.
  const Watched w = WatchRounds(Timeout(1000), std::vector<Round>(8));
  // Eight rounds reach 1600 ms, so three more pass after the quit at 1000. A single entry shows
  // that they did not ask for another.
  EXPECT_EQ(std::vector<uint32_t>({1000}), w.quits);
  for (const Windows& c : w.closed) EXPECT_TRUE(c.empty());
  EXPECT_TRUE(w.take_back);
  EXPECT_TRUE(w.notes.timed_out);
  EXPECT_TRUE(w.notes.before_dialog);
  // A quit that could not be posted is asked for again, and there is nothing to take back.
  const Watched unposted = WatchRounds(Timeout(1000), std::vector<Round>(7), false);
  // Seven rounds end at 1400 ms. Since each attempt fails, the watch asks again at 1000, 1200 and
  // 1400.
  EXPECT_EQ(std::vector<uint32_t>({1000, 1200, 1400}), unposted.quits);
  EXPECT_FALSE(unposted.take_back);
}

TEST(KorvelPrintWatch, AnOpenDialogIsToldToCloseAtTheTimeoutAndEveryRoundAfter) {
  // The first timeline has a limit of 600 ms, so the rounds at 200 and 400 close nothing. From the
  // third on each open dialog is told again, because one that shows another over itself may not
  // obey the first time.
  Round open;
  open.dialogs = {kDialog};
  Round over;
  over.dialogs = {kDialog, kOver};  // the request's dialog and one it shows over itself
  const Watched w = WatchRounds(Timeout(600), {open, open, open, over, over, open});
  // Each round's targets are exactly the dialogs seen in that round. A dialog that has gone is not
  // told again, and one that appeared after the timeout is told at once.
  EXPECT_EQ(std::vector<Windows>({{}, {}, {kDialog}, {kDialog, kOver}, {kDialog, kOver}, {kDialog}}), w.closed);
  EXPECT_TRUE(w.quits.empty());  // a dialog ends the request's wait itself
  EXPECT_FALSE(w.take_back);
  EXPECT_TRUE(w.notes.timed_out);
  EXPECT_FALSE(w.notes.before_dialog);
  // The dialog closed after the timeout, the call still busy: a quit then ends what is left of its wait.
  const Watched later = WatchRounds(Timeout(400), {open, open, Round(), Round()});
  // The rounds at 200 and 400 ms see the dialog and the second tells it to close. At 600 none is
  // open and the call is still running, so the quit goes out then; at 800 it has been posted and
  // is not repeated.
  EXPECT_EQ(std::vector<uint32_t>({600}), later.quits);
  EXPECT_TRUE(later.take_back);
  // A dialog had been seen earlier in the call. The note therefore stays false even though none
  // was open when the quit was posted.
  EXPECT_FALSE(later.notes.before_dialog);
}

TEST(KorvelPrintWatch, NothingIsClosedBeforeTheTimeoutOrWithoutOne) {
  // Three policies that have to behave alike here: no limit, no limit with a user present, and a
  // limit of 5000 ms that four rounds, ending at 800, do not reach.
  Round open;
  open.dialogs = {kDialog, kOver};
  for (const WatchPolicy& policy : {Timeout(0), Timeout(0, true), Timeout(5000)}) {
    SCOPED_TRACE(policy.timeout_ms);
    const Watched w = WatchRounds(policy, {Round(), open, open, Round()});
    for (const Windows& c : w.closed) EXPECT_TRUE(c.empty());
    EXPECT_TRUE(w.quits.empty());
    EXPECT_FALSE(w.take_back);
    EXPECT_FALSE(w.notes.timed_out);
  }
}

TEST(KorvelPrintWatch, ALibraryBoxNobodyAnswersIsClosedAtOnceWithItsText) {
  Round box;
  // The box is listed among the dialogs as well, as the watch would see it, and box says which of
  // them is the library's.
  box.dialogs = {kBox};
  box.box = kBox;
  box.box_text = "The system cannot find the file specified.";
  Round filling = box;  // just made: no text yet
  filling.box_text = "";
  // A silent print or a query, with a timeout or without: closed at its first round with a text.
  for (uint32_t timeout : {0u, 60000u}) {
    SCOPED_TRACE(timeout);
    const Watched w = WatchRounds(Timeout(timeout), {Round(), filling, box});
    // The middle round sees the box before its text is there and leaves it open. Closing it then
    // would lose the only account of what went wrong.
    EXPECT_EQ(std::vector<Windows>({{}, {}, {kBox}}), w.closed);
    EXPECT_EQ("The system cannot find the file specified.", w.notes.library_message);
    EXPECT_TRUE(w.notes.box_closed);
    EXPECT_FALSE(w.notes.timed_out);
    EXPECT_TRUE(w.quits.empty());
  }
  // Two boxes one after the other: both closed, the first one's text is the cause.
  Round second = box;
  second.dialogs = {kOver};
  second.box = kOver;
  second.box_text = "Another text";
  const Watched two = WatchRounds(Timeout(0), {box, second});
  // The second box is closed like the first, but the message already kept is not overwritten: what
  // follows a first error is often only its consequence.
  EXPECT_EQ(std::vector<Windows>({{kBox}, {kOver}}), two.closed);
  EXPECT_EQ("The system cannot find the file specified.", two.notes.library_message);
  // A dialog that is no box of the library is left to its request.
  Round other;
  other.dialogs = {kDialog};
  const Watched left = WatchRounds(Timeout(0), {other, other});
  // It stays open in both rounds, as there is no timeout here and box was never set. The rule for
  // closing at once depends on the box alone and not on the presence of a dialog.
  EXPECT_EQ(std::vector<Windows>({{}, {}}), left.closed);
}

TEST(KorvelPrintWatch, ABoxWithAUserWaitsForThemUntilTheTimeout) {
  // The text is noted from a box that is left to the user too, so a later failure can still name
  // it. The limit of 600 ms strikes in the third round, and from then on the box is closed as any
  // other dialog is.
  Round box;
  box.dialogs = {kBox};
  box.box = kBox;
  box.box_text = "Please upgrade";
  const Watched w = WatchRounds(Timeout(600, true), {box, box, box, box});
  EXPECT_EQ(std::vector<Windows>({{}, {}, {kBox}, {kBox}}), w.closed);
  EXPECT_EQ("Please upgrade", w.notes.library_message);
  // The note tells why a box was closed, not merely that it was: it is set where nobody could
  // answer, and stays false when the timeout did it.
  EXPECT_FALSE(w.notes.box_closed);
  EXPECT_TRUE(w.notes.timed_out);
  // Only a box was ever open: the request's own dialog had not opened.
  EXPECT_TRUE(w.notes.before_dialog);
  EXPECT_TRUE(w.quits.empty());  // a dialog was open at the timeout
}

// ---- the calls of a request ----

// What the fake exports were called with, and what they answer.
struct Call {
  // The arguments are kept as text, numbers included, so that one comparison of lists checks a
  // whole call with its order.
  std::string name;
  std::vector<std::string> args;
};
// These tables are global because the fakes are plain functions, as the library's exports are, and
// have no object to carry state. The fixture resets them before each test.
std::vector<Call> g_calls;
std::map<std::string, int> g_results;  // export name -> result; 1 when not set
std::map<std::string, std::string> g_texts;  // query -> text written
std::map<std::string, int> g_address_results;  // address -> result of a print or preview of it

// Looks before it reads, because indexing a map adds a missing key with the value 0, which would
// mean failure here instead of the wanted 1.
int Result(const char* name) { return g_results.count(name) ? g_results[name] : 1; }
// A null pointer shows as "(null)" and an empty text as nothing, so the tests can tell them apart.
// The library is given empty texts for what was not asked for, and a null in their place would
// fail the comparison.
std::string Text(LPCWSTR t) { return t ? Utf8FromUtf16(t) : "(null)"; }
std::string Int(int v) { return std::to_string(v); }

// Has the export's parameters in the export's order, and records them in that order. The result
// set for the address wins over the one set for the export, which lets a test fail one page of
// several.
int WINAPI FakePrint(LPCWSTR url, int dialog, LPCWSTR margins, LPCWSTR header, LPCWSTR footer, LPCWSTR paper,
                     int orientation, int copies, LPCWSTR printer) {
  g_calls.push_back({"KorvelExecWBPrintW", {Text(url), Int(dialog), Text(margins), Text(header), Text(footer),
                                           Text(paper), Int(orientation), Int(copies), Text(printer)}});
  if (url && g_address_results.count(Text(url))) return g_address_results[Text(url)];
  return Result("KorvelExecWBPrintW");
}
// Bound by no request in these tests. It records under its own name, so a request that went
// through the list export would show up in the calls.
int WINAPI FakePrintList(LPCWSTR list, int dialog, LPCWSTR margins, LPCWSTR header, LPCWSTR footer, LPCWSTR paper,
                         int orientation, int copies, LPCWSTR printer) {
  g_calls.push_back({"KorvelExecWBPrintListW", {Text(list), Int(dialog), Text(margins), Text(header), Text(footer),
                                               Text(paper), Int(orientation), Int(copies), Text(printer)}});
  return Result("KorvelExecWBPrintListW");
}
// A preview has no place for the dialog flag or the number of copies, which is why its recorded
// list is two shorter than a print's.
int WINAPI FakePreview(LPCWSTR url, LPCWSTR margins, LPCWSTR header, LPCWSTR footer, LPCWSTR paper, int orientation,
                       LPCWSTR printer) {
  g_calls.push_back({"KorvelExecWBPreviewW", {Text(url), Text(margins), Text(header), Text(footer), Text(paper),
                                             Int(orientation), Text(printer)}});
  if (url && g_address_results.count(Text(url))) return g_address_results[Text(url)];
  return Result("KorvelExecWBPreviewW");
}
// The list form of the preview; like the print list it is there to be noticed if something calls
// it.
int WINAPI FakePreviewList(LPCWSTR list, LPCWSTR margins, LPCWSTR header, LPCWSTR footer, LPCWSTR paper, int orientation,
                           LPCWSTR printer) {
  g_calls.push_back({"KorvelExecWBPreviewListW", {Text(list), Text(margins), Text(header), Text(footer),
                                                 Text(paper), Int(orientation), Text(printer)}});
  return Result("KorvelExecWBPreviewListW");
}
// Page setup has no address, header or footer. Setting its result to 0 plays a dialog that the
// user cancelled.
int WINAPI FakePageSetup(LPCWSTR margins, LPCWSTR paper, int orientation, LPCWSTR printer) {
  g_calls.push_back({"KorvelExecWBPageSetupW", {Text(margins), Text(paper), Int(orientation), Text(printer)}});
  return Result("KorvelExecWBPageSetupW");
}
// The common part of the queries that fill a buffer: it records the call, writes the text and
// returns the result. A failed one writes a text as well, so a caller that shows the buffer
// without looking at the result is caught by its output.
int Query(const char* name, LPWSTR buffer) {
  g_calls.push_back({name, {}});
  const int r = Result(name);
  const WideText text = Utf16FromUtf8(r == 1 ? g_texts[name] : "left by the failed query");  // not to be shown
  // The text is copied without regard to the buffer's size, as the function is not told it. The
  // caller has to have room for the text and the zero written after it.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return r;
}
// Leaves two entries in the log, the unit first and then the query itself. Tests that count calls
// or pick one by its index rely on this.
int WINAPI FakeMargins(int unit, LPWSTR b) {
  g_calls.push_back({"unit", {Int(unit)}});
  return Query("KorvelGetMarginsW", b);
}
// Takes a unit like the margins, and likewise adds two entries.
int WINAPI FakePaperSize(int unit, LPWSTR b) {
  g_calls.push_back({"unit", {Int(unit)}});
  return Query("KorvelGetPaperSizeW", b);
}
int WINAPI FakePaperName(LPWSTR b) { return Query("KorvelGetPaperNameW", b); }
int WINAPI FakePrinterName(LPWSTR b) { return Query("KorvelGetPrinterNameW", b); }
// The returned number is the orientation itself and not a sign of success, so the usual answer is
// 2 rather than 1. The value 0 is no orientation and stands for failure.
int WINAPI FakeOrientation() {
  g_calls.push_back({"KorvelGetOrientation", {}});
  return g_results.count("KorvelGetOrientation") ? g_results["KorvelGetOrientation"] : 2;
}
// As with the orientation the result is the value: 3 copies unless a test sets another number.
int WINAPI FakeCopies() {
  g_calls.push_back({"KorvelGetCopies", {}});
  return g_results.count("KorvelGetCopies") ? g_results["KorvelGetCopies"] : 3;
}

// The cast to one common type drops the signature, so the compiler cannot notice a fake whose
// parameters differ from the export's. When an export's declared type changes, its fake has to be
// changed by hand.
const std::map<std::string, AnyFn> kFakes = {
    {"KorvelExecWBPrintW", reinterpret_cast<AnyFn>(&FakePrint)},
    {"KorvelExecWBPrintListW", reinterpret_cast<AnyFn>(&FakePrintList)},
    {"KorvelExecWBPreviewW", reinterpret_cast<AnyFn>(&FakePreview)},
    {"KorvelExecWBPreviewListW", reinterpret_cast<AnyFn>(&FakePreviewList)},
    {"KorvelExecWBPageSetupW", reinterpret_cast<AnyFn>(&FakePageSetup)},
    {"KorvelGetMarginsW", reinterpret_cast<AnyFn>(&FakeMargins)},
    {"KorvelGetPaperSizeW", reinterpret_cast<AnyFn>(&FakePaperSize)},
    {"KorvelGetPaperNameW", reinterpret_cast<AnyFn>(&FakePaperName)},
    {"KorvelGetOrientation", reinterpret_cast<AnyFn>(&FakeOrientation)},
    {"KorvelGetCopies", reinterpret_cast<AnyFn>(&FakeCopies)},
    {"KorvelGetPrinterNameW", reinterpret_cast<AnyFn>(&FakePrinterName)},
};

// Runs a command line from the parser to its output without the library and without the checks
// against the machine, which have tests of their own. What those checks would supply, the names of
// printer and paper, a test passes in the facts.
class KorvelPrintCalls : public ::testing::Test {
 protected:
  // The fakes' tables outlive a test, so they are emptied here; the texts are then refilled with
  // one successful answer for each query that writes one.
  void SetUp() override {
    g_calls.clear();
    g_results.clear();
    g_address_results.clear();
    g_texts = {{"KorvelGetMarginsW", "000050|000100|000075|000125"},
               {"KorvelGetPaperSizeW", "001400|000850"},
               {"KorvelGetPaperNameW", "Legal"},
               {"KorvelGetPrinterNameW", "PDF B"}};
  }
  // Parses, binds through the fakes (recording the names asked for) and runs.
  int Run(std::vector<std::string> args, RequestOutput* out, std::vector<std::string>* bound = nullptr,
          const char* missing_export = "", const RunFacts& facts = RunFacts()) {
    // A line that does not parse is noted as a failure but does not stop the run, so a mistake in
    // a test's arguments is reported with the parser's own error.
    ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_TRUE(p.ok) << p.error;
    KorvelExports e;
    std::vector<std::string> names;
    // Binding returns the name of the export it could not find, or an empty text. Collecting the
    // names shows that a request asks only for what it needs. A name that is not among the fakes
    // throws from at(), so an unexpected export cannot pass unnoticed.
    const std::string missing = BindExports(p.request, [&](const char* name) -> AnyFn {
      names.push_back(name);
      return std::strcmp(name, missing_export) == 0 ? nullptr : kFakes.at(name);
    }, &e);
    if (bound) *bound = names;
    // Stops before the request is run. The -1 is this helper's own sign for that, and no test here
    // expects it from a finished request.
    if (!missing.empty()) {
      out->err = missing;
      return -1;
    }
    return RunRequest(p.request, e, out, facts);
  }
  // A shorter form for tests that care about the facts and not about the bound names. The "" means
  // that no export is missing, as no export has an empty name.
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
  // One export is bound, although the request could be seen as a list of one: the printer's
  // settings go along in the same call and need no others.
  EXPECT_EQ(std::vector<std::string>({"KorvelExecWBPrintW"}), bound);
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ("KorvelExecWBPrintW", g_calls[0].name);
  EXPECT_EQ(std::vector<std::string>({"C:\\p\\a.html", "0", "50|100|75|125", "Head &p", "Foot", "Legal", "2", "2",
                                      "PDF B"}),
            g_calls[0].args);
  // The printer and paper in this line come from the facts that the checks found, not from the
  // library, and a count above one makes the word plural.
  EXPECT_EQ("printed C:\\p\\a.html on PDF B (Legal, landscape, 2 copies)\n", out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(KorvelPrintCalls, EachRequestCallsItsExportWithItsArguments) {
  // The rows compare the complete arguments of each call. With several addresses the settings have
  // to be repeated in full, as each request stands alone; dropping them after the first would
  // print the rest with the defaults.
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    std::vector<std::vector<std::string>> calls;
  } cases[] = {
      // several addresses: one request each, every one with all the settings
      {{"print", "--dialog", "a", "b"},
       "KorvelExecWBPrintW",
       {{"a", "1", "", "", "", "", "1", "1", ""}, {"b", "1", "", "", "", "", "1", "1", ""}}},
      {{"print", "--dialog", "--copies", "4", "a"}, "KorvelExecWBPrintW", {{"a", "1", "", "", "", "", "1", "4", ""}}},
      {{"preview", "--printer", "P", "--paper", "a4", "--landscape", "--header", "H", "--footer", "F", "--margins",
        "1,1,1,1", "a"},
       "KorvelExecWBPreviewW",
       {{"a", "100|100|100|100", "H", "F", "a4", "2", "P"}}},
      {{"preview", "x", "y y", "z;z"},
       "KorvelExecWBPreviewW",
       {{"x", "", "", "", "", "1", ""}, {"y y", "", "", "", "", "1", ""}, {"z;z", "", "", "", "", "1", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_name);
    // One test runs several requests, and the log would otherwise still hold the calls of the row
    // before.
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
  // Success is exactly 1. The rows with -1 and 2 would pass a test for "not zero" but count as
  // failures, and the number is shown as the library returned it.
  struct Case {
    std::vector<std::string> args;
    const char* export_name;
    int result;
    const char* err;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrintW", 0, "KorvelPrint: a: not printed: KorvelExecWBPrintW reported failure (0)\n"},
      {{"print", "a", "b"},
       "KorvelExecWBPrintW",
       0,
       "KorvelPrint: a: not printed: KorvelExecWBPrintW reported failure (0)\n"
       "KorvelPrint: b: not printed: KorvelExecWBPrintW reported failure (0)\n"},
      {{"preview", "a"},
       "KorvelExecWBPreviewW",
       0,
       "KorvelPrint: a: not previewed: KorvelExecWBPreviewW reported failure (0)\n"},
      {{"print", "a"}, "KorvelExecWBPrintW", -1, "KorvelPrint: a: not printed: KorvelExecWBPrintW reported failure (-1)\n"},
      {{"print", "a"}, "KorvelExecWBPrintW", 2, "KorvelPrint: a: not printed: KorvelExecWBPrintW reported failure (2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // The whole table is replaced, so only this row's export fails. With two addresses the setting
    // holds for both calls, and both are reported.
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
  // The facts have an emit function here, so the output leaves in pieces and can be checked for
  // its timing as well as its text.
  RunFacts facts;
  facts.printer = "PDF A";
  std::vector<std::string> emitted;
  facts.emit = [&emitted](const std::string& out, const std::string& err) { emitted.push_back(out + "|" + err); };
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "C:\\p\\a.html", "C:\\p\\b b.html", "http://x/c"}, &out, facts));
  // Three calls show that the failure in the middle did not end the run.
  ASSERT_EQ(3u, g_calls.size());
  EXPECT_EQ("http://x/c", g_calls[2].args[0]);
  // Each address's line goes out as soon as its request has ended.
  EXPECT_EQ(std::vector<std::string>(
                {"printed C:\\p\\a.html on PDF A (the printer's paper, portrait, 1 copy)\n|",
                 "|KorvelPrint: C:\\p\\b b.html: not printed: KorvelExecWBPrintW reported failure (0)\n",
                 "printed http://x/c on PDF A (the printer's paper, portrait, 1 copy)\n|"}),
            emitted);
  // What was handed to emit is not gathered a second time, otherwise a program that writes both
  // would show each line twice.
  EXPECT_EQ("", out.out);
  EXPECT_EQ("", out.err);

  // --quiet: no success lines, the failure still named.
  RequestOutput quiet;
  // Without an emit function the text is gathered in the output object instead. Quiet changes
  // neither the exit code nor the error lines.
  EXPECT_EQ(1, Run({"print", "--quiet", "C:\\p\\a.html", "C:\\p\\b b.html"}, &quiet, RunFacts()));
  EXPECT_EQ("", quiet.out);
  EXPECT_EQ("KorvelPrint: C:\\p\\b b.html: not printed: KorvelExecWBPrintW reported failure (0)\n", quiet.err);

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
  // A runner as the program's watch: told each call's policy; it may end
  // a call (its result is then the library's 0) and note what it met.
  std::vector<WatchPolicy> policies;
  // The notes are given out by the number of the call, so their order has to match the order of
  // the addresses below. A call beyond the end of the list leaves its notes untouched.
  std::vector<CallNotes> notes_by_call;
  size_t call_index = 0;
  RunFacts facts;
  facts.runner = [&](const std::function<int()>& call, const WatchPolicy& policy, CallNotes* notes) {
    policies.push_back(policy);
    // The call is made in the middle: the policy is known before it and the notes are filled in
    // after it, which is the order a real watch has.
    const int result = call();
    if (call_index < notes_by_call.size()) *notes = notes_by_call[call_index];
    ++call_index;
    return result;
  };
  CallNotes ended;
  ended.timed_out = true;
  CallNotes said;
  said.library_message = "The system cannot find the file specified.";
  said.box_closed = true;
  CallNotes error;
  error.last_error = 5;
  error.last_error_text = "Access denied.";
  CallNotes early;
  early.timed_out = true;
  early.before_dialog = true;
  // In order: a was ended by the timeout, b met a library box, c left an error code, e timed out
  // before its dialog opened, and d had nothing to note.
  notes_by_call = {ended, said, error, early, CallNotes()};
  g_address_results = {{"a", 0}, {"b", 0}, {"c", 0}, {"e", 0}};
  RequestOutput out;
  // The address e comes before d, so the one success is the last and shows that four failures in a
  // row did not stop the run. The five seconds reach the runner as 5000 milliseconds.
  EXPECT_EQ(1, Run({"print", "--timeout", "5", "a", "b", "c", "e", "d"}, &out, facts));
  ASSERT_EQ(5u, policies.size());
  for (const WatchPolicy& p : policies) {
    EXPECT_EQ(5000u, p.timeout_ms);
    EXPECT_FALSE(p.boxes_wait);  // nobody answers a silent print's box
  }
  // A timeout replaces the library's number, since a 0 from a call that was ended says nothing.
  // The other causes are added after the number.
  EXPECT_EQ("KorvelPrint: a: not printed: no result after 5 s, so the request was ended\n"
            "KorvelPrint: b: not printed: KorvelExecWBPrintW reported failure (0); the library said 'The system "
            "cannot find the file specified.'\n"
            "KorvelPrint: c: not printed: KorvelExecWBPrintW reported failure (0); its last error 5: Access denied.\n"
            "KorvelPrint: e: not printed: no result after 5 s, so the request was ended before its dialog opened\n",
            out.err);
  EXPECT_EQ("printed d on the default printer (the printer's paper, portrait, 1 copy)\n", out.out);

  // A page that printed as the timeout struck printed; each command's timeout and whether a user
  // answers the library's boxes reach the runner.
  struct Case {
    std::vector<std::string> args;
    uint32_t timeout_ms;
    bool boxes_wait;
  } cases[] = {{{"print", "a"}, 600000, false},
               {{"print", "--timeout=0", "a"}, 0, false},
               {{"print", "--dialog", "a"}, 0, true},
               {{"print", "--dialog", "--timeout", "9", "a"}, 9000, true},
               {{"preview", "a"}, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout_ms);
    // The runner keeps adding to these across rows, and its index has to start at 0 again for the
    // single note of this row to be used.
    policies.clear();
    call_index = 0;
    notes_by_call = {ended};
    g_address_results.clear();
    RequestOutput o;
    // The note says that the timeout struck, yet the result is 1 and so the request counts as
    // done, with no error line. The result decides, and the notes only explain a failure.
    EXPECT_EQ(0, Run(c.args, &o, facts));
    ASSERT_EQ(1u, policies.size());
    EXPECT_EQ(c.timeout_ms, policies[0].timeout_ms);
    EXPECT_EQ(c.boxes_wait, policies[0].boxes_wait);
    EXPECT_EQ("", o.err);
  }

  // setup: its dialog and what the library shows first wait for the user; the queries after it do not.
  policies.clear();
  call_index = 0;
  notes_by_call.clear();
  RequestOutput o;
  EXPECT_EQ(0, Run({"setup"}, &o, facts));
  // Seven calls: the setup dialog and then the six queries that report what was chosen. Each goes
  // through the runner on its own, so each is watched with its own policy.
  ASSERT_EQ(7u, policies.size());
  EXPECT_TRUE(policies[0].boxes_wait);
  // The queries have no time limit either, but for them nobody is expected to answer a box, so it
  // is closed at once and the command can go on.
  for (size_t i = 0; i < policies.size(); ++i) {
    EXPECT_EQ(0u, policies[i].timeout_ms);
    if (i > 0) {
      EXPECT_FALSE(policies[i].boxes_wait);
    }
  }
}

TEST_F(KorvelPrintCalls, AMultiLineCauseStaysOnOneLine) {
  // Both texts come from outside the program and may hold anything. A run of line breaks and tabs
  // becomes one blank, blanks at the end are dropped and another control character becomes '?', so
  // "first\r\n\tsecond\x01\r\n" reads "first second?". When both causes are known both are named,
  // the box's text first.
  RunFacts facts;
  facts.runner = [](const std::function<int()>& call, const WatchPolicy&, CallNotes* notes) {
    notes->library_message = "first\r\n\tsecond\x01\r\n";
    notes->last_error = 2;
    notes->last_error_text = "not\nfound";
    return call();
  };
  g_results = {{"KorvelExecWBPrintW", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "a"}, &out, facts));
  EXPECT_EQ("KorvelPrint: a: not printed: KorvelExecWBPrintW reported failure (0); the library said 'first second?'; "
            "its last error 2: not found\n",
            out.err);
}

TEST_F(KorvelPrintCalls, AFailureWithoutTheBrowserControlSaysSo) {
  // Asked after a failed request only, and not of one ended at its timeout.
  int asked = 0;
  // The function below reads this at the time it is asked, so changing it between the runs is
  // enough to play another machine.
  bool registered = false;
  RunFacts facts;
  facts.browser_control_registered = [&] {
    ++asked;
    return registered;
  };
  const std::string missing =
      "; the browser control is not installed (its class {8856F961-340A-11D0-A96B-00C04FD705A2} is not registered)";
  g_address_results = {{"b", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"print", "a", "b"}, &out, facts));
  EXPECT_EQ("KorvelPrint: b: not printed: KorvelExecWBPrintW reported failure (0)" + missing + "\n", out.err);
  // Two addresses and one failure lead to one question, so the page that printed did not cause
  // any.
  EXPECT_EQ(1, asked);
  g_address_results.clear();
  g_results = {{"KorvelExecWBPreviewW", 0}};
  // The output is replaced before each run, because the comparisons are of the whole error text.
  out = RequestOutput();
  EXPECT_EQ(1, Run({"preview", "a"}, &out, facts));
  EXPECT_EQ("KorvelPrint: a: not previewed: KorvelExecWBPreviewW reported failure (0)" + missing + "\n", out.err);
  // Registered: the failure is the library's alone.
  registered = true;
  out = RequestOutput();
  EXPECT_EQ(1, Run({"preview", "a"}, &out, facts));
  EXPECT_EQ("KorvelPrint: a: not previewed: KorvelExecWBPreviewW reported failure (0)\n", out.err);
  // Ended at its timeout: the control is not what failed.
  registered = false;
  asked = 0;
  // From here on each call is noted as timed out. The control is still missing, so an added hint
  // would show in the text and the count would no longer be 0.
  facts.runner = [](const std::function<int()>& call, const WatchPolicy&, CallNotes* notes) {
    notes->timed_out = true;
    return call();
  };
  g_results = {{"KorvelExecWBPrintW", 0}};
  out = RequestOutput();
  EXPECT_EQ(1, Run({"print", "--timeout", "3", "a"}, &out, facts));
  EXPECT_EQ("KorvelPrint: a: not printed: no result after 3 s, so the request was ended\n", out.err);
  EXPECT_EQ(0, asked);
}

TEST_F(KorvelPrintCalls, TextsOfAnyScriptReachTheLibraryAndTheOutputWhole) {
  // Texts are UTF-8 inside KorvelPrint and UTF-16 at the library's Unicode entries.
  const std::string greek = "\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC";  // Αναφορά
  const std::string page = "C:\\p\\greek\\" + greek + ".html";
  // Split before B for the same reason as in the check tests: the letter would be read as part of
  // the hexadecimal escape.
  const std::string printer = "JP2 Pr\xE2\x86\x92" "B";
  RunFacts facts;
  facts.printer = printer;
  RequestOutput out;
  // The footer has a character beyond the first plane, which takes two units in UTF-16. A
  // conversion that handled each unit alone would break it on the way there or back.
  EXPECT_EQ(0, Run({"print", "--printer", printer, "--header", greek + " &p", "--footer", "\xE2\x82\xAC \xF0\x9F\x98\x80",
                    page},
                   &out, facts));
  ASSERT_EQ(1u, g_calls.size());
  // The fakes turn the texts they were given back into UTF-8, so equality here means that the way
  // to UTF-16 lost nothing.
  EXPECT_EQ(std::vector<std::string>({page, "0", "", greek + " &p", "\xE2\x82\xAC \xF0\x9F\x98\x80", "", "1", "1",
                                      printer}),
            g_calls[0].args);
  EXPECT_EQ("printed " + page + " on " + printer + " (the printer's paper, portrait, 1 copy)\n", out.out);
  // The queries' UTF-16 results, whole on the output.
  g_texts["KorvelGetPrinterNameW"] = printer;
  g_texts["KorvelGetPaperNameW"] = "A4";
  out = RequestOutput();
  EXPECT_EQ(0, Run({"show"}, &out));
  // The line breaks on both sides make sure that the name fills its line, with nothing cut off or
  // left over at its end.
  EXPECT_NE(std::string::npos, out.out.find("\nprinter: " + printer + "\n")) << out.out;
}

TEST_F(KorvelPrintCalls, AQuerysBoxIsNamedInItsFailure) {
  // The version check fails in each query that meets it: the box the
  // runner closed gives each its cause.
  RunFacts facts;
  // Notes a cause only for a call that failed and had nobody to answer, as the real watch would.
  // The line break at the end of the text is part of the test: it must not appear inside the
  // quotes.
  facts.runner = [](const std::function<int()>& call, const WatchPolicy& policy, CallNotes* notes) {
    const int result = call();
    if (result == 0 && !policy.boxes_wait) {
      notes->library_message = "The system cannot find the file specified.\r\n";
      notes->box_closed = true;
    }
    return result;
  };
  // One query that writes a text and one that returns a number are made to fail, since their
  // failures are recognised in different ways but have to be reported alike.
  g_results = {{"KorvelGetPaperSizeW", 0}, {"KorvelGetOrientation", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"show"}, &out, facts));
  EXPECT_EQ("KorvelPrint: KorvelGetPaperSizeW reported failure (0); the library said 'The system cannot find the "
            "file specified.'\n"
            "KorvelPrint: KorvelGetOrientation reported failure (0); the library said 'The system cannot find the "
            "file specified.'\n",
            out.err);
  // The failed query keeps its line with an empty value, so a reader of the output finds the same
  // names in each case.
  EXPECT_NE(std::string::npos, out.out.find("paper_size: \n"));
}

TEST_F(KorvelPrintCalls, ShowWritesTheSixQueriesInTheUnitAsked) {
  RequestOutput out;
  // The bound names are compared in order, which is also the order of the output lines and of the
  // calls.
  std::vector<std::string> bound;
  EXPECT_EQ(0, Run({"show", "--unit", "3"}, &out, &bound));
  EXPECT_EQ(std::vector<std::string>({"KorvelGetMarginsW", "KorvelGetPaperSizeW", "KorvelGetPaperNameW",
                                      "KorvelGetOrientation", "KorvelGetCopies", "KorvelGetPrinterNameW"}),
            bound);
  EXPECT_EQ("margins: 000050|000100|000075|000125\n"
            "paper_size: 001400|000850\n"
            "paper_name: Legal\n"
            "orientation: 2\n"
            "copies: 3\n"
            "printer: PDF B\n",
            out.out);
  EXPECT_EQ("", out.err);
  // Six queries but eight entries, as the margins and the paper size each log their unit
  // separately. That is why the two units stand at 0 and 2.
  ASSERT_EQ(8u, g_calls.size());
  EXPECT_EQ(std::vector<std::string>({"3"}), g_calls[0].args);  // margins in the unit asked
  EXPECT_EQ(std::vector<std::string>({"3"}), g_calls[2].args);  // paper size too
}

TEST_F(KorvelPrintCalls, AFailedQueryShowsNoValueAndGivesExitCodeOne) {
  // The replaced table makes three of the six fail. The fakes write a leftover text into the
  // buffer of a failed query, so the empty values below show that it was not used.
  g_results = {{"KorvelGetPaperSizeW", 0}, {"KorvelGetOrientation", 0}, {"KorvelGetPrinterNameW", 0}};
  // An empty text from a query that succeeded is a proper answer: its line is empty like a failed
  // one's, but no error is written for it.
  g_texts["KorvelGetMarginsW"] = "";
  RequestOutput out;
  EXPECT_EQ(1, Run({"show"}, &out));
  EXPECT_EQ("margins: \n"
            "paper_size: \n"
            "paper_name: Legal\n"
            "orientation: 0\n"
            "copies: 3\n"
            "printer: \n",
            out.out);
  // Each failure has its own line and the queries after it are still made, so one broken value
  // does not hide the others.
  EXPECT_EQ("KorvelPrint: KorvelGetPaperSizeW reported failure (0)\n"
            "KorvelPrint: KorvelGetOrientation reported failure (0)\n"
            "KorvelPrint: KorvelGetPrinterNameW reported failure (0)\n",
            out.err);
}

TEST_F(KorvelPrintCalls, SetupShowsTheDialogThenWhatWasChosen) {
  RequestOutput out;
  EXPECT_EQ(0, Run({"setup", "--printer", "PDF B", "--paper", "legal", "--landscape", "--margins", "0.5,1,0.75,1.25"},
                   &out));
  // One call for the dialog and eight entries for the six queries after it. The order matters:
  // queries made before the dialog closed would show the old settings.
  ASSERT_EQ(9u, g_calls.size());
  EXPECT_EQ("KorvelExecWBPageSetupW", g_calls[0].name);
  // The paper goes through in the letter case the user typed, because these tests skip the check
  // that would look at it, and the margins are already in hundredths.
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
  g_results = {{"KorvelExecWBPageSetupW", 0}};
  RequestOutput out;
  EXPECT_EQ(1, Run({"setup"}, &out));
  // A single call means that no query followed. The settings after a cancelled dialog are the old
  // ones, and showing them would look like a choice.
  ASSERT_EQ(1u, g_calls.size());
  // Nothing was given on the command line, so the texts are empty and the orientation is the
  // default 1, portrait.
  EXPECT_EQ(std::vector<std::string>({"", "", "1", ""}), g_calls[0].args);
  EXPECT_EQ("", out.out);
  EXPECT_EQ("KorvelPrint: KorvelExecWBPageSetupW reported failure (0): the dialog was cancelled or could not be "
            "shown\n",
            out.err);
}

TEST_F(KorvelPrintCalls, APrinterNameLongerThanAnyBufferGuessFitsTheQueryBuffer) {
  // The fake writes 10000 characters and a zero with no check of the room, so a buffer of a fixed
  // modest size would be overrun here and not merely cut the name short.
  const std::string long_name(10000, 'P');
  g_texts["KorvelGetPrinterNameW"] = long_name;  // the library reports what setup was given, whole
  RequestOutput out;
  EXPECT_EQ(0, Run({"setup", "--printer", long_name}, &out));
  EXPECT_NE(std::string::npos, out.out.find("printer: " + long_name + "\n"));
}

// The journal's records as the user is shown them, and dropped on their word.
TEST_F(KorvelPrintCalls, JournalListsThePendingRecordsAndDropsThemWhenConfirmed) {
  // This command works on the registry and not through the fakes, so the simulated registry is put
  // back to its empty state first. Without that a journal left by another test would be listed.
  sim::Reset();
  RequestOutput listed;
  EXPECT_EQ(0, Run({"journal"}, &listed));
  EXPECT_EQ("journal: nothing to put back\n", listed.out);
  // The record holds both sides of a change: the values before the request and those it wrote.
  // Listing shows the first as "yours" and the second as the request's, so the two pairs are given
  // different numbers, 1 and 9 against 2 and 8.
  SettingRecord r;
  r.kind = SettingKind::PrinterDefaults;
  r.target = "Ghost";
  r.request = RequestId{7, 8, 9};
  r.pending = true;
  r.before = DefaultsValue(OrientationAndPaperFields(1, 9));
  r.written = DefaultsValue(OrientationAndPaperFields(2, 8));
  const RegistryData data = EncodeRecord(r);
  // Written straight into the registry in the record's own encoding, under a name made of the kind
  // and the target. The listing then has to find and decode it as it would one left by an earlier
  // run.
  sim::reg::SetValue(HKEY_CURRENT_USER, "Software\\Ostrova Quenby\\Korvel\\Journal v3", "PrinterDefaults Ghost",
                     data.type, data.bytes);
  const std::string line =
      "defaults of printer Ghost (pending): yours orientation 1, paper 9, the request's orientation 2, paper 8";
  listed = RequestOutput();
  // The export bound for this command is not used by a plain listing, which the empty log below
  // shows.
  std::vector<std::string> bound;
  EXPECT_EQ(0, Run({"journal"}, &listed, &bound));
  EXPECT_EQ(line + "\n", listed.out);
  EXPECT_TRUE(g_calls.empty());  // listing asks the library nothing
  RequestOutput discarded;
  // The fake export leaves the journal alone, so the record is still there after the call and is
  // then dropped and named. Calling the library first gives it a last chance to restore the
  // settings before the record of them is lost.
  EXPECT_EQ(0, Run({"journal", "--discard", "--yes"}, &discarded));
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ("KorvelGetCopies", g_calls[0].name);  // the library puts back what it can first
  EXPECT_EQ("discarded " + line + "\n", discarded.out);
  // The key itself has to go and not only its value, so the journal is left as if it had never
  // been written.
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, "Software\\Ostrova Quenby\\Korvel\\Journal v3"));
  EXPECT_EQ(sim::Leaks(), "");
}

TEST_F(KorvelPrintCalls, AMissingExportIsNamedAndNothingIsCalled) {
  // The setup rows show that exports needed after the dialog are looked for before it: with
  // KorvelGetCopies missing the dialog is never shown, so a user does not make a choice that could
  // not be reported.
  struct Case {
    std::vector<std::string> args;
    const char* missing;
  } cases[] = {
      {{"print", "a"}, "KorvelExecWBPrintW"},
      {{"print", "a", "b"}, "KorvelExecWBPrintW"},
      {{"preview", "a"}, "KorvelExecWBPreviewW"},
      {{"preview", "a", "b"}, "KorvelExecWBPreviewW"},
      {{"setup"}, "KorvelExecWBPageSetupW"},
      {{"setup"}, "KorvelGetCopies"},
      {{"show"}, "KorvelGetPrinterNameW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    g_calls.clear();
    RequestOutput out;
    EXPECT_EQ(-1, Run(c.args, &out, nullptr, c.missing));
    // Only the bare name comes back from the binding; the sentence around it is left to the
    // caller.
    EXPECT_EQ(c.missing, out.err);
    EXPECT_TRUE(g_calls.empty());
  }
}

}  // namespace
