// KorvelPrint's arguments (the input split at zero bytes): a call is either
// refused with one line saying why, or gives a request whose values the
// library can take as they are: four margins of whole hundredths, copies of
// 1 or more, a paper of the table, an orientation of 1 or 2, a timeout in
// bounds, addresses that name something. The checks against a machine then
// refuse with one line or let the request through with an installed printer;
// the same input read as a --from file gives addresses without line breaks.
#include <string>
#include <vector>

#include "print_command/addresses.h"
#include "print_command/checks.h"
#include "print_command/command_line.h"
#include "print_library/base/text_args.h"
#include "print_library/settings/paper_sizes.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const std::string raw = in.Rest();
  std::vector<std::string> args;
  for (size_t start = 0;;) {
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::string> listed;
  std::string why;
  if (AddressesFromText(raw, &listed, &why)) {
    for (const std::string& a : listed) {
      FUZZ_CHECK(!a.empty());
      FUZZ_CHECK(a.find('\n') == std::string::npos);
      FUZZ_CHECK(raw.find(a) != std::string::npos);
    }
  } else {
    FUZZ_CHECK(raw.find('\0') != std::string::npos);
  }

  const ParsedCommandLine p = ParseCommandLine(args);
  if (!p.ok) {
    FUZZ_CHECK(!p.error.empty());
    FUZZ_CHECK(p.error.find_first_of("\n\r") == std::string::npos);
    return 0;
  }
  const Request& r = p.request;
  if (r.command == Command::kHelp || r.command == Command::kVersion) return 0;
  FUZZ_CHECK(r.copies >= 1);
  FUZZ_CHECK(r.orientation == 1 || r.orientation == 2);
  FUZZ_CHECK(r.unit >= 1 && r.unit <= 3);
  FUZZ_CHECK(r.paper.empty() || PaperCodeFromName(TrimText(r.paper)) != 0);
  if (!r.margins.empty()) {
    int bars = 0;
    for (char c : r.margins) {
      FUZZ_CHECK(c == '|' || (c >= '0' && c <= '9'));
      bars += c == '|';
    }
    FUZZ_CHECK(bars == 3);
    FUZZ_CHECK(r.margins.front() != '|' && r.margins.back() != '|' && r.margins.find("||") == std::string::npos);
  }
  const bool requests = r.command == Command::kPrint || r.command == Command::kPreview;
  FUZZ_CHECK(requests ? !r.addresses.empty() || !r.from.empty() : r.addresses.empty() && r.from.empty());
  FUZZ_CHECK(r.timeout_seconds >= -1 && r.timeout_seconds <= kMaxTimeoutSeconds);
  FUZZ_CHECK(TimeoutSeconds(r) >= 0);
  for (const std::string& a : r.addresses) FUZZ_CHECK(AddressProblem(a).empty());
  const std::vector<std::string> ready =
      LibraryAddresses(r.addresses, [](const std::string& path) { return "C:\\dir with blank\\" + path; });
  FUZZ_CHECK(ready.size() == r.addresses.size());
  for (const std::string& a : ready) FUZZ_CHECK(!a.empty());

  // A machine whose printers, papers and files come from the input's first bytes.
  const std::vector<std::string> installed = {"PDF A", "pdf b", "Office \xC9"};
  MachineFacts m;
  m.printers = [&](std::vector<std::string>* names, std::string*) {
    *names = installed;
    return true;
  };
  m.default_printer = [&] { return size > 0 && (data[0] & 1) ? installed[0] : std::string(); };
  m.papers = [&](const std::string&) {
    PrinterPapers p;
    p.listed = size > 1 && (data[1] & 1);
    p.codes = {1, 9, 11, 300};
    p.default_code = size > 2 ? data[2] : 0;
    return p;
  };
  m.file = [&](const std::string& path) {
    FileFacts f;
    f.state = static_cast<FileState>(path.size() % 4);
    f.why = "why";
    return f;
  };
  Request checked = r;
  checked.addresses = ready;
  std::string printer, paper;
  const CheckResult result = CheckRequest(&checked, r.addresses, m, &printer, &paper);
  if (result.exit_code != 0) {
    FUZZ_CHECK(result.exit_code == 2);
    FUZZ_CHECK(!result.error.empty());
    FUZZ_CHECK(result.error.find_first_of("\n\r") == std::string::npos);
  } else if (!TrimText(r.printer).empty()) {
    bool found = false;
    for (const std::string& n : installed) found = found || n == checked.printer;
    FUZZ_CHECK(found);
    FUZZ_CHECK(printer == checked.printer);
  }
  return 0;
}
