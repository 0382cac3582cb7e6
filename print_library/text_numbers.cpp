/*
 * Reads the longest numeric prefix of a text and writes numbers back as decimal text with a full
 * stop as the point. TextToInt accumulates digits and clamps; TextToDouble finds the prefix
 * itself, leaves the conversion to from_chars and settles out-of-range results afterwards.
 * DoubleToText relies on to_chars once NaN and infinity are dealt with.
 */
#include "print_library/text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The blanks are spelled out because isspace depends on the locale and is undefined for negative
// char values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t TextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Capping after each digit keeps this product far inside 64 bits however long the text is:
    // "99999999999" is held at 2147483648 and returned as 2147483647.
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;  // saturate; later digits cannot bring it back
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double TextToDouble(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  // An exponent counts only when it has digits.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A separate index tries the exponent, so "2e+" falls back to "2" with end unmoved.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  std::string number = text.substr(start, end - start);
  if (number[0] == '.') number.insert(number.begin(), '0');
  if (number.back() == '.') number.push_back('0');
  double value = 0.0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value,
                           std::chars_format::general);
  // No value has been stored by from_chars in this case.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as atof's HUGE_VAL and 0:
    // judge by the position of the first significant digit.
    size_t e = number.find_first_of("eE");
    std::string mantissa = number.substr(0, e);
    long exponent = e == std::string::npos ? 0 : std::strtol(number.c_str() + e + 1, nullptr, 10);
    size_t point = mantissa.find('.');
    if (point == std::string::npos) point = mantissa.size();
    size_t first = mantissa.find_first_of("123456789");
    // "0.00012" has its first nonzero digit at index 5 and the point at 1, giving -3; "120" gives
    // 3.
    long magnitude = first == std::string::npos ? -1
                     : first < point ? static_cast<long>(point - first)
                                     : -static_cast<long>(first - point - 1);
    // Bounded so that adding the magnitude cannot overflow a 32-bit long.
    if (exponent > 100000) exponent = 100000;
    if (exponent < -100000) exponent = -100000;
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string DoubleToText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];  // the largest double in fixed notation needs 316 bytes
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return std::string();
  // to_chars writes no terminating null, so the end pointer sets the length.
  return std::string(buffer, r.ptr);
}
