// KorvelPrint's arguments (the input split at zero bytes): a call is either
// refused with one line saying why, or gives a request whose values the
// library can take as they are: four margins of whole hundredths, copies of
// 1 or more, a paper of the table, an orientation of 1 or 2, a timeout in
// bounds, addresses that name something. The checks against a machine then
// refuse with one line or let the request through with an installed printer;
// the same input read as a --from list gives addresses without line breaks
// on the lines they stand on; the arguments quoted as a script's shell
// quotes them split back into themselves; and the watch, fed rounds made of
// the input, closes only what it sees and asks for one quit at most.
#include <string>
#include <vector>

#include "print_command/addresses.h"
#include "print_command/checks.h"
#include "print_command/command_line.h"
#include "print_command/from_list.h"
#include "print_command/watch_rules.h"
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
  const DecodedList list = DecodeList(raw, [](const std::string& ansi) { return "ansi:" + ansi; });
  if (list.ok) {
    FUZZ_CHECK(list.text.find('\0') == std::string::npos);
    int last_line = 0;
    for (const ListEntry& e : ListEntries(list.text)) {
      FUZZ_CHECK(!e.address.empty());
      FUZZ_CHECK(e.address.find('\n') == std::string::npos);
      FUZZ_CHECK(list.text.find(e.address) != std::string::npos);
      FUZZ_CHECK(e.line > last_line);
      last_line = e.line;
    }
    if (list.encoding == ListEncoding::kUtf8) FUZZ_CHECK(list.text == raw && IsUtf8(raw));
  } else {
    FUZZ_CHECK(!list.why.empty());
  }
  const bool marked = raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0 ||
                      raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (!marked) FUZZ_CHECK(list.ok == (raw.find('\0') == std::string::npos));

  // The arguments quoted as the runtime reads them back.
  std::string line = "K";
  for (const std::string& a : args) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      quoted += c;
    }
    line += " " + quoted.append(backslashes * 2, '\\') + "\"";
  }
  std::vector<std::string> words = SplitCommandLine(line);
  FUZZ_CHECK(!words.empty() && words[0] == "K");
  words.erase(words.begin());
  FUZZ_CHECK(words == args);
  SplitCommandLine(raw);

  // The watch's rounds: each byte a round's sight.
  WatchPolicy policy;
  policy.timeout_ms = size > 0 ? data[0] * 20u : 0;
  policy.boxes_wait = size > 1 && (data[1] & 1);
  CallWatch watch(policy);
  int quits = 0;
  for (size_t i = 0; i < size && i < 64; ++i) {
    WatchSight sight;
    sight.elapsed_ms = static_cast<uint32_t>(i + 1) * kWatchPeriodMs;
    for (unsigned w = 1; w <= (data[i] & 3); ++w) sight.dialogs.push_back(w);
    if ((data[i] & 4) && !sight.dialogs.empty()) sight.library_box = sight.dialogs.back();
    if (data[i] & 8) sight.library_box_text = "text";
    const WatchActions a = watch.Look(sight);
    for (WatchedWindow w : a.close) {
      bool seen = false;
      for (WatchedWindow d : sight.dialogs) seen = seen || d == w;
      FUZZ_CHECK(seen);
      // Before the timeout only a box nobody answers is closed.
      if (policy.timeout_ms == 0 || sight.elapsed_ms < policy.timeout_ms)
        FUZZ_CHECK(w == sight.library_box && !policy.boxes_wait && !sight.library_box_text.empty());
    }
    if (a.post_quit) {
      FUZZ_CHECK(sight.dialogs.empty() && policy.timeout_ms != 0 && sight.elapsed_ms >= policy.timeout_ms);
      watch.QuitPosted(true);
      ++quits;
    }
  }
  FUZZ_CHECK(quits <= 1);
  FUZZ_CHECK(watch.TakeBackQuit() == (quits == 1));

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
  std::vector<GivenAddress> given;
  for (size_t i = 0; i < r.addresses.size(); ++i)
    given.push_back({r.addresses[i], i % 2 ? "--from C:\\l.txt line 1" : "", i % 2 ? "C:\\lists\\" : ""});
  const std::vector<std::string> ready =
      LibraryAddresses(given, [](const std::string& path) { return "C:\\dir with blank\\" + path; });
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
  const CheckResult result = CheckRequest(&checked, given, m, &printer, &paper);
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
