// Texts in any script through the real Korvel.dll: the user's page-setup
// header and footer set in UTF-16 (as the browser's own page-setup dialog sets
// them) in scripts the ANSI code page does not hold, and requests of the ANSI
// and the Unicode entries. Its arguments are read from the UTF-16 command
// line, so that a Unix shell's UTF-8 words arrive whole.
//
//   any_script_host.exe arrange                  the user's settings (reliability's), then
//                                                the user's header and footer below
//   any_script_host.exe texts                    the user's header and footer exactly as
//                                                stored (type, UTF-16 bytes), and the journal
//   any_script_host.exe print-ansi A|B PAGE HEADER   KorvelExecWBPrint (texts in the code page)
//   any_script_host.exe print-wide A|B PAGE HEADER   KorvelExecWBPrintW
//   any_script_host.exe request HEADER           KorvelExecWBPrintW on printer B whose page
//                                                never completes (the script kills it)
//   any_script_host.exe query                    a new process's first call of the library
//                                                (KorvelGetPrinterNameW), then `texts`
//   any_script_host.exe hold                     keeps the prefix's session alive
//
// Exit code 0 when the export gave 1 (or the mode did what it says), else 1.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/wine/reliability/user_state.h"

namespace {

// The user's own texts: Greek, Chinese, an arrow, a middle dot and an omega;
// in Windows-1252 only "Page", the codes and the dot survive.
const char kUserHeader[] = "\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC &p \xE4\xB8\xAD\xE6\x96\x87";
const char kUserFooter[] = "Page &p \xE2\x86\x92 &P \xC2\xB7 \xCE\xA9";

using PrintA = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using PrintW = int(WINAPI*)(LPCWSTR, int, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, int, int, LPCWSTR);
using NameW = int(WINAPI*)(LPWSTR);

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return args;
  for (int i = 0; i < count; ++i) {
    args.push_back(Utf8FromUtf16(words[i], lstrlenW(words[i])));
  }
  LocalFree(words);
  return args;
}

WideText Wide(const std::string& utf8) { return Utf16FromUtf8(utf8); }

bool SetWideText(const char* name, const std::string& utf8) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, reliability::kPageSetupKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const WideText text = Wide(utf8), value_name = Wide(name);
  const LONG set = RegSetValueExW(key, value_name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

// A value as RegQueryValueExW gives it: its type and every byte, and the text
// it holds in UTF-8 for the reader.
std::string StoredText(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, reliability::kPageSetupKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "(no key)";
  const WideText value_name = Wide(name);
  DWORD type = 0, size = 0;
  std::string out = "(missing)";
  if (RegQueryValueExW(key, value_name.c_str(), nullptr, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    std::vector<BYTE> data(size + sizeof(WCHAR), 0);
    RegQueryValueExW(key, value_name.c_str(), nullptr, &type, data.data(), &size);
    char hex[4];
    out = "type=" + std::to_string(type) + " bytes=";
    for (DWORD i = 0; i < size; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", data[i]);
      out += hex;
    }
    const WCHAR* text = reinterpret_cast<const WCHAR*>(data.data());
    size_t units = size / sizeof(WCHAR);
    while (units && !text[units - 1]) --units;
    out += " text=\"" + Utf8FromUtf16(text, units) + "\"";
  }
  RegCloseKey(key);
  return out;
}

int Texts() {
  std::printf("header %s\n", StoredText("header").c_str());
  std::printf("footer %s\n", StoredText("footer").c_str());
  std::printf("journal %s\n", reliability::KeyExists(HKEY_CURRENT_USER, reliability::kJournalKey) ? "present" : "none");
  return 0;
}

std::string Printer(const std::string& which) { return which == "B" ? wtest::PrinterB() : wtest::PrinterA(); }

HMODULE Korvel() {
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  if (!korvel) std::printf("Korvel.dll could not be loaded (%lu)\n", GetLastError());
  return korvel;
}

// One silent print, one copy, portrait, the printer's own paper, the
// browser's margins, no footer.
int Print(bool wide, const std::string& which, const std::string& page, const std::string& header) {
  HMODULE korvel = Korvel();
  int result = -1;
  if (wide) {
    auto print = wtest::GetExport<PrintW>(korvel, "KorvelExecWBPrintW");
    if (print)
      result = print(Wide(page).c_str(), 0, L"", Wide(header).c_str(), L"", L"", 1, 1, Wide(Printer(which)).c_str());
  } else {
    auto print = wtest::GetExport<PrintA>(korvel, "KorvelExecWBPrint");
    if (print) result = print(page.c_str(), 0, "", header.c_str(), "", "", 1, 1, Printer(which).c_str());
  }
  std::printf("%s result=%d\n", wide ? "KorvelExecWBPrintW" : "KorvelExecWBPrint", result);
  return result == 1 ? 0 : 1;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  const std::string mode = args.size() > 1 ? args[1] : "";
  int rc = 2;
  if (mode == "arrange") {
    rc = reliability::ArrangeUser() && SetWideText("header", kUserHeader) && SetWideText("footer", kUserFooter) ? 0 : 1;
    std::printf("code page %u\n", GetACP());
    if (rc == 0) Texts();
  } else if (mode == "texts") {
    rc = Texts();
  } else if ((mode == "print-ansi" || mode == "print-wide") && args.size() == 5) {
    // The stand-in prints the page, not only logs it.
    SetEnvironmentVariableA("STANDIN_INSTANT", "0");
    rc = Print(mode == "print-wide", args[2], args[3], args[4]);
  } else if (mode == "request" && args.size() == 3) {
    // The document completes ten minutes after the navigation: the request
    // is held with its settings applied until the host is killed.
    SetEnvironmentVariableA("STANDIN_INSTANT", "1");
    SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
    std::printf("request-started\n");
    std::fflush(stdout);
    Print(true, "B", "about:blank", args[2]);
    std::printf("request-ended\n");
    rc = 0;
  } else if (mode == "query") {
    auto name = wtest::GetExport<NameW>(Korvel(), "KorvelGetPrinterNameW");
    WCHAR buffer[1024] = {0};
    rc = name && name(buffer) == 1 ? Texts() : 1;
    if (rc) std::printf("KorvelGetPrinterNameW failed\n");
  } else if (mode == "hold") {
    rc = wtest::HoldSession();
  } else {
    std::printf("usage: any_script_host arrange|texts|print-ansi A|B PAGE HEADER|print-wide A|B PAGE HEADER|"
                "request HEADER|query|hold\n");
  }
  std::fflush(stdout);
  return rc;
}
