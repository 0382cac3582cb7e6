#include "print_command/command_line.h"

#include <limits>

#include "platform/ascii.h"
#include "print_command/addresses.h"
#include "print_library/base/text_args.h"
#include "print_library/settings/paper_sizes.h"

// The build passes the suite's version; builds of the logic alone (the fuzzer) do not.
#ifndef KORVEL_PRINT_VERSION
#define KORVEL_PRINT_VERSION "0.0.0.0"
#endif

namespace {

// Longest margin the library holds: its lengths are 32-bit thousandths.
constexpr int64_t kMaxHundredths = std::numeric_limits<int32_t>::max() / 10;

// Which commands take an option.
enum : unsigned {
  // One bit for each command, so that the commands of an option form a single mask that
  // ParseCommandLine tests with one &.
  kOnPrint = 1u << 0,
  kOnPreview = 1u << 1,
  kOnSetup = 1u << 2,
  kOnShow = 1u << 3,
  kOnPrinters = 1u << 4,
  kOnPapers = 1u << 5,
  kOnJournal = 1u << 6,
};
constexpr unsigned kPageOptions = kOnPrint | kOnPreview | kOnSetup;
constexpr unsigned kRequestOptions = kOnPrint | kOnPreview;

// A new value needs a row in kOptions and a case in ApplyOption; without the case, the option
// would fail with an empty message.
enum class Option {
  kPrinter,
  kPaper,
  kLandscape,
  kPortrait,
  kMargins,
  kHeader,
  kFooter,
  kCopies,
  kDialog,
  kUnit,
  kTimeout,
  kQuiet,
  kFrom,
  kDiscard,
  kYes,
};

// takes_value works both ways: an option without a value refuses "=", and one with a value must
// find it after "=" or in the next argument.
struct OptionSpec {
  const char* name;
  Option option;
  bool takes_value;
  unsigned commands;
};

// Names are compared whole and with their letter case, so neither "--land" nor "--Paper" finds a
// row.
const OptionSpec kOptions[] = {
    {"--printer", Option::kPrinter, true, kPageOptions | kOnPapers},
    {"--paper", Option::kPaper, true, kPageOptions},
    {"--landscape", Option::kLandscape, false, kPageOptions},
    {"--portrait", Option::kPortrait, false, kPageOptions},
    {"--margins", Option::kMargins, true, kPageOptions},
    {"--header", Option::kHeader, true, kRequestOptions},
    {"--footer", Option::kFooter, true, kRequestOptions},
    {"--copies", Option::kCopies, true, kOnPrint},
    {"--dialog", Option::kDialog, false, kOnPrint},
    {"--unit", Option::kUnit, true, kOnSetup | kOnShow},
    {"--timeout", Option::kTimeout, true, kOnPrint},
    {"--quiet", Option::kQuiet, false, kRequestOptions},
    {"--from", Option::kFrom, true, kRequestOptions},
    {"--discard", Option::kDiscard, false, kOnJournal},
    {"--yes", Option::kYes, false, kOnJournal},
};

// The bit must be the one that the rows of kOptions use for this command, or its options are
// refused.
struct CommandSpec {
  const char* name;
  Command command;
  unsigned bit;
};

const CommandSpec kCommands[] = {
    {"print", Command::kPrint, kOnPrint},
    {"preview", Command::kPreview, kOnPreview},
    {"setup", Command::kSetup, kOnSetup},
    {"show", Command::kShow, kOnShow},
    {"printers", Command::kPrinters, kOnPrinters},
    {"papers", Command::kPapers, kOnPapers},
    {"journal", Command::kJournal, kOnJournal},
};

// "/?" does not start with a dash, so the parsing loop has to ask this before it sorts out
// addresses, or "/?" would become one.
bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// A whole number of at least 1 that fits the library's 32-bit integers.
bool ParseCopies(const std::string& text, int32_t* copies, std::string* why) {
  // A sign is skipped just when something follows it: "-5" goes on to be reported as below 1,
  // while "-" alone fails the digit test.
  size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  bool digits = i < text.size();
  for (size_t k = i; k < text.size(); ++k) digits = digits && IsAsciiDigit(text[k]);
  if (!digits) {
    *why = "--copies: " + Quoted(text) + " is not a whole number";
    return false;
  }
  int64_t value = 0;
  for (size_t k = i; k < text.size(); ++k) {
    value = value * 10 + (text[k] - '0');
    // Tested after each digit, so value is at most 2147483647 before the next step and the 64-bit
    // product cannot overflow, however long the text is.
    if (value > std::numeric_limits<int32_t>::max()) {
      if (i == 1) break;  // negative: below 1 whatever its size
      *why = "--copies: " + Quoted(text) + " is too large";
      return false;
    }
  }
  // Zero ends here in each of its spellings, "0", "000" and "-0".
  if (i == 1 || value < 1) {
    *why = "--copies: " + Quoted(text) + " is below 1";
    return false;
  }
  *copies = static_cast<int32_t>(value);
  return true;
}

// Whole seconds from 0 to kMaxTimeoutSeconds.
bool ParseTimeout(const std::string& text, int32_t* seconds, std::string* why) {
  // Starts false for an empty text, since the loop would then run no step and leave it true.
  bool digits = !text.empty();
  for (char c : text) digits = digits && IsAsciiDigit(c);
  if (!digits) {
    *why = "--timeout: " + Quoted(text) + " is not a whole number of seconds";
    return false;
  }
  int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // 2147483 passes and 2147484 does not; stopping at the first excess also keeps a long row of
    // digits from overflowing value. Leading zeros do no harm: "0600" is 600.
    if (value > kMaxTimeoutSeconds) {
      *why = "--timeout: " + Quoted(text) + " is too large (at most " + std::to_string(kMaxTimeoutSeconds) +
             " seconds)";
      return false;
    }
  }
  *seconds = static_cast<int32_t>(value);
  return true;
}

