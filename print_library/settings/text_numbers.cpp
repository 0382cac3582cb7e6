/*
 * Converts between texts and numbers the same way in every locale. The readers skip blanks, take a
 * sign and stop at the first misfit; TextToDouble marks out the number's span and hands only that
 * to std::from_chars. DoubleToText works on the exact binary value: it splits the double into
 * mantissa and exponent, has BigNumber scale it by a million and round it once, then takes off
 * nine decimal digits at a time.
 */
#include "print_library/settings/text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/ascii.h"
#include "print_library/base/text_args.h"

int32_t TextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // The limit is 2^31, one above the largest result, so that "-2147483648" passes exactly; a
  // positive 2147483648 is clamped after the sign is applied.
  const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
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
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The sign stays outside the span, since from_chars takes no plus sign; it is applied at the
  // end, so "-0" gives negative zero.
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  }
  // Also guards the steps below, which need a number that is not empty.
  if (digits == 0) return 0.0;
  size_t end = i;
  // An exponent counts only when it has digits.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead without moving `end`, so "1e+" is read as 1.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsAsciiDigit(text[j])) {
      while (j < text.size() && IsAsciiDigit(text[j])) ++j;
      end = j;
    }
  }
  std::string number = text.substr(start, end - start);
  // Puts a digit on both sides of an outer point: ".5" becomes "0.5" and "5." becomes "5.0".
  if (number[0] == '.') number.insert(number.begin(), '0');
  if (number.back() == '.') number.push_back('0');
  double value = 0.0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value,
                           std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as atof's HUGE_VAL and 0:
    // judge by the position of the first significant digit.
    size_t e = number.find_first_of("eE");
    std::string mantissa = number.substr(0, e);
    long exponent = e == std::string::npos ? 0 : std::strtol(number.c_str() + e + 1, nullptr, 10);
    size_t point = mantissa.find('.');
    if (point == std::string::npos) point = mantissa.size();
    size_t first = mantissa.find_first_of("123456789");
    // The power of ten just above the mantissa: "123.4" gives 3, "0.001" gives -2. With the
    // exponent added, "1e400" comes to 401 and is infinity, "1e-400" to -399 and is zero.
    long magnitude = first == std::string::npos ? -1
                     : first < point ? static_cast<long>(point - first)
                                     : -static_cast<long>(first - point - 1);
    // strtol stops at the limits of long, where adding the magnitude could overflow.
    if (exponent > 100000) exponent = 100000;
    if (exponent < -100000) exponent = -100000;
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string PaddedIntText(int32_t value, size_t digits) {
  // Widened before negating, because the smallest int32_t has no positive counterpart in 32 bits.
  std::string text = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  // The sign comes after the padding and does not count as a digit: -5 with six digits gives
  // "-000005".
  if (value < 0) text.insert(text.begin(), '-');
  return text;
}

namespace {

// An unsigned integer of up to 1100 bits, enough for the largest double times
// a million: 32-bit limbs, least significant first.
class BigNumber {
 public:
  explicit BigNumber(uint64_t value) {
    limbs_[0] = static_cast<uint32_t>(value);
    limbs_[1] = static_cast<uint32_t>(value >> 32);
    used_ = limbs_[1] ? 2 : 1;
  }

