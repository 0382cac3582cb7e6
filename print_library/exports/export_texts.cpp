#include "print_library/exports/export_texts.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/utf.h"

namespace {

template <typename Char>
size_t BoundedLength(const Char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

}  // namespace

std::string ArgumentText(LPCSTR text) { return text ? Utf8FromCodePage(text) : std::string(); }

std::string ArgumentText(LPCWSTR text) { return Utf8FromUtf16(text); }

std::string ArgumentText(LPCSTR text, size_t limit) {
  return text ? Utf8FromCodePage(std::string(text, BoundedLength(text, limit))) : std::string();
}

std::string ArgumentText(LPCWSTR text, size_t limit) {
  return text ? Utf8FromUtf16(text, BoundedLength(text, limit)) : std::string();
}

void CopyResult(LPSTR buffer, const std::string& text) {
  if (!buffer) return;
  const std::string ansi = CodePageFromUtf8(text.substr(0, text.find('\0')));
  std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
}

void CopyResult(LPWSTR buffer, const std::string& text) {
  if (!buffer) return;
  const WideText wide = Utf16FromUtf8(text.substr(0, text.find('\0')));
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
}
