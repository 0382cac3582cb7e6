// Reading numbers from texts and writing them, as the page-setup values hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "print_library/settings/text_numbers.h"

namespace {

// Feeds texts to the two number readers and numbers to the formatters, and compares the results
// exactly. The readers skip leading white space, take the longest number the text starts with and
// give 0 when there is none. Too large an integer is held at the limit of its type, while a
// decimal number goes to infinity.
TEST(KorvelNumbers, LeadingInteger) {
  // A sign must touch its digits, so "- 5" gives 0. The lowest value is spelled -2147483647 - 1
  // because 2147483648 does not fit an int before the minus is applied.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},         {"abc", 0},          {"75", 75},        {"  75", 75},
      {"\t\n-12x", -12}, {"+7", 7},          {"40|50", 40},     {"1.9", 1},
      {"- 5", 0},      {"--5", 0},          {"007", 7},        {"2147483647", 2147483647},
      {"2147483648", 2147483647},          {"-2147483648", -2147483647 - 1},
      {"99999999999999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1},
      {"12 34", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.value);
  }
}

TEST(KorvelNumbers, LeadingDecimalNumber) {
  // Reading stops where the number can no longer go on: "5.50.4807.2300" ends at its second point
  // and gives 5.5, "1e+" has no exponent digits and gives 1, and a comma is no decimal point.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"6.0000", 6.0},       {"5.5000", 5.5},     {"5.50.4807.2300", 5.5},
      {"5.0002", 5.0002},    {"", 0.0},           {"abc", 0.0},
      {"  6", 6.0},          {"-1.5", -1.5},      {"+2.25", 2.25},
      {".5", 0.5},           {"5.", 5.0},         {"1e2", 100.0},
      {"1e", 1.0},           {"1e+", 1.0},        {"2E-1x", 0.2},
      {".", 0.0},            {"-", 0.0},          {"5.01", 5.01},
      {"1,5", 1.0},
      // An exponent's sign: "+" as well as "-".
      {"1e+2", 100.0},       {"1E+02x", 100.0},   {"-2.5e+1", -25.0},
      {"5e-1", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compared without tolerance, so the reader must give the same double as the compiler does for
    // the literal.
    EXPECT_EQ(TextToDouble(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(TextToDouble("1e999")));
  EXPECT_EQ(TextToDouble("1e-999"), 0.0);
  // 400 digits exceed the largest double, which has 309, even without an exponent.
  EXPECT_TRUE(std::isinf(TextToDouble(std::string(400, '9'))));
}

TEST(KorvelNumbers, Formats) {
  EXPECT_EQ(DoubleToText(0.75), "0.750000");
  EXPECT_EQ(DoubleToText(1.234), "1.234000");
  EXPECT_EQ(DoubleToText(0.0), "0.000000");
  EXPECT_EQ(DoubleToText(-0.5), "-0.500000");
  EXPECT_EQ(DoubleToText(21474836.47), "21474836.470000");
  EXPECT_EQ(DoubleToText(1e20), "100000000000000000000.000000");
  // 309 digits before the point, then the point and six decimals: nothing is cut, however long the
  // text.
  EXPECT_EQ(DoubleToText(std::numeric_limits<double>::max()).size(), 309u + 7u);
  // The exact binary value, rounded to six decimals, ties to even, as "%f".
  struct Case {
    // 0.0078125 lies exactly between 0.007812 and 0.007813 and goes to the even 2; 0.0234375 goes
    // up to the even 8. A zero keeps its minus sign.
    double value;
    const char* text;
  } cases[] = {
      {0.0078125, "0.007812"},   {0.0234375, "0.023438"},  {-0.0078125, "-0.007812"},
      {2.5e-7, "0.000000"},      {7.5e-7, "0.000001"},     {1.0000005, "1.000001"},
      {-0.0, "-0.000000"},       {123456.7890125, "123456.789012"},
      {1e23, "99999999999999991611392.000000"},
      {std::numeric_limits<double>::denorm_min(), "0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DoubleToText(c.value), c.text);
  }
  // The width counts digits and not the sign, and it is a minimum: 1234567 is not cut to six.
  EXPECT_EQ(PaddedIntText(-5, 6), "-000005");
  EXPECT_EQ(PaddedIntText(0, 6), "000000");
  EXPECT_EQ(PaddedIntText(1234567, 6), "1234567");
  // The lowest int has no positive counterpart in 32 bits, so simply negating it to get its digits
  // would not work.
  EXPECT_EQ(PaddedIntText(-2147483647 - 1, 6), "-2147483648");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-2), "-2");
  EXPECT_EQ(IntToText(2147483647), "2147483647");
}

}  // namespace