  void MultiplyBy(uint32_t factor) {
    uint64_t carry = 0;
    for (size_t i = 0; i < used_; ++i) {
      uint64_t product = uint64_t(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry) limbs_[used_++] = static_cast<uint32_t>(carry);
  }

  // Works from the top limb down, because each limb is built from lower ones that must still hold
  // their old values. A shift by whole limbs is handled apart, as shifting a 32-bit value by 32 is
  // undefined.
  void ShiftLeft(unsigned bits) {
    const size_t whole = bits / 32;
    const unsigned part = bits % 32;
    for (size_t i = used_ + whole + 1; i-- > 0;) {
      uint32_t high = i >= whole && i - whole < used_ ? limbs_[i - whole] : 0;
      uint32_t low = part && i >= whole + 1 && i - whole - 1 < used_ ? limbs_[i - whole - 1] : 0;
      limbs_[i] = part ? (high << part) | (low >> (32 - part)) : high;
    }
    used_ += whole + 1;
    Trim();
  }

  // Divides by 2^bits, rounding to nearest with ties to even, as the C
  // library's printf does in the default rounding mode.
  void ShiftRightRounded(unsigned bits) {
    if (bits == 0) return;
    // The bits about to be dropped decide the rounding, so they are examined before the limbs
    // move.
    const bool half = Bit(bits - 1);
    bool below_half = false;
    for (unsigned b = 0; b + 1 < bits && !below_half; ++b) below_half = Bit(b);
    const size_t whole = bits / 32;
    const unsigned part = bits % 32;
    for (size_t i = 0; i < used_; ++i) {
      uint32_t low = i + whole < used_ ? limbs_[i + whole] : 0;
      uint32_t high = part && i + whole + 1 < used_ ? limbs_[i + whole + 1] : 0;
      limbs_[i] = part ? (low >> part) | (high << (32 - part)) : low;
    }
    Trim();
    // An exact half goes to the even neighbour: 2.5 becomes 2, 3.5 becomes 4.
    if (half && (below_half || (limbs_[0] & 1))) AddOne();
  }

  // Divides by 10^9 and gives the remainder.
  uint32_t DivideByBillion() {
    // Long division from the top limb. The remainder stays below 10^9, so each quotient fits in 32
    // bits.
    uint64_t remainder = 0;
    for (size_t i = used_; i-- > 0;) {
      uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(current / 1000000000u);
      remainder = current % 1000000000u;
    }
    Trim();
    return static_cast<uint32_t>(remainder);
  }

  bool IsZero() const { return used_ == 1 && limbs_[0] == 0; }

 private:
  bool Bit(unsigned index) const {
    return index / 32 < used_ && ((limbs_[index / 32] >> (index % 32)) & 1);
  }
  void AddOne() {
    // A limb that wraps to zero passes the carry on to the next.
    for (size_t i = 0; i < used_; ++i)
      if (++limbs_[i] != 0) return;
    limbs_[used_++] = 1;
  }
  void Trim() {
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;
  }

  // The largest double needs 53 + 20 + 971 = 1044 bits, which is 33 limbs.
  uint32_t limbs_[36] = {};
  size_t used_;
};

}  // namespace

// For 0.75 the scaled value is 750000; its digits, padded to nine and trimmed to seven, give
// "0.750000".
std::string DoubleToText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The exact value is mantissa * 2^exponent; "%f" prints it times 10^6,
  // rounded, with the point before the last six digits.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  // The exponent of zero and the subnormals, which have no implicit top bit. Other values gain
  // that bit, and their bias is 1023 plus the 52 fraction bits.
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t(1) << 52;
    exponent = biased - 1075;
  }
  BigNumber scaled(mantissa);
  scaled.MultiplyBy(1000000);
  if (exponent >= 0)
    scaled.ShiftLeft(static_cast<unsigned>(exponent));
  else
    scaled.ShiftRightRounded(static_cast<unsigned>(-exponent));
  std::string digits;  // least significant first
  // Runs at least once, so zero still yields the seven digits the point needs.
  do {
    uint32_t group = scaled.DivideByBillion();
    for (int i = 0; i < 9; ++i, group /= 10) digits.push_back(static_cast<char>('0' + group % 10));
  } while (!scaled.IsZero());
  while (digits.size() > 7 && digits.back() == '0') digits.pop_back();
  // The sign bit is tested, not the value, so negative zero prints as "-0.000000".
  std::string text = std::signbit(value) ? "-" : "";
  for (size_t i = digits.size(); i-- > 0;) {
    text.push_back(digits[i]);
    if (i == 6) text.push_back('.');
  }
  return text;
}
