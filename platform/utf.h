// The two forms a text takes inside the suite: UTF-8, in which the programs
// hold their texts, and UTF-16, in which the platform's Unicode functions
// take and give them. The conversions are exact both ways for every sequence
// of 16-bit units, a lone surrogate included (it is kept as the three bytes
// its code point would take, as WTF-8 does), so that a user's text read in
// UTF-16 comes back as it was. Bytes that are no UTF-8 (they can only come
// from data of another kind) each become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win.h"

using WideText = std::basic_string<WCHAR>;

namespace utf_detail {

inline void PutCodePoint(uint32_t cp, std::string* out) {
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

inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace utf_detail

// `length` units of UTF-16 (zeros among them kept) as UTF-8.
inline std::string Utf8FromUtf16(const WCHAR* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t u = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (utf_detail::IsHighSurrogate(u) && i + 1 < length) {
      const uint32_t next = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
      if (utf_detail::IsLowSurrogate(next)) {
        u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    utf_detail::PutCodePoint(u, &out);
  }
  return out;
}

// A zero-terminated UTF-16 text as UTF-8; a null pointer is an empty text.
inline std::string Utf8FromUtf16(const WCHAR* text) {
  if (!text) return std::string();
  size_t n = 0;
  while (text[n] != 0) ++n;
  return Utf8FromUtf16(text, n);
}

inline std::string Utf8FromUtf16(const WideText& text) { return Utf8FromUtf16(text.data(), text.size()); }

// UTF-8 as UTF-16 (zeros kept).
inline WideText Utf16FromUtf8(const std::string& text) {
  WideText out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      cp = lead & 0x1F;
      extra = 1;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      cp = lead & 0x0F;
      extra = 2;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      cp = lead & 0x07;
      extra = 3;
      least = 0x10000;
    } else {
      out.push_back(static_cast<WCHAR>(0xFFFD));
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= extra && i + k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (k <= extra || cp < least || cp > 0x10FFFF) {
      // Cut short, overlong or out of range: the lead byte alone is no text.
      out.push_back(static_cast<WCHAR>(0xFFFD));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(cp));
    }
    i += extra + 1;
  }
  return out;
}