// Compares the whole text, so "02" or " 2" is refused although it reads as a number.
bool ParseUnit(const std::string& text, int32_t* unit, std::string* why) {
  if (text == "1" || text == "2" || text == "3") {
    *unit = text[0] - '0';
    return true;
  }
  *why = "--unit: " + Quoted(text) + " is not 1, 2 or 3";
  return false;
}

// Reads all four parts into a local array before it touches the request, so a bad part leaves the
// margins as they were. "0.75,0.75,0.5,1" becomes "75|75|50|100".
bool ParseMargins(const std::string& text, Request* r, std::string* why) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are kept and counted: "1,1,1," has four, and the last then fails as no number,
  // while "1,1,1" is refused for its count of three.
  for (;;) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) {
    *why = "--margins: expected four values L,R,T,B in inches, got " + std::to_string(parts.size());
    return false;
  }
  int32_t h[4];
  for (int i = 0; i < 4; ++i) {
    std::string reason;
    if (!InchesToHundredths(parts[i], &h[i], &reason)) {
      *why = "--margins: " + Quoted(parts[i]) + " " + reason;
      return false;
    }
  }
  // The text and the numbers must change together: CheckRequest takes a margins text that is not
  // empty as the sign that margin_hundredths holds the same values.
  r->margins = MarginsText(h[0], h[1], h[2], h[3]);
  for (int i = 0; i < 4; ++i) r->margin_hundredths[i] = h[i];
  return true;
}

// Checks the trimmed name but stores the text as given, so a later reader has to trim it again, as
// CheckRequest does.
bool ParsePaper(const std::string& text, std::string* paper, std::string* why) {
  // The library trims the name and then looks it up, letter case aside.
  if (PaperCodeFromName(TrimText(text)) == 0) {
    *why = "--paper: " + Quoted(text) + " is not a paper name (KorvelPrint --help lists them)";
    return false;
  }
  *paper = text;
  return true;
}

// The pointer leads into the static table and stays valid after the call.
const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// Each option overwrites its field, so the last one given wins: "--landscape --portrait" ends as
// portrait. On false, *why holds the message for the user.
bool ApplyOption(const OptionSpec& entry, const std::string& value, Request* r, std::string* why) {
  switch (entry.option) {
    case Option::kPrinter: r->printer = value; return true;
    case Option::kPaper: return ParsePaper(value, &r->paper, why);
    case Option::kLandscape: r->orientation = 2; return true;
    case Option::kPortrait: r->orientation = 1; return true;
    case Option::kMargins: return ParseMargins(value, r, why);
    case Option::kHeader: r->header = value; return true;
    case Option::kFooter: r->footer = value; return true;
    case Option::kCopies: return ParseCopies(value, &r->copies, why);
    case Option::kDialog: r->dialog = true; return true;
    case Option::kUnit: return ParseUnit(value, &r->unit, why);
    case Option::kTimeout: return ParseTimeout(value, &r->timeout_seconds, why);
    case Option::kQuiet: r->quiet = true; return true;
    case Option::kFrom:
      // An empty r->from means that no --from was given, so "--from=" has to be refused here or it
      // would pass as if the option were absent.
      if (value.empty()) {
        *why = "--from: an empty file name";
        return false;
      }
      r->from = value;
      return true;
    case Option::kDiscard: r->discard = true; return true;
    case Option::kYes: r->yes = true; return true;
  }
  // Each value of Option returns inside the switch; this return covers the path after it.
  return false;
}

