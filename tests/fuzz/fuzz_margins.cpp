// The margins text of the exports and the page-setup margin texts: split
// into four parts that together are the input, read into thousandths, and
// written as inch texts the browser can read.
#include "print_library/settings/process_state.h"
#include "print_library/settings/setting_units.h"
#include "print_library/settings/settings_texts.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  MarginRect remembered{in.Int(), in.Int(), in.Int(), in.Int()};
  const std::string text = in.Rest();

  MarginParts parts = SplitMargins(text);
  FUZZ_CHECK(parts.left.size() + parts.right.size() + parts.top.size() + parts.bottom.size() <=
             text.size());
  for (const std::string* p : {&parts.left, &parts.right, &parts.top})
    FUZZ_CHECK(p->find('|') == std::string::npos);

  MarginRect m = MarginsFromText(text);
  (void)m;
  MarginParts texts = MarginTexts(text, remembered);
  for (const std::string* t : {&texts.left, &texts.right, &texts.top, &texts.bottom}) {
    if (t->empty()) continue;
    // "%f": an optional minus, digits, a point and six decimals.
    FUZZ_CHECK(t->size() >= 8);
    FUZZ_CHECK((*t)[t->size() - 7] == '.');
    FUZZ_CHECK(t->find_first_not_of("-0123456789.") == std::string::npos);
  }
  (void)InchesTextToThousandths(text);
  return 0;
}
