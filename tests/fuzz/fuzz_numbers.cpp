// Number reading and writing of the page-setup texts: the atoi rule against
// the C library's strtoll clamped to 32 bits, the atof rule on any bytes,
// "%f" against the C library's, decimal texts read back to the number
// written, and paper names.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "print_library/settings/paper_sizes.h"
#include "print_library/settings/text_numbers.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int32_t n = in.Int();
  const std::string text = in.Rest();
  const std::string c_text = text.substr(0, text.find('\0'));

  // atoi: leading blanks, sign, digits; clamped where it leaves 32 bits.
  errno = 0;
  long long expected = std::strtoll(c_text.c_str(), nullptr, 10);
  if (expected > INT32_MAX) expected = INT32_MAX;
  if (expected < INT32_MIN) expected = INT32_MIN;
  FUZZ_CHECK(TextToInt(text) == expected);

  // "%f" of the number read, and of the double the first eight bytes spell.
  const auto same_as_printf = [](double value) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", value);
    return DoubleToText(value) == expected;
  };
  FUZZ_CHECK(same_as_printf(TextToDouble(text)));
  if (text.size() >= sizeof(double)) {
    double bits;
    std::memcpy(&bits, text.data(), sizeof bits);
    FUZZ_CHECK(same_as_printf(bits));
  }
  FUZZ_CHECK(TextToInt(IntToText(n)) == n);

  // "%f" of a length in thousandths reads back within half a millionth.
  const double inches = n / 1000.0;
  const double back = TextToDouble(DoubleToText(inches));
  FUZZ_CHECK(std::fabs(back - inches) <= 0.0000005 * (1 + std::fabs(inches)));
  // A paper name found in the table names its code again.
  const int32_t code = PaperCodeFromName(c_text);
  if (code != 0) FUZZ_CHECK(PaperCodeFromName(PaperNameFromCode(code)) == code);
  (void)PaperNameFromCode(n);
  return 0;
}
