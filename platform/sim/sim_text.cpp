/*
 * Converts text between UTF-16 and UTF-8 or two single-byte code pages, and compares UTF-16 text
 * without regard to case. WideOfByte holds the single-byte mapping, and the opposite direction
 * searches it, with the look-alike table as a second try. The Win32 functions check their
 * arguments, convert the whole input into a local string, and only then measure or copy it. The
 * sim::text helpers use the same converters but bypass sim::Enter and leave the last error alone.
 * Both groups depend on g_code_page, which a reset puts back to 1252.
 */
#include "platform/sim/control/text.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/sim/control/core.h"

namespace {

// Windows-1252: Latin-1 but for 0x80-0x9F; its five undefined bytes map to
// the control characters of the same value, as the system maps them.
const char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1253 from 0x80: its undefined bytes map to C1 controls below 0xA0
// and to private-use characters above, as the system maps them.
const char16_t k1253High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x008A, 0x2039,
    0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0385, 0x0386, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0xF8F9, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB,
    0x038C, 0x00BD, 0x038E, 0x038F, 0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0, 0x03A1, 0xF8FA, 0x03A3,
    0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0xF8FB};

// Look-alikes Windows-1252 gives for a few characters it lacks (without
// WC_NO_BEST_FIT_CHARS): some Greek letters, Latin letters with marks of
// Central Europe, dashes, spaces and signs. Everything else becomes the
// default character; full-width ASCII becomes ASCII (below).
struct BestFit {
  // `from` is a UTF-16 unit and `to` a byte of Windows-1252, not always ASCII: U+03B2 becomes
  // 0xDF, the sharp s. The table is consulted only after the exact search fails, so a character
  // with a byte of its own needs no entry.
  char16_t from;
  unsigned char to;
};
const BestFit k1252BestFit[] = {
    {0x0100, 'A'}, {0x0101, 'a'}, {0x0102, 'A'}, {0x0103, 'a'}, {0x0104, 'A'}, {0x0105, 'a'},
    {0x0106, 'C'}, {0x0107, 'c'}, {0x010C, 'C'}, {0x010D, 'c'}, {0x010E, 'D'}, {0x010F, 'd'},
    {0x0110, 0xD0}, {0x0111, 'd'}, {0x0112, 'E'}, {0x0113, 'e'}, {0x0118, 'E'}, {0x0119, 'e'},
    {0x011A, 'E'}, {0x011B, 'e'}, {0x011E, 'G'}, {0x011F, 'g'}, {0x0130, 'I'}, {0x0131, 'i'},
    {0x0141, 'L'}, {0x0142, 'l'}, {0x0143, 'N'}, {0x0144, 'n'}, {0x0147, 'N'}, {0x0148, 'n'},
    {0x0150, 'O'}, {0x0151, 'o'}, {0x0158, 'R'}, {0x0159, 'r'}, {0x015A, 'S'}, {0x015B, 's'},
    {0x015E, 'S'}, {0x015F, 's'}, {0x0162, 'T'}, {0x0163, 't'}, {0x0164, 'T'}, {0x0165, 't'},
    {0x016E, 'U'}, {0x016F, 'u'}, {0x0170, 'U'}, {0x0171, 'u'}, {0x0179, 'Z'}, {0x017A, 'z'},
    {0x017B, 'Z'}, {0x017C, 'z'},
    {0x0393, 'G'}, {0x0398, 'T'}, {0x03A3, 'S'}, {0x03A6, 'F'}, {0x03A9, 'O'}, {0x03B1, 'a'},
    {0x03B2, 0xDF}, {0x03B4, 'd'}, {0x03B5, 'e'}, {0x03BC, 0xB5}, {0x03C0, 'p'}, {0x03C3, 's'},
    {0x03C4, 't'}, {0x03C6, 'f'},
    {0x2000, ' '}, {0x2001, ' '}, {0x2002, ' '}, {0x2003, ' '}, {0x2004, ' '}, {0x2005, ' '},
    {0x2006, ' '}, {0x2010, '-'}, {0x2011, '-'}, {0x2024, 0xB7}, {0x2032, '\''}, {0x2035, '`'},
    {0x2212, '-'}, {0x2215, '/'}, {0x2216, '\\'}, {0x2217, '*'}, {0x2219, 0xB7}, {0x221E, '8'},
    {0x2264, '='}, {0x2265, '='}, {0x226A, 0xAB}, {0x226B, 0xBB}, {0x3000, ' '},
};

