#include "print_command/checks.h"

#include <algorithm>

#include "platform/ascii.h"
#include "print_command/addresses.h"
#include "print_library/base/text_args.h"
#include "print_library/settings/paper_sizes.h"

namespace {

std::string CommandName(Command c) {
  switch (c) {
    case Command::kPrint: return "print";
    case Command::kPreview: return "preview";
    case Command::kSetup: return "setup";
    case Command::kPapers: return "papers";
    default: return "";
  }
}

CheckResult Usage(const std::string& why) { return {2, why}; }

// A path in a message, on one line whatever it holds.
std::string OneLine(const std::string& text) {
  const std::string quoted = Quoted(text);
  return quoted.substr(1, quoted.size() - 2);
}

// "'A', 'B' and 'C'", or "none".
std::string NameList(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + Quoted(names[i]);
  return out;
}

// The table's names of the codes, in their order, each once.
std::vector<std::string> TableNames(const std::vector<int32_t>& codes) {
  std::vector<std::string> names;
  for (int32_t code : codes) {
    const PaperSize* p = FindPaperSize(code);
    if (p && std::find(names.begin(), names.end(), p->name) == names.end()) names.push_back(p->name);
  }
  return names;
}

// Thousandths of an inch as inches for a message: "8.27".
std::string Inches(int64_t thousandths) {
  const int64_t hundredths = (thousandths + 5) / 10;
  std::string fraction = std::to_string(hundredths % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return std::to_string(hundredths / 100) + "." + fraction;
}

// The printer: installed, spelled as the spooler spells it; the print
// exports would cut a name at its first byte outside 7-bit ASCII and print
// on another printer or the default one.
CheckResult CheckPrinter(Request* r, const MachineFacts& m, std::string* used) {
  const std::string name = TrimText(r->printer);
  if (name.empty()) {
    *used = m.default_printer();
    return {};
  }
  if (r->command == Command::kPrint) {
    for (char c : name)
      if (static_cast<unsigned char>(c) >= 0x80)
        return Usage("--printer: " + Quoted(name) +
                     " holds a character outside 7-bit ASCII, where the library's print call cuts a printer name");
  }
  std::vector<std::string> installed;
  std::string why;
  if (!m.printers(&installed, &why)) return {1, "the spooler does not list its printers (" + OneLine(why) + ")"};
  for (const std::string& p : installed) {
    if (EqualsIgnoringAsciiCase(p, name)) {
      r->printer = p;
      *used = p;
      return {};
    }
  }
  return Usage("--printer: no printer " + Quoted(name) + " is installed; installed: " + NameList(installed));
}

}  // namespace

CheckResult CheckRequest(Request* r, const std::vector<std::string>& given, const MachineFacts& m,
                         std::string* printer_used, std::string* paper_used) {
  printer_used->clear();
  paper_used->clear();
  const std::string command = CommandName(r->command);
  CheckResult result = CheckPrinter(r, m, printer_used);
  if (result.exit_code != 0) return result;
  if (r->command == Command::kPapers) return {};

  // The paper: one the driver lists (where it gives a list), by the table's
  // name; without --paper, the printer's own.
  int32_t code = r->paper.empty() ? 0 : PaperCodeFromName(TrimText(r->paper));
  PrinterPapers papers;
  if (!printer_used->empty()) papers = m.papers(*printer_used);
  if (code != 0) {
    *paper_used = PaperNameFromCode(code);
    if (papers.listed && std::find(papers.codes.begin(), papers.codes.end(), code) == papers.codes.end()) {
      const std::vector<std::string> names = TableNames(papers.codes);
      return Usage("--paper: " + Quoted(TrimText(r->paper)) + " is not a paper of " + Quoted(*printer_used) +
                   "; it has " + (names.empty() ? std::string("none of the table's papers") : NameList(names)));
    }
  } else if (papers.default_code != 0 && FindPaperSize(papers.default_code)) {
    code = papers.default_code;
    *paper_used = PaperNameFromCode(code);
  }

  // Margins that leave no room on the page, as it lies.
  const PaperSize* size = code != 0 ? FindPaperSize(code) : nullptr;
  if (!r->margins.empty() && size) {
    const bool landscape = r->orientation == 2;
    const int64_t width = landscape ? size->height : size->width;
    const int64_t height = landscape ? size->width : size->height;
    const int64_t across = (static_cast<int64_t>(r->margin_hundredths[0]) + r->margin_hundredths[1]) * 10;
    const int64_t down = (static_cast<int64_t>(r->margin_hundredths[2]) + r->margin_hundredths[3]) * 10;
    const std::string page = std::string(size->name) + (landscape ? " in landscape" : " in portrait");
    if (across >= width)
      return Usage("--margins: left and right (" + Inches(across) + " inches together) leave no room across " +
                   page + " (" + Inches(width) + " inches wide)");
    if (down >= height)
      return Usage("--margins: top and bottom (" + Inches(down) + " inches together) leave no room down " + page +
                   " (" + Inches(height) + " inches high)");
  }

  // Every local file, before anything prints.
  for (size_t i = 0; i < r->addresses.size(); ++i) {
    const std::string& a = r->addresses[i];
    const std::string& as_given = i < given.size() ? given[i] : a;
    const std::string problem = AddressProblem(as_given);
    if (!problem.empty()) return Usage(command + ": " + problem);
    if (HasScheme(as_given)) continue;
    const FileFacts f = m.file(a);
    if (f.state == FileState::kReadable) continue;
    // "/printer:B" is another program's option, which the platform would
    // take for a path from the root of the current drive.
    if (as_given.size() >= 2 && as_given[0] == '/' && as_given[1] != '/')
      return Usage(command + ": " + Quoted(as_given) + " is no file, and KorvelPrint's options start with --");
    switch (f.state) {
      case FileState::kMissing:
        return Usage(command + ": no file " + Quoted(as_given) + " (" + OneLine(a) + ")");
      case FileState::kFolder:
        return Usage(command + ": " + Quoted(as_given) + " is a folder, not a file (" + OneLine(a) + ")");
      default:
        return Usage(command + ": " + Quoted(as_given) + " cannot be read (" + OneLine(a) + ": " + OneLine(f.why) +
                     ")");
    }
  }
  return {};
}

std::string PrintersText(const std::vector<std::string>& names, const std::string& default_printer) {
  std::string text;
  for (const std::string& n : names)
    text += (EqualsIgnoringAsciiCase(n, default_printer) ? "* " : "  ") + n + "\n";
  return text;
}

std::string PapersText(const std::vector<int32_t>& codes) {
  std::string text;
  for (const std::string& n : TableNames(codes)) text += n + "\n";
  return text;
}
