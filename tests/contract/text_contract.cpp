// Texts between the ANSI code page, UTF-16 and UTF-8 as the suite relies on
// them: what the code page lacks becomes a look-alike or '?' (and the call
// says whether the default was used), sizes are asked with a zero-sized
// buffer, a buffer too small fails; UTF-8 takes every character and marks
// or refuses an invalid sequence.
#include <string>
#include <vector>

#include "tests/contract/contract.h"

// The platform's headers give it only for Vista and later; the product build
// names XP.
#ifndef WC_ERR_INVALID_CHARS
#define WC_ERR_INVALID_CHARS 0x00000080
#endif

namespace {

std::string ToCodePage(const contract::WideString& text, DWORD flags, const char* default_char, BOOL* used) {
  const int n = WideCharToMultiByte(CP_ACP, flags, text.c_str(), -1, nullptr, 0, default_char, used);
  std::vector<char> out(n > 0 ? n : 1, '#');
  if (n <= 0 || WideCharToMultiByte(CP_ACP, flags, text.c_str(), -1, out.data(), n, default_char, used) != n)
    return "(failed)";
  return std::string(out.data());
}

}  // namespace

// Into Windows-1252: its own characters stay, some others become a
// look-alike (not counted as the default), the rest the default character.
CONTRACT(code_page_gives_look_alikes_or_the_default_for_what_it_lacks) {
  REQUIRE_EQ(1252u, GetACP());
  struct Case {
    const char16_t* text;
    DWORD flags;
    const char* default_char;
    const char* want;
    BOOL want_used;
  } cases[] = {
      {u"caf\u00e9 \u20ac \u0160", 0, nullptr, "caf\xe9 \x80 \x8a", FALSE},
      {u"\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac &p \u4e2d\u6587", 0, nullptr, "??af??? &p ??", TRUE},
      {u"Page &p \u2192 &P \u00b7 \u03a9", 0, nullptr, "Page &p ? &P \xb7 O", TRUE},
      {u"\u03a9\u03b1\u0142\uff21", 0, nullptr, "OalA", FALSE},
      {u"\u03a9\u03b1\u0142\uff21", WC_NO_BEST_FIT_CHARS, nullptr, "????", TRUE},
      {u"\u4e2d x \u2192", 0, "#", "# x #", TRUE},
      // A character beyond the first plane is two units, each one unknown.
      {u"a\U0001F600b", 0, nullptr, "a??b", TRUE},
  };
  for (const Case& c : cases) {
    const contract::WideString text = contract::Wide(c.text);
    wtest::Note(contract::Utf8(text));
    BOOL used = 2;
    CHECK_STR(c.want, ToCodePage(text, c.flags, c.default_char, &used));
    CHECK_EQ(c.want_used, used);
  }
  // Back from the code page: each byte is one character of it.
  const char bytes[] = "\x80\x8a\xe9\x9f";
  WCHAR wide[8] = {0};
  REQUIRE_EQ(5, MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, 8));
  CHECK_STR(u8"\u20ac\u0160\u00e9\u0178", contract::Utf8(wide));
}

// The size asked with a zero-sized buffer counts the zero when the text's
// length is -1; a buffer one short fails and says why.
CONTRACT(code_page_conversions_give_their_size_and_refuse_a_small_buffer) {
  const contract::WideString text = contract::Wide(u"Page \u2192 1");
  CHECK_EQ(9, WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr));
  CHECK_EQ(8, WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  nullptr));
  char small[8];
  SetLastError(contract::kMarker);
  CHECK_EQ(0, WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, small, 8, nullptr, nullptr));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  WCHAR wide[4];
  SetLastError(contract::kMarker);
  CHECK_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // Nothing to convert is a mistake of the caller's.
  SetLastError(contract::kMarker);
  CHECK_EQ(0, WideCharToMultiByte(CP_ACP, 0, text.c_str(), 0, small, 8, nullptr, nullptr));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  SetLastError(contract::kMarker);
  CHECK_EQ(0, MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 4));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// UTF-8 takes every character, a pair of surrogates as one; an invalid