// Holds only values that KnownCodePage accepts, because SetCodePage ignores others; Resolve can
// therefore return it unchecked.
UINT g_code_page = 1252;

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { g_code_page = 1252; });
  }
} reset_hook;

// A page added here needs a branch in WideOfByte as well, which treats everything but 1253 as
// 1252.
bool KnownCodePage(UINT cp) { return cp == 1252 || cp == 1253; }

// The code page a call names: the ANSI one for CP_ACP (and the thread's and
// OEM ones, which the simulation does not tell apart); 0 for none it knows.
UINT Resolve(UINT cp) {
  // CP_ACP is itself 0, but it is replaced here, which leaves 0 free to mean an unknown page.
  if (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP) return g_code_page;
  if (cp == CP_UTF8 || KnownCodePage(cp)) return cp;
  return 0;
}

// The same byte depends on the page: 0xE1 is U+00E1 in 1252, but in 1253 it is entry 0x61 of the
// table, U+03B1. From 0xA0 up, 1252 equals Latin-1 and needs no table.
char16_t WideOfByte(UINT cp, unsigned char b) {
  if (b < 0x80) return b;
  if (cp == 1253) return k1253High[b - 0x80];
  return b < 0xA0 ? k1252High[b - 0x80] : b;
}

// The byte of a character in the code page; false when it has none.
bool ByteOfWide(UINT cp, char16_t w, unsigned char* out) {
  if (w < 0x80) {
    *out = static_cast<unsigned char>(w);
    return true;
  }
  // Searching the forward mapping keeps both directions in agreement without a second table.
  // U+20AC is found at 0x80 in both pages; U+03B1 is found in 1253 but not in 1252.
  for (int b = 0x80; b < 0x100; ++b)
    if (WideOfByte(cp, static_cast<unsigned char>(b)) == w) {
      *out = static_cast<unsigned char>(b);
      return true;
    }
  return false;
}

// Page 1253 has no look-alikes here, so characters it lacks go straight to the default. Full-width
// forms are shifted: 0xFF21 - 0xFEE0 = 0x41, the letter A.
bool BestFitOf(UINT cp, char16_t w, unsigned char* out) {
  if (cp != 1252) return false;
  if (w >= 0xFF01 && w <= 0xFF5E) {
    *out = static_cast<unsigned char>(w - 0xFEE0);
    return true;
  }
  for (const BestFit& f : k1252BestFit)
    if (f.from == w) {
      *out = f.to;
      return true;
    }
  return false;
}

bool IsHigh(char16_t w) { return w >= 0xD800 && w <= 0xDBFF; }
bool IsLow(char16_t w) { return w >= 0xDC00 && w <= 0xDFFF; }

// UTF-8 into UTF-16. An ill-formed sequence (its longest start that could
// still have been well formed) becomes one U+FFFD, or fails the whole.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string* out) {
  // Output is appended as decoding goes on, so a strict failure leaves the part before the bad
  // sequence in `out`; the caller must discard it.
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out->push_back(b);
      ++i;
      continue;
    }
    int need = 0;
    uint32_t cp = 0;
    // Narrowed after certain lead bytes: 0xE0 and 0xF0 would otherwise admit overlong forms, 0xED
    // surrogates, and 0xF4 values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 could only begin overlong forms, so they are left out. They, stray
    // continuation bytes and 0xF5 upward match no branch, keep `need` at 0 and count as
    // ill-formed.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    size_t j = i + 1;
    bool ok = need > 0;
    // Each continuation byte adds six bits. For E2 82 AC, cp goes from 2 to 0x82 and then to
    // 0x20AC. When the loop breaks, j stands on the byte that did not fit, or at the end of the
    // input.
    for (int k = 0; ok && k < need; ++k, ++j) {
      const unsigned char lower = k == 0 ? lo : 0x80, upper = k == 0 ? hi : 0xBF;
      if (j >= n || s[j] < lower || s[j] > upper) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[j] & 0x3F);
    }
    if (!ok) {
      if (strict) return false;
      out->push_back(0xFFFD);
      // Resumes at the byte that broke the sequence, so it is decoded afresh: E2 82 41 gives one
      // U+FFFD and then the letter A. At least one byte is consumed, which keeps the outer loop
      // moving.
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    // UTF-16 needs a surrogate pair here: U+1F600 less 0x10000 is 0xF600, whose top bits 0x3D give
    // 0xD83D and low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return true;
}