// Starts from a fresh result, so ok stays false and nothing read before the error reaches the
// caller.
ParsedCommandLine Fail(const std::string& why) {
  ParsedCommandLine p;
  p.error = why;
  return p;
}

}  // namespace

// Control characters become "?", which keeps a line break in an argument from splitting the
// message. The cast matters where char is signed: bytes from 0x80 up would be negative there and
// count as below 0x20. Exactly one quote stands at each end, and OneLine in checks.cpp relies on
// that when it cuts them off.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out + "'";
}

// A timeout that was given wins even with --dialog, and a given 0 counts too, which is why -1
// stands for "not given".
int32_t TimeoutSeconds(const Request& r) {
  if (r.command != Command::kPrint) return 0;
  if (r.timeout_seconds >= 0) return r.timeout_seconds;
  return r.dialog ? 0 : kDefaultTimeoutSeconds;
}

// The text comes without the command's name, which the callers put in front. CheckRequest asks
// again because addresses from a --from file do not pass through ParseCommandLine.
std::string AddressProblem(const std::string& a) {
  if (a.empty()) return "an empty address";
  if (a == "-")
    return "'-' is no address: KorvelPrint reads no page from standard input (--from - reads addresses from it)";
  return "";
}

// Appends to the list without clearing it, so addresses that are already there stay in front.
bool AddressesFromText(const std::string& text, std::vector<std::string>* addresses, std::string* why) {
  // Looked for before anything is appended, so a refused text leaves the list unchanged.
  if (text.find('\0') != std::string::npos) {
    *why = "holds zero bytes (a text in UTF-16?); write it as plain text, one address a line";
    return false;
  }
  // compare accepts a text shorter than three bytes and reports it as different, so an empty file
  // needs no test of its own.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // first and last close in on the line from both ends, and the carriage return of a CR LF goes
    // with the blanks. Blanks inside stay: "  my page.htm \r" gives "my page.htm".
    size_t first = start, last = end;
    while (first < last && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
    if (last > first) addresses->push_back(text.substr(first, last - first));
    // Steps over the line feed; after a last line without one, start lies past the end and the
    // loop stops.
    start = end + 1;
  }
  return true;
}

// Works on the decimal digits and not in floating point, so the rounding is exact: "8.275" gives 8
// whole, then 27, and the third digit 5 lifts 827 to 828.
bool InchesToHundredths(const std::string& text, int32_t* hundredths, std::string* why) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string number = negative ? text.substr(1) : text;
  // Splits at the first point; a second one lands in the fraction and fails the digit test, so
  // "1.2.3" is no number.
  const size_t point = number.find('.');
  const std::string whole = number.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
  // One side of the point may be empty, as in "1." or ".5", but not both, which refuses "", "-"
  // and ".".
  bool plain = !whole.empty() || !fraction.empty();
  for (char c : whole) plain = plain && IsAsciiDigit(c);
  for (char c : fraction) plain = plain && IsAsciiDigit(c);
  if (!plain) {
    *why = "is not a number of inches";
    return false;
  }
  // Comes after the digit test, so "-x" is reported as no number; "-0" is refused as negative too.
  if (negative) {
    *why = "is negative";
    return false;
  }
  int64_t value = 0;
  for (char c : whole) {
    value = value * 10 + (c - '0');
    // Leaves the loop before value can overflow. The rest of the number no longer matters, since
    // value is already over the limit and the test below refuses it.
    if (value > kMaxHundredths) break;
  }
  // Digits that are not there count as 0, so "1" gives 100 and ".5" gives 50.
  const auto digit = [&fraction](size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
  value = value * 100 + digit(0) * 10 + digit(1);
  // The third digit alone decides, and later ones are ignored: "0.7549" stays 75.
  if (digit(2) >= 5) ++value;  // half a hundredth or more rounds up
  if (value > kMaxHundredths) {
    *why = "is too large";
    return false;
  }
  *hundredths = static_cast<int32_t>(value);
  return true;
}

