// The address lists of the list exports, the print exports' printer name and
// the trimming of every text argument.
#include <string>

#include "print_library/base/text_args.h"
#include "print_library/exports/print_exports.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const std::string raw = in.Rest();
  const std::string text = raw.substr(0, raw.find('\0'));

  size_t total = 0;
  for (const std::string& page : SplitAddressList(text)) {
    FUZZ_CHECK(!page.empty());
    FUZZ_CHECK(page.find_first_of(" ;") == std::string::npos);
    FUZZ_CHECK(text.find(page) != std::string::npos);
    total += page.size();
  }
  FUZZ_CHECK(total <= text.size());

  const std::string printer = PrintPrinterName(text.c_str());
  // Taken whole, as the previews take it: what the buffer holds, trimmed,
  // as UTF-8 (a byte of the code page may take up to three).
  FUZZ_CHECK(printer.size() <= 3 * 2047);
  FUZZ_CHECK(TrimText(printer) == printer);

  const std::string trimmed = TrimmedArg(text.c_str());
  FUZZ_CHECK(trimmed == TrimText(text));
  FUZZ_CHECK(TrimText(trimmed) == trimmed);
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);
  FUZZ_CHECK(ArgText(text.c_str()) == text);
  return 0;
}
