// Digits and case folding of plain ASCII: only 0-9 are digits, only A-Z and
// a-z fold, and bytes of 0x80 and above (a code page's letters) stay as they are.
#include <gtest/gtest.h>

#include <string>

#include "platform/ascii.h"

namespace {

TEST(Ascii, OnlyZeroToNineAreDigits) {
  for (int c = -128; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    EXPECT_EQ(IsAsciiDigit(ch), c >= '0' && c <= '9') << c;
  }
}

TEST(Ascii, OnlyTheLettersFold) {
  EXPECT_EQ(AsciiLower('A'), 'a');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('a'), 'a');
  EXPECT_EQ(AsciiLower('@'), '@');  // just before 'A'
  EXPECT_EQ(AsciiLower('['), '[');  // just after 'Z'
  EXPECT_EQ(AsciiLower('\xC4'), '\xC4');  // a code page's capital A with diaeresis
  EXPECT_EQ(AsciiUpper('a'), 'A');
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiUpper('`'), '`');  // just before 'a'
  EXPECT_EQ(AsciiUpper('{'), '{');  // just after 'z'
  EXPECT_EQ(AsciiUpper('\xE4'), '\xE4');
}

TEST(Ascii, EqualityIgnoresOnlyTheCaseOfLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Letter Transverse", "LETTER transverse", true},
      {"", "", true},
      {"A4", "A4 ", false},
      {"A4", "A", false},
      {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},
      {"\xC4", "\xE4", false},
      {"Office-2", "office-2", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Ascii, OrderIsThatOfTheLowerCasedBytes) {
  EXPECT_TRUE(LessIgnoringAsciiCase("apple", "Banana"));
  EXPECT_FALSE(LessIgnoringAsciiCase("Banana", "apple"));
  EXPECT_FALSE(LessIgnoringAsciiCase("KEY", "key"));
  EXPECT_FALSE(LessIgnoringAsciiCase("key", "KEY"));
  EXPECT_TRUE(LessIgnoringAsciiCase("key", "keys"));
  EXPECT_TRUE(LessIgnoringAsciiCase("z", "\x80"));  // bytes above 0x7F order after
  EXPECT_TRUE(LessIgnoringAsciiCase("_", "a"));     // '_' (0x5F) before 'a', though after 'A'
}

}  // namespace