std::string MarginsText(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  return std::to_string(left) + "|" + std::to_string(right) + "|" + std::to_string(top) + "|" +
         std::to_string(bottom);
}

// Stops at the first error from the left. A help option ends the reading as well, so it hides
// errors after it but not those before it: "print --bogus --help" fails on --bogus.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Fail("no command given");
  ParsedCommandLine parsed;
  // A reference into the result, so what the loop and ApplyOption write is what the caller gets.
  Request& r = parsed.request;
  const std::string& first = args[0];
  if (IsHelp(first) || first == "--version") {
    // Whatever follows a leading help or version option is not read.
    r.command = IsHelp(first) ? Command::kHelp : Command::kVersion;
    parsed.ok = true;
    return parsed;
  }
  const CommandSpec* command = nullptr;
  for (const CommandSpec& c : kCommands)
    if (first == c.name) command = &c;
  if (!command) {
    // An option in the command's place gets a message of its own, because the command has to come
    // first.
    if (!first.empty() && first[0] == '-') return Fail("unknown option " + Quoted(first) + " before the command");
    return Fail("unknown command " + Quoted(first) + " (print, preview, setup, show, printers, papers or journal)");
  }
  r.command = command->command;

  bool options_end = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" everything is an address; before it, so is all that does
    // not start with a dash ("-" alone included).
    if (!options_end && IsHelp(arg)) {
      // Only the request changes to help; the pointer command still names the command that was
      // typed.
      r.command = Command::kHelp;
      break;
    }
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      r.addresses.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // The first "=" splits, so "--header=a=b" has the value "a=b". Without one, equals is npos and
    // substr takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* entry = FindOption(name);
    if (!entry) return Fail("unknown option " + Quoted(name));
    // "--copies" with preview stops here: its mask holds the print bit alone.
    if (!(entry->commands & command->bit))
      return Fail(std::string(entry->name) + " is not an option of " + command->name);
    std::string value;
    if (!entry->takes_value) {
      if (equals != std::string::npos) return Fail(std::string(entry->name) + " takes no value");
    } else if (equals != std::string::npos) {
      // This form takes any text, even an empty one or one that starts with two dashes, such as
      // "--header=--x--".
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) {
      // Takes the next argument and moves i past it, so that it is not read again as an address.
      // One that starts with "--" is left alone and the value counts as missing, but a single dash
      // passes: "--from -" and "--copies -5" reach their parsers, and "-h" here is a value and no
      // call for help.
      value = args[++i];
    } else {
      return Fail(std::string(entry->name) + " needs a value");
    }
    std::string why;
    if (!ApplyOption(*entry, value, &r, &why)) return Fail(why);
  }
  // Returns ahead of the checks below, so "print --help" needs no address.
  if (r.command == Command::kHelp) {
    parsed.ok = true;
    return parsed;
  }

  const bool takes_addresses = r.command == Command::kPrint || r.command == Command::kPreview;
  if (!takes_addresses && !r.addresses.empty())
    return Fail(std::string(command->name) + " takes no address (" + Quoted(r.addresses[0]) + ")");
  // With --from, the file may hold every address.
  if (takes_addresses && r.addresses.empty() && r.from.empty())
    return Fail(std::string(command->name) + ": no address given");
  // True when just one of the two was given. Other commands cannot get here with either, since the
  // option table allows both on journal alone.
  if (r.command == Command::kJournal && r.discard != r.yes)
    return Fail(r.discard ? "journal --discard drops what the library could not put back, and your settings then "
                            "stay as they are: confirm with --yes"
                          : "--yes goes with --discard");
  // Covers the addresses typed on the command line; the file of --from is not opened here.
  for (const std::string& a : r.addresses) {
    const std::string problem = AddressProblem(a);
    if (!problem.empty()) return Fail(std::string(command->name) + ": " + problem);
  }
  parsed.ok = true;
  return parsed;
}

