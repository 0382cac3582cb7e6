// UTF-8 and UTF-16: every sequence of 16-bit units comes back as it went,
// lone surrogates included, and bytes that are no UTF-8 become U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"

namespace {

// Builds a text from 16-bit units, so zeros and lone surrogates can be written too. A larger value
// would be cut to its low 16 bits: U+1F600 has to be given as 0xD83D, 0xDE00.
WideText Units(std::initializer_list<unsigned> units) {
  WideText w;
  for (unsigned u : units) w.push_back(static_cast<WCHAR>(u));
  return w;
}

struct Pair {
  const char* what;
  WideText wide;
  std::string utf8;
};

TEST(Utf, EachFormGivesTheOtherExactly) {
  // A lone surrogate takes three bytes of its own, 0xD800 becoming ED A0 80. In the case of two
  // high surrogates the first stays alone and the second pairs with 0xDC01 to make U+10401. The
  // literal before "b" is split because the hex escape would otherwise swallow the b.
  const Pair cases[] = {
      {"empty", Units({}), ""},
      {"ASCII", Units({'A', '4', ' ', '&', 'p'}), "A4 &p"},
      {"Latin-1", Units({'B', 0xFC, 'r', 'o'}), "B\xC3\xBCro"},
      {"Greek", Units({0x0391, 0x03BD, 0x03B1}), "\xCE\x91\xCE\xBD\xCE\xB1"},
      {"arrow and CJK", Units({0x2192, 0x4E2D, 0x6587}), "\xE2\x86\x92\xE4\xB8\xAD\xE6\x96\x87"},
      {"last of the basic plane", Units({0xFFFF}), "\xEF\xBF\xBF"},
      {"a pair: one code point of four bytes", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"highest code point", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {"a lone high surrogate", Units({'a', 0xD800, 'b'}), "a\xED\xA0\x80" "b"},
      {"a lone low surrogate at the end", Units({'a', 0xDC00}), "a\xED\xB0\x80"},
      {"two high surrogates", Units({0xD800, 0xD801, 0xDC01}), "\xED\xA0\x80\xF0\x90\x90\x81"},
      {"a zero inside", Units({'a', 0, 'b'}), std::string("a\0b", 3)},
  };
  for (const Pair& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.wide), c.utf8) << c.what;
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.wide) << c.what;
  }
}

// Each offending byte gives one U+FFFD and decoding resumes at the next byte: the cut-off E2 86
// gives two, F4 90 80 80 gives four, and the 'a' after FF survives. Only this direction is tested,
// since the replacement loses the original bytes.
TEST(Utf, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    WideText wide;
  } cases[] = {
      {"a code page's byte", "B\xFCro", Units({'B', 0xFFFD, 'r', 'o'})},
      {"a trail byte alone", "\x80", Units({0xFFFD})},
      {"cut short at the end", "a\xE2\x86", Units({'a', 0xFFFD, 0xFFFD})},
      {"overlong form of '/'", "\xC0\xAF", Units({0xFFFD, 0xFFFD})},
      {"overlong three bytes", "\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"a lead byte that never leads", "\xFF" "a", Units({0xFFFD, 'a'})},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16FromUtf8(c.bytes), c.wide) << c.what;
}

// The pointer form stops at the first zero, so 'y' is dropped, while the WideText form above
// carries a zero through.
TEST(Utf, AZeroTerminatedTextEndsAtItsZeroAndNullIsEmpty) {
  const WideText text = Units({0x03A9, 'x', 0, 'y'});
  EXPECT_EQ(Utf8FromUtf16(text.c_str()), "\xCE\xA9x");
  EXPECT_EQ(Utf8FromUtf16(static_cast<const WCHAR*>(nullptr)), "");
}

}  // namespace
