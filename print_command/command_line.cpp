#include "print_command/command_line.h"

#include <limits>

#include "print_command/addresses.h"
#include "print_library/frame/text_args.h"
#include "print_library/paper_sizes.h"

// The build passes the suite's version; builds of the logic alone (the fuzzer) do not.
#ifndef KORVEL_PRINT_VERSION
#define KORVEL_PRINT_VERSION "0.0.0.0"
#endif

namespace {

// Longest margin the library holds: its lengths are 32-bit thousandths.
constexpr int64_t kMaxHundredths = std::numeric_limits<int32_t>::max() / 10;

// Which commands take an option.
enum : unsigned {
  kOnPrint = 1u << 0,
  kOnPreview = 1u << 1,
  kOnSetup = 1u << 2,
  kOnShow = 1u << 3,
};
constexpr unsigned kPageOptions = kOnPrint | kOnPreview | kOnSetup;
constexpr unsigned kRequestOptions = kOnPrint | kOnPreview;

enum class Option { kPrinter, kPaper, kLandscape, kPortrait, kMargins, kHeader, kFooter, kCopies, kDialog, kUnit };

struct OptionSpec {
  const char* name;
  Option option;
  bool takes_value;
  unsigned commands;
};

const OptionSpec kOptions[] = {
    {"--printer", Option::kPrinter, true, kPageOptions},
    {"--paper", Option::kPaper, true, kPageOptions},
    {"--landscape", Option::kLandscape, false, kPageOptions},
    {"--portrait", Option::kPortrait, false, kPageOptions},
    {"--margins", Option::kMargins, true, kPageOptions},
    {"--header", Option::kHeader, true, kRequestOptions},
    {"--footer", Option::kFooter, true, kRequestOptions},
    {"--copies", Option::kCopies, true, kOnPrint},
    {"--dialog", Option::kDialog, false, kOnPrint},
    {"--unit", Option::kUnit, true, kOnSetup | kOnShow},
};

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
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// A value as it appears in a message: quoted, on one line whatever it holds.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out + "'";
}

// A whole number of at least 1 that fits the library's 32-bit integers.
bool ParseCopies(const std::string& text, int32_t* copies, std::string* why) {
  size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  bool digits = i < text.size();
  for (size_t k = i; k < text.size(); ++k) digits = digits && IsDigit(text[k]);
  if (!digits) {
    *why = "--copies: " + Quoted(text) + " is not a whole number";
    return false;
  }
  int64_t value = 0;
  for (size_t k = i; k < text.size(); ++k) {
    value = value * 10 + (text[k] - '0');
    if (value > std::numeric_limits<int32_t>::max()) {
      if (i == 1) break;  // negative: below 1 whatever its size
      *why = "--copies: " + Quoted(text) + " is too large";
      return false;
    }
  }
  if (i == 1 || value < 1) {
    *why = "--copies: " + Quoted(text) + " is below 1";
    return false;
  }
  *copies = static_cast<int32_t>(value);
  return true;
}

bool ParseUnit(const std::string& text, int32_t* unit, std::string* why) {
  if (text == "1" || text == "2" || text == "3") {
    *unit = text[0] - '0';
    return true;
  }
  *why = "--unit: " + Quoted(text) + " is not 1, 2 or 3";
  return false;
}

bool ParseMargins(const std::string& text, std::string* margins, std::string* why) {
  std::vector<std::string> parts;
  size_t start = 0;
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
  *margins = MarginsText(h[0], h[1], h[2], h[3]);
  return true;
}

bool ParsePaper(const std::string& text, std::string* paper, std::string* why) {
  // The library trims the name and then looks it up, letter case aside.
  if (PaperCodeFromName(TrimText(text)) == 0) {
    *why = "--paper: " + Quoted(text) + " is not a paper name (KorvelPrint --help lists them)";
    return false;
  }
  *paper = text;
  return true;
}

const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

bool ApplyOption(const OptionSpec& entry, const std::string& value, Request* r, std::string* why) {
  switch (entry.option) {
    case Option::kPrinter: r->printer = value; return true;
    case Option::kPaper: return ParsePaper(value, &r->paper, why);
    case Option::kLandscape: r->orientation = 2; return true;
    case Option::kPortrait: r->orientation = 1; return true;
    case Option::kMargins: return ParseMargins(value, &r->margins, why);
    case Option::kHeader: r->header = value; return true;
    case Option::kFooter: r->footer = value; return true;
    case Option::kCopies: return ParseCopies(value, &r->copies, why);
    case Option::kDialog: r->dialog = true; return true;
    case Option::kUnit: return ParseUnit(value, &r->unit, why);
  }
  return false;
}

ParsedCommandLine Fail(const std::string& why) {
  ParsedCommandLine p;
  p.error = why;
  return p;
}

}  // namespace