bool EncodeUtf8(const char16_t* s, size_t n, bool strict, std::string* out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    // The bound on i + 1 matters when the caller's count ends between the halves of a pair: the
    // high half is then treated as unpaired. A full pair such as D83D DE00 joins to U+1F600, and
    // the extra ++i skips its low half.
    if (IsHigh(s[i]) && i + 1 < n && IsLow(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (IsHigh(s[i]) || IsLow(s[i])) {
      if (strict) return false;
      // An unpaired surrogate has no valid UTF-8 form, so it is written as U+FFFD, the three bytes
      // EF BF BD, unless strict mode has already failed the call.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Into a single-byte code page; `*used` tells whether the default was needed.
std::string EncodeAnsi(UINT cp, const char16_t* s, size_t n, bool best_fit, char fallback, bool* used) {
  // Works unit by unit, so the result has exactly n bytes, and a character outside the basic plane
  // yields two default characters. `*used` is only ever set, so the caller must start it at false;
  // a look-alike does not set it.
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = 0;
    if (ByteOfWide(cp, s[i], &b) || (best_fit && BestFitOf(cp, s[i], &b))) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(fallback);
      *used = true;
    }
  }
  return out;
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int chars) {
  std::ostringstream d;
  d << "cp=" << code_page << " flags=0x" << std::hex << flags;
  if (sim::Enter("MultiByteToWideChar", d.str())) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const UINT cp = Resolve(code_page);
  // -1 is the one negative count accepted, meaning text that ends in a zero. A null `out` is
  // allowed only with `chars` 0, the measuring call.
  if (!cp || !text || bytes == 0 || bytes < -1 || chars < 0 || (chars > 0 && !out)) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The single-byte pages accept more flags, but these do not alter the result: WideOfByte gives
  // every byte a character, so even MB_ERR_INVALID_CHARS finds nothing to reject.
  const DWORD allowed = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS
                                      : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
    sim::SetError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the zero is converted and counted like any character: "abc" gives 4. With an explicit
  // count no zero is added, so the output ends in one only if the input did.
  const size_t n = bytes < 0 ? std::strlen(text) + 1 : static_cast<size_t>(bytes);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::u16string wide;
  if (cp == CP_UTF8) {
    if (!DecodeUtf8(s, n, (flags & MB_ERR_INVALID_CHARS) != 0, &wide)) {
      sim::SetError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    for (size_t i = 0; i < n; ++i) wide.push_back(WideOfByte(cp, s[i]));
  }
  const int need = static_cast<int>(wide.size());
  if (chars == 0) return need;
  // The part that fits is still written, without a zero of its own, though the result is 0.
  // Callers must not take a zero result to mean an untouched buffer.
  if (chars < need) {
    std::memcpy(out, wide.data(), static_cast<size_t>(chars) * sizeof(WCHAR));
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  return need;
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int chars, LPSTR out, int bytes,
                        LPCSTR default_char, LPBOOL used_default) {
  std::ostringstream d;
  d << "cp=" << code_page << " flags=0x" << std::hex << flags;
  if (sim::Enter("WideCharToMultiByte", d.str())) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const UINT cp = Resolve(code_page);
  if (!cp || !text || chars == 0 || chars < -1 || bytes < 0 || (bytes > 0 && !out)) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
      sim::SetError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // UTF-8 can encode any character, so a default character has no meaning there, and passing
    // either pointer fails the call.
    if (default_char || used_default) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else if (flags & ~static_cast<DWORD>(WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_COMPOSITECHECK |
                                          WC_NO_BEST_FIT_CHARS)) {
    sim::SetError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = 0;
  // The zero is included, as in the opposite direction, so the result of a -1 call is itself
  // terminated.
  if (chars < 0) {
    while (text[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(chars);
  }
  std::string narrow;
  if (cp == CP_UTF8) {
    if (!EncodeUtf8(text, n, (flags & WC_ERR_INVALID_CHARS) != 0, &narrow)) {
      sim::SetError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    bool used = false;
    // Look-alikes are on unless the flag turns them off. Under 1252, U+0141 becomes L by default
    // and '?' with WC_NO_BEST_FIT_CHARS; only the second reports a default as used.
    narrow = EncodeAnsi(cp, text, n, !(flags & WC_NO_BEST_FIT_CHARS), default_char ? *default_char : '?', &used);
    // Set before the size checks, so a measuring call or one with a short buffer reports it too.
    if (used_default) *used_default = used ? TRUE : FALSE;
  }
  const int need = static_cast<int>(narrow.size());
  if (bytes == 0) return need;
  if (bytes < need) {
    std::memcpy(out, narrow.data(), static_cast<size_t>(bytes));
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, narrow.data(), narrow.size());
  return need;
}

// Counts UTF-16 units, so a surrogate pair counts as 2; a null pointer gives 0.
int lstrlenW(LPCWSTR text) {
  int n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

UINT GetACP(void) {
  // The answer is ignored, so a failure requested through Enter does not change the result.
  sim::Enter("GetACP");
  return g_code_page;
}

namespace sim {
namespace text {

void SetCodePage(UINT code_page) {
  // An unsupported page, UTF-8 included, is ignored and the current one stays.
  if (KnownCodePage(code_page)) g_code_page = code_page;
}
UINT CodePage() { return g_code_page; }

std::u16string FromAnsi(const std::string& bytes) {
  std::u16string out;
  // The unsigned loop variable matters: with a signed char, bytes from 0x80 up would turn negative
  // before the table lookup.
  for (unsigned char b : bytes) out.push_back(WideOfByte(g_code_page, b));
  return out;
}

// May lose characters without telling: look-alikes and '?' stand in for what the page lacks.
// FitsCodePage tells beforehand whether the text survives unchanged.
std::string ToAnsi(const std::u16string& text) {
  bool used = false;
  return EncodeAnsi(g_code_page, text.data(), text.size(), true, '?', &used);
}

bool FitsCodePage(const std::u16string& text) {
  unsigned char b = 0;
  for (char16_t c : text)
    if (!ByteOfWide(g_code_page, c, &b)) return false;
  return true;
}

std::u16string FromUtf8(const std::string& bytes) {
  std::u16string out;
  DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false, &out);
  return out;
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  EncodeUtf8(text.data(), text.size(), false, &out);
  return out;
}

std::u16string Of(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Maps one unit to one unit, so a text keeps its length; letters outside the ranges below, such as
// the sharp s, come back unchanged.
char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c < 0x80) return c;
  // Small Latin-1 letters lie 32 above their capitals. 0xF7 is the division sign, and without the
  // exception it would become 0xD7, the multiplication sign.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  // Latin Extended-A: pairs of capital and small letters.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c & ~1u);
  // In these two runs the capitals are the odd values, so an even one steps down: 0x142 becomes
  // 0x141.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1u) ? c : static_cast<char16_t>(c - 1);
  // Greek.
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return static_cast<char16_t>(c - 32);
  // The final sigma shares its capital with 0x3C3, so the two forms compare as equal.
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  // Accented Greek vowels do not keep the distance of 32: 0x3AD - 37 = 0x388, and below 0x3CD - 63
  // = 0x38E.
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 37);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 63);
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  // Full-width Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
  return c;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  // Texts of different length can be ruled out at once because Upper does not change a length.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Orders by the folded unit values, not by a language's rules, and puts a prefix first: "ab" comes
// before "ABC". Two texts are unordered exactly when SameIgnoringCase holds, so the two functions
// can be used together on the same keys.
bool LessIgnoringCase(const std::u16string& a, const std::u16string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace text
}  // namespace sim