// sequence becomes U+FFFD, or fails the call when asked; a lone surrogate
// likewise.
CONTRACT(utf8_takes_every_character_and_marks_or_refuses_what_is_invalid) {
  const contract::WideString text = contract::Wide(u"\u0391\u03bd\u03b1 \u4e2d\u6587 \U0001F600 \u00fc");
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  REQUIRE(n > 0);
  std::vector<char> utf8(n);
  REQUIRE_EQ(n, WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), n, nullptr, nullptr));
  CHECK_STR(contract::Utf8(text), utf8.data());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), -1, nullptr, 0);
  CHECK_EQ(static_cast<int>(text.size() + 1), units);
  std::vector<WCHAR> back(units > 0 ? units : 1);
  REQUIRE_EQ(units, MultiByteToWideChar(CP_UTF8, 0, utf8.data(), -1, back.data(), units));
  CHECK(contract::WideString(back.data()) == text);

  // "a", a byte that starts nothing, "b"; then a sequence cut short.
  struct Bad {
    const char* bytes;
    int units;  // with the zero
  } bads[] = {{"a\x80" "b", 4}, {"x\xe2\x82", 3}};
  for (const Bad& bad : bads) {
    WCHAR out[8] = {0};
    CHECK_EQ(bad.units, MultiByteToWideChar(CP_UTF8, 0, bad.bytes, -1, out, 8));
    CHECK_EQ(static_cast<WCHAR>(0xFFFD), out[1]);
    SetLastError(contract::kMarker);
    CHECK_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.bytes, -1, out, 8));
    CHECK_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  }
  const contract::WideString lone = contract::Wide(u"a?b");
  contract::WideString with_lone = lone;
  with_lone[1] = static_cast<WCHAR>(0xD800);
  char out[16] = {0};
  CHECK_EQ(6, WideCharToMultiByte(CP_UTF8, 0, with_lone.c_str(), -1, out, sizeof out, nullptr, nullptr));
  CHECK_STR("a\xef\xbf\xbd" "b", out);
  SetLastError(contract::kMarker);
  CHECK_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, with_lone.c_str(), -1, out, sizeof out, nullptr,
                                  nullptr));
  CHECK_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

// UTF-8 has no default character and no best fit: asking for either fails.
CONTRACT(utf8_takes_no_default_character_and_no_best_fit) {
  const contract::WideString text = contract::Wide(u"x\u2192");
  char out[16];
  BOOL used = FALSE;
  SetLastError(contract::kMarker);
  const int with_used = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, &used);
  CHECK_EQ(WINDOWS_OR_WINE(0, 5, "Wine's UTF-8 conversion ignores the default arguments"), with_used);
  CHECK_EQ(WINDOWS_OR_WINE(static_cast<DWORD>(ERROR_INVALID_PARAMETER), contract::kMarker,
                           "Wine's UTF-8 conversion ignores the default arguments"),
           GetLastError());
  SetLastError(contract::kMarker);
  const int best_fit = WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, out, sizeof out,
                                           nullptr, nullptr);
  CHECK_EQ(WINDOWS_OR_WINE(0, 5, "Wine's UTF-8 conversion takes any flag"), best_fit);
  WCHAR wide[8];
  SetLastError(contract::kMarker);
  const int composed = MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "ab", -1, wide, 8);
  CHECK_EQ(WINDOWS_OR_WINE(0, 3, "Wine's UTF-8 conversion takes any flag"), composed);
}

// A wide text's length counts code units: a character beyond the first
// plane is two.
CONTRACT(wide_length_counts_code_units) {
  CHECK_EQ(0, lstrlenW(nullptr));
  CHECK_EQ(4, lstrlenW(contract::Wide(u"a\U0001F600b").c_str()));
  CHECK_EQ(3, lstrlenW(contract::Wide(u"\u03a9\u2192\u4e2d").c_str()));
}
