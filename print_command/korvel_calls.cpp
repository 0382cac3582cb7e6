/*
 * Turns a parsed request into calls through the library's function pointers and their results into
 * output lines and an exit code. BindExports comes first and fills just the pointers the command
 * needs; RunRequest then calls them unchecked, so it needs an empty result from BindExports for
 * the same request. Print and preview go address by address, through the runner when there is one,
 * and a failure does not stop the rest. Setup and show end in the same series of queries, while
 * the journal command is handed on to RunJournal.
 */
#include "print_command/korvel_calls.h"

#include <vector>

#include "print_command/journal_command.h"


namespace {

template <typename Fn>
bool Bind(const ExportLookup& lookup, const char* name, Fn* slot, std::string* missing) {
  *slot = reinterpret_cast<Fn>(lookup(name));
  // The callers share one string over a series of lookups, so only the first name not found is
  // kept.
  if (!*slot && missing->empty()) *missing = name;
  return *slot != nullptr;
}

// Goes on after a missing export; the caller learns of the failure from the string alone.
void BindQueries(const ExportLookup& lookup, KorvelExports* e, std::string* missing) {
  Bind(lookup, "KorvelGetMargins", &e->get_margins, missing);
  Bind(lookup, "KorvelGetPaperSize", &e->get_paper_size, missing);
  Bind(lookup, "KorvelGetPaperName", &e->get_paper_name, missing);
  Bind(lookup, "KorvelGetOrientation", &e->get_orientation, missing);
  Bind(lookup, "KorvelGetCopies", &e->get_copies, missing);
  Bind(lookup, "KorvelGetPrinterName", &e->get_printer_name, missing);
}

// A result of the library: 1 is success, anything else a failure reported
// under the export's name.
bool Succeeded(const char* export_name, int result, RequestOutput* output, const char* what = "") {
  // Only 1 passes: 0, 2 and -1 are all reported as failures.
  if (result == 1) return true;
  output->err += std::string("KorvelPrint: ") + export_name + " reported failure (" + std::to_string(result) +
                 ")" + what + "\n";
  return false;
}

// The six queries, one "name: value" line each, in the order of the export
// table. A text query that fails writes no text: its line has an empty value.
int WriteSettings(const KorvelExports& e, int32_t unit, size_t printer_room, RequestOutput* output) {
  // The queries are not told the buffer's size: room for any margins, paper
  // size or paper name, and for the longest printer name the call passed on.
  std::vector<char> buffer(4096 + printer_room, '\0');
  // Stays false once a query has failed, yet the later queries still run and write their lines.
  bool ok = true;
  // The query is an argument of this call, so it has already filled the buffer when the body
  // starts.
  const auto text = [&](const char* line, const char* export_name, int result) {
    // Ends the text inside the buffer even if a query filled it to the last byte.
    buffer.back() = '\0';
    const bool done = Succeeded(export_name, result, output);
    output->out += std::string(line) + ": " + (done ? buffer.data() : "") + "\n";
    ok = ok && done;
    // Cleared so that the next query cannot show what is left of this one's text.
    buffer.assign(buffer.size(), '\0');
  };
  // The line is written even for a failure, as "copies: 0". Succeeded stands before "&& ok" so
  // that the failure is reported even when an earlier query has failed.
  const auto number = [&](const char* line, const char* export_name, int value) {
    output->out += std::string(line) + ": " + std::to_string(value) + "\n";
    // These two give 0 on failure and the value otherwise.
    if (value == 0) ok = Succeeded(export_name, 0, output) && ok;
  };
  text("margins", "KorvelGetMargins", e.get_margins(unit, buffer.data()));
  text("paper_size", "KorvelGetPaperSize", e.get_paper_size(unit, buffer.data()));
  text("paper_name", "KorvelGetPaperName", e.get_paper_name(buffer.data()));
  number("orientation", "KorvelGetOrientation", e.get_orientation());
  number("copies", "KorvelGetCopies", e.get_copies());
  text("printer", "KorvelGetPrinterName", e.get_printer_name(buffer.data()));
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

// "KorvelPrint: ADDRESS: not printed: CAUSE", all on one line.
std::string FailureLine(const Request& r, const std::string& address, int result, int32_t timeout,
                        const CallNotes& notes) {
  const bool print = r.command == Command::kPrint;
  std::string line = "KorvelPrint: " + address + (print ? ": not printed: " : ": not previewed: ");
  // After a timeout the call's own result is left out, since it was ended from outside.
  if (notes.timed_out) {
    line += "no result after " + std::to_string(timeout) + " s, so the request was ended";
    if (notes.before_dialog) line += " before its dialog opened";
  } else {
    line += std::string(print ? "KorvelExecWBPrint" : "KorvelExecWBPreview") + " reported failure (" +
            std::to_string(result) + ")";
  }
  const std::string said = Flattened(notes.library_message);
  if (!said.empty()) line += "; the library said " + Quoted(said);
  const std::string error_text = Flattened(notes.last_error_text);
  // The last error is left out after a timeout too; without a system text only its number is
  // given.
  if (!notes.timed_out && notes.last_error != 0)
    line += "; its last error " + std::to_string(notes.last_error) + (error_text.empty() ? "" : ": " + error_text);
  // The address has not been flattened, so breaks are replaced over the whole line before its own
  // line end is added.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line + "\n";
}

}  // namespace

std::string BindExports(const Request& r, const ExportLookup& lookup, KorvelExports* e) {
  std::string missing;
  switch (r.command) {
    case Command::kPrint:
      Bind(lookup, "KorvelExecWBPrint", &e->print, &missing);
      break;
    case Command::kPreview:
      Bind(lookup, "KorvelExecWBPreview", &e->preview, &missing);
      break;
    case Command::kSetup:
      Bind(lookup, "KorvelExecWBPageSetup", &e->page_setup, &missing);
      BindQueries(lookup, e, &missing);
      break;
    case Command::kShow:
      BindQueries(lookup, e, &missing);
      break;
    case Command::kJournal:
      // Any export that reaches the platform puts back what it can first.
      Bind(lookup, "KorvelGetCopies", &e->get_copies, &missing);
      break;
    // These need no export, so the result is "".
    case Command::kPrinters:
    case Command::kPapers:
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return missing;
}

int RunRequest(const Request& r, const KorvelExports& e, RequestOutput* output, const RunFacts& facts) {
  // These pointers stay valid through all calls below because the request is not changed
  // meanwhile.
  const char* margins = r.margins.c_str();
  const char* header = r.header.c_str();
  const char* footer = r.footer.c_str();
  const char* paper = r.paper.c_str();
  const char* printer = r.printer.c_str();
  const int dialog = r.dialog ? 1 : 0;
  switch (r.command) {
    case Command::kPrint:
    case Command::kPreview: {
      const bool print = r.command == Command::kPrint;
      const int32_t timeout = TimeoutSeconds(r);
      int code = 0;
      for (const std::string& address : r.addresses) {
        // Holds references to the locals of this round, so a runner must be finished with it when
        // it returns.
        const std::function<int()> call = [&]() {
          return print ? e.print(address.c_str(), dialog, margins, header, footer, paper, r.orientation, r.copies,
                                 printer)
                       : e.preview(address.c_str(), margins, header, footer, paper, r.orientation, printer);
        };
        // Fresh for each address, so one call's message or error never shows up in the next one's
        // line. Without a runner it stays at its defaults.
        CallNotes notes;
        const int result = facts.runner ? facts.runner(call, timeout, &notes) : call();
        // The result alone decides: a call that returns 1 counts as a success even if the notes
        // say it timed out.
        if (result == 1) {
          if (!r.quiet) output->out += SuccessLine(r, address, facts);
        } else {
          output->err += FailureLine(r, address, result, timeout, notes);
          // Kept for the whole list: with three addresses of which the second fails, the third is
          // still tried and the exit code is 1.
          code = 1;
        }
        // Emptied once handed over, or the next address would send the same lines again.
        if (facts.emit) {
          facts.emit(output->out, output->err);
          output->out.clear();
          output->err.clear();
        }
      }
      return code;
    }
    case Command::kSetup:
      if (!Succeeded("KorvelExecWBPageSetup", e.page_setup(margins, paper, r.orientation, printer), output,
                     ": the dialog was cancelled or could not be shown"))
        return 1;
      // Room for the request's printer name and its terminating null: a name of 5 characters adds
      // 6 bytes to the 4096.
      return WriteSettings(e, r.unit, r.printer.size() + 1, output);
    case Command::kShow:
      return WriteSettings(e, r.unit, r.printer.size() + 1, output);
    case Command::kJournal:
      return RunJournal(r, e, output);
    // The main program answers these before it loads the library; here they do nothing and give 0.
    case Command::kPrinters:
    case Command::kPapers:
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return 0;
}