// Fixed text, not built from kOptions: a new option or a changed default, such as the 600 seconds,
// has to be entered here by hand.
std::string UsageText() {
  return "usage: KorvelPrint print   [options] ADDRESS...\n"
         "       KorvelPrint preview [options] ADDRESS...\n"
         "       KorvelPrint setup   [--printer --paper --landscape|--portrait --margins] [--unit N]\n"
         "       KorvelPrint show    [--unit N]\n"
         "       KorvelPrint printers\n"
         "       KorvelPrint papers  [--printer NAME]\n"
         "       KorvelPrint journal [--discard --yes]\n"
         "       KorvelPrint --help | --version\n"
         "options:\n"
         "  --printer NAME        an installed printer (KorvelPrint printers lists them;\n"
         "                        default: the default printer)\n"
         "  --paper NAME          a paper the printer has, such as A4, Letter, \"Envelope #10\"\n"
         "                        (KorvelPrint papers lists them)\n"
         "  --landscape           landscape; --portrait (the default) portrait\n"
         "  --margins L,R,T,B     left, right, top, bottom margins in inches, e.g. 0.75,0.75,0.5,1\n"
         "                        (default: the browser's own)\n"
         "  --header TEXT         page header, with the browser's codes (&w title, &u address,\n"
         "  --footer TEXT         &p page, &P pages, &d date, &b next part); default: none\n"
         "  --copies N            print: copies, 1 or more (default 1)\n"
         "  --dialog              print: through the print dialog\n"
         "  --timeout SECONDS     print: end an address's request that has taken this long\n"
         "                        (default 600; 0: no limit; with --dialog: none)\n"
         "  --from FILE           print, preview: more addresses, one a line (-: standard input)\n"
         "  --quiet               print, preview: no line per address on standard output\n"
         "  --unit N              setup, show: lengths in 1 screen pixels, 2 hundredths of an inch\n"
         "                        (the default) or 3 tenths of a millimetre\n"
         "  --discard --yes       journal: drop the records that cannot be put back\n"
         "ADDRESS: an internet address or a local file path; each is a request of its own.\n";
}

std::string HelpText() {
  std::string text = "KorvelPrint prints and previews web pages and local HTML files through Korvel.dll,\n"
                     "which must lie beside it.\n\n" +
                     UsageText() +
                     "\nBefore anything prints, a printer that is not installed, a paper it does not have,\n"
                     "margins that leave no room on the paper and a local file that cannot be read are\n"
                     "usage errors. Each address then prints on its own, with its own result: a line\n"
                     "\"printed ADDRESS on PRINTER (paper, orientation, copies)\" on standard output, or\n"
                     "a line on standard error naming the address and why it did not print.\n"
                     "\nsetup shows the page-setup dialog and, after OK, writes what was chosen as show does:\n"
                     "one \"name: value\" line for each of the six queries of Korvel.dll.\n"
                     "printers writes the installed printers, one a line, the default one after \"* \",\n"
                     "the others after two blanks; papers writes the papers of the printer, one a line.\n"
                     "journal writes the records Korvel.dll keeps of settings it has still to put back\n"
                     "(a request's that has not ended, or one it could not put back yet), one a line;\n"
                     "journal --discard --yes lets the library put back what it can, then drops the rest:\n"
                     "those settings then stay as they are.\n"
                     "\nexit codes: 0 the library reported success for every address, 1 it reported a\n"
                     "failure or a request was ended at its timeout (or Korvel.dll could not be used),\n"
                     "2 a usage error (then nothing was asked of the library and nothing printed).\n"
                     "\npaper names (letter case aside):";
  // Starts past the limit, so the first name opens a line of its own.
  size_t column = 80;
  // The last row is recognised by its address in the table and gets no comma.
  for (const PaperSize& p : PaperSizeTable) {
    const std::string name = std::string(p.name) + (&p == &PaperSizeTable[kPaperSizeCount - 1] ? "" : ",");
    // Counts the blank before the name as well: at column 70 a name of 7 characters with its comma
    // ends at 78 and fits, and one of 8 moves to the next line.
    if (column + 1 + name.size() > 78) {
      text += "\n ";
      column = 1;
    }
    text += " " + name;
    column += 1 + name.size();
  }
  return text + "\n";
}

std::string VersionText() { return std::string("KorvelPrint ") + KORVEL_PRINT_VERSION + "\n"; }
