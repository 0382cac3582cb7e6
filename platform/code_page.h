// Texts between UTF-8, in which the suite holds them, and a code page (the
// system's ANSI code page unless another is named), in which the ANSI
// functions of the platform take and give them. A character the code page
// lacks becomes what the system makes of it (a look-alike, else '?').
#pragma once

#include <string>

#include "platform/utf.h"
#include "platform/win.h"

// Plain ASCII is the same in UTF-8 and in every code page the suite meets.
inline bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

inline std::string Utf8FromCodePage(const std::string& text, UINT code_page = CP_ACP) {
  if (IsAscii(text)) return text;
  const int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return text;
  WideText wide(static_cast<size_t>(n), 0);
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return Utf8FromUtf16(wide);
}

inline std::string CodePageFromUtf8(const std::string& text, UINT code_page = CP_ACP) {
  if (IsAscii(text)) return text;
  const WideText wide = Utf16FromUtf8(text);
  const int n =
      WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}
