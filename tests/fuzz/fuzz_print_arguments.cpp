// KorvelPrint's arguments (the input split at zero bytes): a call is either
// refused with one line saying why, or gives a request whose values the
// library can take as they are: four margins of whole hundredths, copies of
// 1 or more, a paper of the table, an orientation of 1 or 2, addresses a list
// request keeps whole.
#include <string>
#include <vector>

#include "print_command/addresses.h"
#include "print_command/command_line.h"
#include "print_library/frame/text_args.h"
#include "print_library/paper_sizes.h"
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
  FUZZ_CHECK(requests ? !r.addresses.empty() : r.addresses.empty());
  const std::vector<std::string> ready =
      LibraryAddresses(r.addresses, [](const std::string& path) { return "C:\\dir with blank\\" + path; });
  FUZZ_CHECK(ready.size() == r.addresses.size());
  for (const std::string& a : ready) {
    FUZZ_CHECK(!a.empty());
    if (ready.size() > 1) FUZZ_CHECK(FitsInAddressList(a));
  }
  return 0;
}
