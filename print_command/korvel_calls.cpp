#include "print_command/korvel_calls.h"

#include <vector>

#include "print_command/addresses.h"

namespace {

template <typename Fn>
bool Bind(const ExportLookup& lookup, const char* name, Fn* slot, std::string* missing) {
  *slot = reinterpret_cast<Fn>(lookup(name));
  if (!*slot && missing->empty()) *missing = name;
  return *slot != nullptr;
}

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
  bool ok = true;
  const auto text = [&](const char* line, const char* export_name, int result) {
    buffer.back() = '\0';
    const bool done = Succeeded(export_name, result, output);
    output->out += std::string(line) + ": " + (done ? buffer.data() : "") + "\n";
    ok = ok && done;
    buffer.assign(buffer.size(), '\0');
  };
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

}  // namespace

std::string BindExports(const Request& r, const ExportLookup& lookup, KorvelExports* e) {
  std::string missing;
  const bool list = r.addresses.size() > 1;
  switch (r.command) {
    case Command::kPrint:
      if (list) Bind(lookup, "KorvelExecWBPrintList", &e->print_list, &missing);
      else Bind(lookup, "KorvelExecWBPrint", &e->print, &missing);
      break;
    case Command::kPreview:
      if (list) Bind(lookup, "KorvelExecWBPreviewList", &e->preview_list, &missing);
      else Bind(lookup, "KorvelExecWBPreview", &e->preview, &missing);
      break;
    case Command::kSetup:
      Bind(lookup, "KorvelExecWBPageSetup", &e->page_setup, &missing);
      BindQueries(lookup, e, &missing);
      break;
    case Command::kShow:
      BindQueries(lookup, e, &missing);
      break;
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return missing;
}

int RunRequest(const Request& r, const KorvelExports& e, RequestOutput* output) {
  const char* margins = r.margins.c_str();
  const char* header = r.header.c_str();
  const char* footer = r.footer.c_str();
  const char* paper = r.paper.c_str();
  const char* printer = r.printer.c_str();
  const int dialog = r.dialog ? 1 : 0;
  const bool several = r.addresses.size() > 1;
  const std::string address = several ? AddressListText(r.addresses) : r.addresses.empty() ? "" : r.addresses[0];
  switch (r.command) {
    case Command::kPrint: {
      const int result =
          several ? e.print_list(address.c_str(), dialog, margins, header, footer, paper, r.orientation, r.copies,
                                 printer)
                  : e.print(address.c_str(), dialog, margins, header, footer, paper, r.orientation, r.copies, printer);
      return Succeeded(several ? "KorvelExecWBPrintList" : "KorvelExecWBPrint", result, output) ? 0 : 1;
    }
    case Command::kPreview: {
      const int result = several
                             ? e.preview_list(address.c_str(), margins, header, footer, paper, r.orientation, printer)
                             : e.preview(address.c_str(), margins, header, footer, paper, r.orientation, printer);
      return Succeeded(several ? "KorvelExecWBPreviewList" : "KorvelExecWBPreview", result, output) ? 0 : 1;
    }
    case Command::kSetup:
      if (!Succeeded("KorvelExecWBPageSetup", e.page_setup(margins, paper, r.orientation, printer), output,
                     ": the dialog was cancelled or could not be shown"))
        return 1;
      return WriteSettings(e, r.unit, r.printer.size() + 1, output);
    case Command::kShow:
      return WriteSettings(e, r.unit, r.printer.size() + 1, output);
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return 0;
}
