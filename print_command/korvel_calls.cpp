#include "print_command/korvel_calls.h"

#include <vector>

#include "platform/utf.h"
#include "print_command/journal_command.h"

const char kBrowserControlClass[] = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

namespace {

template <typename Fn>
bool Bind(const ExportLookup& lookup, const char* name, Fn* slot, std::string* missing) {
  *slot = reinterpret_cast<Fn>(lookup(name));
  // The callers share one string over a series of lookups, so only the first name not found is
  // kept.
  if (!*slot && missing->empty()) *missing = name;
  return *slot != nullptr;
}

void BindQueries(const ExportLookup& lookup, KorvelExports* e, std::string* missing) {
  Bind(lookup, "KorvelGetMarginsW", &e->get_margins, missing);
  Bind(lookup, "KorvelGetPaperSizeW", &e->get_paper_size, missing);
  Bind(lookup, "KorvelGetPaperNameW", &e->get_paper_name, missing);
  Bind(lookup, "KorvelGetOrientation", &e->get_orientation, missing);
  Bind(lookup, "KorvelGetCopies", &e->get_copies, missing);
  Bind(lookup, "KorvelGetPrinterNameW", &e->get_printer_name, missing);
}

// A text of the system or the library in a line of ours: its line breaks
// and tabs as single blanks, none at either end.
std::string Flattened(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    // Drops a blank at the start or after another blank: " a\r\n\tb " becomes "a b " here, and the
    // loop below takes off the last blank.
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// "; the library said '...'", where it showed a box.
std::string LibrarySaid(const CallNotes& notes) {
  const std::string said = Flattened(notes.library_message);
  return said.empty() ? std::string() : "; the library said " + Quoted(said);
}

// Runs one call through the facts' runner, or directly.
int Watched(const RunFacts& facts, const WatchPolicy& policy, const std::function<int()>& call, CallNotes* notes) {
  return facts.runner ? facts.runner(call, policy, notes) : call();
}

// A result of the library: 1 is success, anything else a failure reported
// under the export's name, with what the library said.
bool Succeeded(const char* export_name, int result, const CallNotes& notes, RequestOutput* output,
               const char* what = "") {
  if (result == 1) return true;
  output->err += std::string("KorvelPrint: ") + export_name + " reported failure (" + std::to_string(result) +
                 ")" + what + LibrarySaid(notes) + "\n";
  return false;
}

// The six queries, one "name: value" line each, in the order of the export
// table. A text query that fails writes no text: its line has an empty
// value. Nobody answers a box of theirs: it is closed at once.
int WriteSettings(const KorvelExports& e, const RunFacts& facts, int32_t unit, size_t printer_room,
                  RequestOutput* output) {
  // The queries are not told the buffer's size: room for any margins, paper
  // size or paper name, and for the longest printer name the call passed on.
  std::vector<WCHAR> buffer(4096 + printer_room, 0);
  WatchPolicy policy;
  policy.boxes_wait = false;
  bool ok = true;
  const auto text = [&](const char* line, const char* export_name, const std::function<int()>& query) {
    CallNotes notes;
    const int result = Watched(facts, policy, query, &notes);
    buffer.back() = 0;
    const bool done = Succeeded(export_name, result, notes, output);
    output->out += std::string(line) + ": " + (done ? Utf8FromUtf16(buffer.data()) : std::string()) + "\n";
    ok = ok && done;
    buffer.assign(buffer.size(), 0);
  };
  const auto number = [&](const char* line, const char* export_name, const std::function<int()>& query) {
    CallNotes notes;
    const int value = Watched(facts, policy, query, &notes);
    output->out += std::string(line) + ": " + std::to_string(value) + "\n";
    // These two give 0 on failure and the value otherwise.
    if (value == 0) ok = Succeeded(export_name, 0, notes, output) && ok;
  };
  text("margins", "KorvelGetMarginsW", [&] { return e.get_margins(unit, buffer.data()); });
  text("paper_size", "KorvelGetPaperSizeW", [&] { return e.get_paper_size(unit, buffer.data()); });
  text("paper_name", "KorvelGetPaperNameW", [&] { return e.get_paper_name(buffer.data()); });
  number("orientation", "KorvelGetOrientation", [&] { return e.get_orientation(); });
  number("copies", "KorvelGetCopies", [&] { return e.get_copies(); });
  text("printer", "KorvelGetPrinterNameW", [&] { return e.get_printer_name(buffer.data()); });
  return ok ? 0 : 1;
}

// "printed C:\\p\\a.html on PDF B (A4, portrait, 2 copies)".
std::string SuccessLine(const Request& r, const std::string& address, const RunFacts& facts) {
  const bool print = r.command == Command::kPrint;
  std::string line = (print ? "printed " : "previewed ") + address;
  // What is picked in the dialog may differ from the request, so the line ends without printer,
  // paper or copies.
  if (print && r.dialog) return line + " through the print dialog\n";
  // Only orientation 2 reads as landscape; every other value reads as portrait.
  line += " on " + (facts.printer.empty() ? std::string("the default printer") : facts.printer) + " (" +
          (facts.paper.empty() ? std::string("the printer's paper") : facts.paper) + ", " +
          (r.orientation == 2 ? "landscape" : "portrait");
  if (print) line += ", " + std::to_string(r.copies) + (r.copies == 1 ? " copy" : " copies");
  return line + ")\n";
}

// "KorvelPrint: ADDRESS: not printed: CAUSE", all on one line.
std::string FailureLine(const Request& r, const std::string& address, int result, uint32_t timeout_ms,
                        const CallNotes& notes, bool browser_missing) {
  const bool print = r.command == Command::kPrint;
  std::string line = "KorvelPrint: " + address + (print ? ": not printed: " : ": not previewed: ");
  if (notes.timed_out) {
    line += "no result after " + std::to_string(timeout_ms / 1000) + " s, so the request was ended";
    if (notes.before_dialog) line += " before its dialog opened";
  } else {
    line += std::string(print ? "KorvelExecWBPrintW" : "KorvelExecWBPreviewW") + " reported failure (" +
            std::to_string(result) + ")";
  }
  if (browser_missing)
    line += std::string("; the browser control is not installed (its class ") + kBrowserControlClass +
            " is not registered)";
  line += LibrarySaid(notes);
  const std::string error_text = Flattened(notes.last_error_text);
  if (!notes.timed_out && notes.last_error != 0)
    line += "; its last error " + std::to_string(notes.last_error) + (error_text.empty() ? "" : ": " + error_text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line + "\n";
}

}  // namespace

std::string BindExports(const Request& r, const ExportLookup& lookup, KorvelExports* e) {
  std::string missing;
  switch (r.command) {
    case Command::kPrint:
      Bind(lookup, "KorvelExecWBPrintW", &e->print, &missing);
      break;
    case Command::kPreview:
      Bind(lookup, "KorvelExecWBPreviewW", &e->preview, &missing);
      break;
    case Command::kSetup:
      Bind(lookup, "KorvelExecWBPageSetupW", &e->page_setup, &missing);
      BindQueries(lookup, e, &missing);
      break;
    case Command::kShow:
      BindQueries(lookup, e, &missing);
      break;
    case Command::kJournal:
      // Any export that reaches the platform puts back what it can first.
      Bind(lookup, "KorvelGetCopies", &e->get_copies, &missing);
      break;
    case Command::kPrinters:
    case Command::kPapers:
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return missing;
}

int RunRequest(const Request& r, const KorvelExports& e, RequestOutput* output, const RunFacts& facts) {
  const WideText margins = Utf16FromUtf8(r.margins);
  const WideText header = Utf16FromUtf8(r.header);
  const WideText footer = Utf16FromUtf8(r.footer);
  const WideText paper = Utf16FromUtf8(r.paper);
  const WideText printer = Utf16FromUtf8(r.printer);
  const int dialog = r.dialog ? 1 : 0;
  // Room in a query's buffer for the printer's name as the call passed it.
  const size_t printer_room = printer.size() + 1;
  switch (r.command) {
    case Command::kPrint:
    case Command::kPreview: {
      const bool print = r.command == Command::kPrint;
      WatchPolicy policy;
      policy.timeout_ms = static_cast<uint32_t>(TimeoutSeconds(r)) * 1000u;
      // A silent print has nobody to answer a box; a print through its
      // dialog and a preview have their user.
      policy.boxes_wait = !print || r.dialog;
      int code = 0;
      for (const std::string& address : r.addresses) {
        const WideText url = Utf16FromUtf8(address);
        const std::function<int()> call = [&]() {
          return print ? e.print(url.c_str(), dialog, margins.c_str(), header.c_str(), footer.c_str(), paper.c_str(),
                                 r.orientation, r.copies, printer.c_str())
                       : e.preview(url.c_str(), margins.c_str(), header.c_str(), footer.c_str(), paper.c_str(),
                                   r.orientation, printer.c_str());
        };
        CallNotes notes;
        const int result = Watched(facts, policy, call, &notes);
        if (result == 1) {
          if (!r.quiet) output->out += SuccessLine(r, address, facts);
        } else {
          const bool browser_missing =
              !notes.timed_out && facts.browser_control_registered && !facts.browser_control_registered();
          output->err += FailureLine(r, address, result, policy.timeout_ms, notes, browser_missing);
          code = 1;
        }
        if (facts.emit) {
          facts.emit(output->out, output->err);
          output->out.clear();
          output->err.clear();
        }
      }
      return code;
    }
    case Command::kSetup: {
      // The user answers the dialog, and whatever the library shows first.
      WatchPolicy policy;
      policy.boxes_wait = true;
      CallNotes notes;
      const int result = Watched(facts, policy, [&] {
        return e.page_setup(margins.c_str(), paper.c_str(), r.orientation, printer.c_str());
      }, &notes);
      if (!Succeeded("KorvelExecWBPageSetupW", result, notes, output,
                     ": the dialog was cancelled or could not be shown"))
        return 1;
      return WriteSettings(e, facts, r.unit, printer_room, output);
    }
    case Command::kShow:
      return WriteSettings(e, facts, r.unit, printer_room, output);
    case Command::kJournal:
      return RunJournal(r, e, output);
    case Command::kPrinters:
    case Command::kPapers:
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return 0;
}
