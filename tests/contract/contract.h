// The platform's contract: the behaviours of Windows that the suite's code and
// our simulation of Windows rely on, written once and compiled twice, against
// the simulation (native build) and against the real platform (a Wine host
// program). Where the two builds disagree, the simulation is wrong, or Wine
// differs from Windows and the case says so with WINDOWS_OR_WINE.
//
//   CONTRACT(registry_missing_level_is_not_found) {
//     HKEY key = nullptr;
//     SetLastError(kMarker);
//     CHECK_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(...));
//   }
//
// Each case starts on the rig's machine as rig::Begin leaves it and ends with
// rig::End, which puts back what the case may have changed. Arranging state
// that the platform's own calls cannot make (a key's security, a bitmap's
// pixels, an answered message box) goes through rig.h, one adapter per build.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win.h"
#ifdef _WIN32
#include <cderr.h>  // the common dialogs' error codes, which the product does not use
#endif
#include "tests/contract/rig.h"
#include "tests/wine/harness/wtest.h"

namespace contract {

// A last-error value no call sets by itself, set before a call so a test sees
// whether the call changed it.
constexpr DWORD kMarker = 0xDEADBEEF;

// Runs rig::Begin before a case's body and rig::End after it, also when a
// REQUIRE leaves the body early.
struct CaseScope {
  CaseScope() { rig::Begin(); }
  ~CaseScope() { rig::End(); }
};

// What Windows gives, or, on Wine, what Wine is known to give instead. Every
// use is printed when it applies, so a run lists the differences it relied on.
template <typename T>
T WindowsOrWine(const T& windows, const T& wine, const char* reason, const char* file, int line) {
  if (!rig::OnWine()) return windows;
  std::printf("  wine difference (%s:%d): %s\n", file, line, reason);
  return wine;
}
inline std::string WindowsOrWine(const char* windows, const char* wine, const char* reason,
                                 const char* file, int line) {
  return WindowsOrWine(std::string(windows), std::string(wine), reason, file, line);
}

// A wide text in the platform's WCHAR (wchar_t on Windows, char16_t in the
// simulation; 16 bits in both) from a UTF-16 literal.
using WideString = std::basic_string<WCHAR>;
inline WideString Wide(const char16_t* text) {
  WideString w;
  for (; *text; ++text) w.push_back(static_cast<WCHAR>(*text));
  return w;
}
// A wide text as UTF-8, for comparing with u8"..." and showing it (our own
// encoding, so a case does not check the platform with itself).
inline std::string Utf8(const WCHAR* w, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned long c = static_cast<unsigned short>(w[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned short>(w[++i]) - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
inline std::string Utf8(const WideString& w) { return Utf8(w.data(), w.size()); }
inline std::string Utf8(const WCHAR* w) {
  size_t n = 0;
  if (w)
    while (w[n]) ++n;
  return Utf8(w, n);
}

// Records the cases fill the same way.
inline PRINTDLGA PrintRequest(DWORD flags) {
  PRINTDLGA pd;
  std::memset(&pd, 0, sizeof pd);
  pd.lStructSize = sizeof pd;
  pd.Flags = flags;
  return pd;
}
// Empties the calling thread's queue (a WM_QUIT in it included), so that a
// wait sees only what a case posts.
inline void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

inline DOCINFOA Document(const char* name) {
  DOCINFOA doc;
  std::memset(&doc, 0, sizeof doc);
  doc.cbSize = sizeof doc;
  doc.lpszDocName = name;
  return doc;
}
inline BITMAPINFOHEADER DibHeader(LONG width, LONG height, WORD bit_count) {
  BITMAPINFOHEADER h;
  std::memset(&h, 0, sizeof h);
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bit_count;
  h.biCompression = BI_RGB;
  return h;
}

}  // namespace contract

#define WINDOWS_OR_WINE(windows, wine, reason) \
  ::contract::WindowsOrWine((windows), (wine), (reason), __FILE__, __LINE__)

#define CONTRACT_CAT2(a, b) a##b
#define CONTRACT_CAT(a, b) CONTRACT_CAT2(a, b)
#define CONTRACT(name)                                    \
  static void CONTRACT_CAT(contract_body_, name)();       \
  TEST(name) {                                            \
    ::contract::CaseScope contract_scope;                 \
    CONTRACT_CAT(contract_body_, name)();                 \
  }                                                       \
  static void CONTRACT_CAT(contract_body_, name)()