bool InchesToHundredths(const std::string& text, int32_t* hundredths, std::string* why) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string number = negative ? text.substr(1) : text;
  const size_t point = number.find('.');
  const std::string whole = number.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
  bool plain = !whole.empty() || !fraction.empty();
  for (char c : whole) plain = plain && IsDigit(c);
  for (char c : fraction) plain = plain && IsDigit(c);
  if (!plain) {
    *why = "is not a number of inches";
    return false;
  }
  if (negative) {
    *why = "is negative";
    return false;
  }
  int64_t value = 0;
  for (char c : whole) {
    value = value * 10 + (c - '0');
    if (value > kMaxHundredths) break;
  }
  const auto digit = [&fraction](size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
  value = value * 100 + digit(0) * 10 + digit(1);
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

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Fail("no command given");
  ParsedCommandLine parsed;
  Request& r = parsed.request;
  const std::string& first = args[0];
  if (IsHelp(first) || first == "--version") {
    r.command = IsHelp(first) ? Command::kHelp : Command::kVersion;
    parsed.ok = true;
    return parsed;
  }
  const CommandSpec* command = nullptr;
  for (const CommandSpec& c : kCommands)
    if (first == c.name) command = &c;
  if (!command) {
    if (!first.empty() && first[0] == '-') return Fail("unknown option " + Quoted(first) + " before the command");
    return Fail("unknown command " + Quoted(first) + " (print, preview, setup or show)");
  }
  r.command = command->command;

  bool options_end = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" everything is an address; before it, so is all that does
    // not start with a dash ("-" alone included).
    if (!options_end && IsHelp(arg)) {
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
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* entry = FindOption(name);
    if (!entry) return Fail("unknown option " + Quoted(name));
    if (!(entry->commands & command->bit))
      return Fail(std::string(entry->name) + " is not an option of " + command->name);
    std::string value;
    if (!entry->takes_value) {
      if (equals != std::string::npos) return Fail(std::string(entry->name) + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) {
      value = args[++i];
    } else {
      return Fail(std::string(entry->name) + " needs a value");
    }
    std::string why;
    if (!ApplyOption(*entry, value, &r, &why)) return Fail(why);
  }
  if (r.command == Command::kHelp) {
    parsed.ok = true;
    return parsed;
  }

  const bool takes_addresses = r.command == Command::kPrint || r.command == Command::kPreview;
  if (!takes_addresses && !r.addresses.empty())
    return Fail(std::string(command->name) + " takes no address (" + Quoted(r.addresses[0]) + ")");
  if (takes_addresses && r.addresses.empty()) return Fail(std::string(command->name) + ": no address given");
  for (const std::string& a : r.addresses) {
    if (a.empty()) return Fail(std::string(command->name) + ": an empty address");
    // A list request splits its text at blanks and semicolons; local paths
    // are rewritten so they survive that, internet addresses are not.
    if (r.addresses.size() > 1 && HasScheme(a) && !FitsInAddressList(a))
      return Fail(Quoted(a) + " holds a blank or a semicolon, which a list of addresses cannot carry;"
                              " give it in a call of its own");
  }
  parsed.ok = true;
  return parsed;
}

std::string UsageText() {
  return "usage: KorvelPrint print   [options] ADDRESS...\n"
         "       KorvelPrint preview [options] ADDRESS...\n"
         "       KorvelPrint setup   [--printer --paper --landscape|--portrait --margins] [--unit N]\n"
         "       KorvelPrint show    [--unit N]\n"
         "       KorvelPrint --help | --version\n"
         "options:\n"
         "  --printer NAME        the printer (default: the default printer)\n"
         "  --paper NAME          a paper name such as A4, Letter, \"Envelope #10\"\n"
         "  --landscape           landscape; --portrait (the default) portrait\n"
         "  --margins L,R,T,B     left, right, top, bottom margins in inches, e.g. 0.75,0.75,0.5,1\n"
         "                        (default: the browser's own)\n"
         "  --header TEXT         page header, with the browser's codes (&w title, &u address,\n"
         "  --footer TEXT         &p page, &P pages, &d date, &b next part); default: none\n"
         "  --copies N            print: copies, 1 or more (default 1)\n"
         "  --dialog              print: through the print dialog\n"
         "  --unit N              setup, show: lengths in 1 screen pixels, 2 hundredths of an inch\n"
         "                        (the default) or 3 tenths of a millimetre\n"
         "ADDRESS: an internet address or a local file path; several are one list request.\n";
}

std::string HelpText() {
  std::string text = "KorvelPrint prints and previews web pages and local HTML files through Korvel.dll,\n"
                     "which must lie beside it.\n\n" +
                     UsageText() +
                     "\nsetup shows the page-setup dialog and, after OK, writes what was chosen as show does:\n"
                     "one \"name: value\" line for each of the six queries of Korvel.dll.\n"
                     "\nexit codes: 0 the library reported success, 1 it reported failure (or Korvel.dll\n"
                     "could not be used), 2 a usage error (then nothing was asked of the library).\n"
                     "\npaper names (letter case aside):";
  size_t column = 80;
  for (const PaperSize& p : PaperSizeTable) {
    const std::string name = std::string(p.name) + (&p == &PaperSizeTable[kPaperSizeCount - 1] ? "" : ",");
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
