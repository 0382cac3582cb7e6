// KorvelPrint's command line: what a call asks for, read from its arguments,
// and the texts it shows about itself. Plain functions of values; nothing
// here reaches the library or the platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Command { kPrint, kPreview, kSetup, kShow, kPrinters, kPapers, kJournal, kHelp, kVersion };

// One call of the program, in the form the library's exports take it.
struct Request {
  Command command = Command::kHelp;
  // As given; made absolute (LibraryAddresses) before they reach the library.
  std::vector<std::string> addresses;
  std::string from;  // --from: a file of addresses, one a line ("-": standard input); empty: none
  std::string printer;
  std::string paper;
  std::string margins;  // "left|right|top|bottom" in hundredths of an inch, or empty
  int32_t margin_hundredths[4] = {0, 0, 0, 0};  // the same four numbers, when margins is not empty
  std::string header;
  std::string footer;
  int32_t orientation = 1;  // 2 landscape, 1 portrait
  int32_t copies = 1;
  bool dialog = false;  // print through the print dialog
  int32_t unit = 2;     // of the margins and the paper size that setup and show write
  // print: seconds one address's request may take before it is ended; 0 no
  // limit; -1 not given (TimeoutSeconds gives the default).
  int32_t timeout_seconds = -1;
  bool quiet = false;  // no success line per address
  // journal: drop the records that cannot be put back, confirmed with --yes.
  bool discard = false;
  bool yes = false;
};

// What a print waits for one address by default: long enough for any job of
// a scheduled task, short of for ever.
constexpr int32_t kDefaultTimeoutSeconds = 600;
// The longest --timeout: its milliseconds fit a 32-bit signed count.
constexpr int32_t kMaxTimeoutSeconds = 2147483;

// The seconds a request of this call may take for one address, 0 for no
// limit: --timeout where given, else the default for a silent print; a
// preview, a setup and a print through its dialog wait for the user.
int32_t TimeoutSeconds(const Request& request);

// A problem of an address that no file system can mend ("" when none): an
// empty one, or "-", which names no page.
std::string AddressProblem(const std::string& address);

// The words of a command line as the C runtime splits it into argv, the
// program's name first: words apart at blanks and tabs; a double quote
// starts or ends a stretch in which blanks belong to the word; 2n
// backslashes before a double quote are n backslashes and the quote counts
// as above, 2n + 1 are n backslashes and a literal quote; other backslashes
// are themselves; inside a stretch, two double quotes are a literal one.
// The program's name ends at its closing quote, or at the first blank or
// tab when it has none, whatever backslashes it holds.
// The rules concern ASCII characters alone, so a UTF-8 line splits as its
// UTF-16 form would.
std::vector<std::string> SplitCommandLine(const std::string& line);

struct ParsedCommandLine {
  bool ok = false;
  Request request;
  std::string error;  // one line saying what is wrong, when not ok
};

// The arguments after the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Inches as the page-setup dialog shows them ("0.75", "1", ".5") in whole
// hundredths, rounded to the nearest (half a hundredth up). False, with the
// reason in *why, for a text that is not a plain decimal number, a negative
// one, or one too large for the library's 32-bit thousandths.
bool InchesToHundredths(const std::string& text, int32_t* hundredths, std::string* why);

// The library's margins text from four lengths in hundredths of an inch.
// All four parts are always written: the library gives the last part it finds
// to the bottom margin.
std::string MarginsText(int32_t left, int32_t right, int32_t top, int32_t bottom);

// A value as it appears in a message: in single quotes, on one line whatever it holds.
std::string Quoted(const std::string& text);

// The synopsis and options, shown with a usage error and by --help.
std::string UsageText();
// --help: the usage, the exit codes and the paper names.
std::string HelpText();
// --version.
std::string VersionText();
