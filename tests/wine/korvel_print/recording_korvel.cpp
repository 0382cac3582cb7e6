// A Korvel.dll of the tests: the Unicode entries KorvelPrint binds, each
// writing what it was given, as UTF-8, one call a line, into the file that
// KORVEL_RECORD_LOG names, and answering 1. It shows what KorvelPrint passes
// to the library whatever the library then makes of it. With
// KORVEL_RECORD_BOX set, each call first shows that text in a message box
// captioned as the library's and answers 0 once it is closed. Test fixture
// only.
#include <windows.h>

#include <string>

#include "platform/utf.h"

namespace {

std::string Env(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD n = GetEnvironmentVariableW(name, value, 4096);
  return n == 0 || n >= 4096 ? std::string() : Utf8FromUtf16(value, n);
}

// A value on the line: tabs and line breaks shown, so that each call is one line.
std::string Field(const char* name, LPCWSTR text) {
  std::string out = std::string("\t") + name + "=";
  if (!text) return out + "(null)";
  for (char c : Utf8FromUtf16(text)) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Number(const char* name, int value) { return std::string("\t") + name + "=" + std::to_string(value); }

void Record(const std::string& line) {
  const std::string path = Env(L"KORVEL_RECORD_LOG");
  if (path.empty()) return;
  HANDLE file = CreateFileW(Utf16FromUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD put = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  CloseHandle(file);
}

// 1, or 0 after the box the test asked for has been closed.
int Answer() {
  const std::string box = Env(L"KORVEL_RECORD_BOX");
  if (box.empty()) return 1;
  MessageBoxW(nullptr, Utf16FromUtf8(box).c_str(), L"Korvel", MB_OK | MB_ICONSTOP);
  Record("box closed");
  SetLastError(0);  // the box is the cause, not the record's file
  return 0;
}

int Text(LPWSTR buffer, const std::string& text) {
  const int result = Answer();
  if (result != 1) return result;
  const WideText wide = Utf16FromUtf8(text);
  for (size_t i = 0; i < wide.size(); ++i) buffer[i] = wide[i];
  buffer[wide.size()] = 0;
  return 1;
}

}  // namespace

extern "C" {

int WINAPI KorvelExecWBPrintW(LPCWSTR url, int dialog, LPCWSTR margins, LPCWSTR header, LPCWSTR footer,
                              LPCWSTR paper, int orientation, int copies, LPCWSTR printer) {
  Record("print" + Field("url", url) + Number("dialog", dialog) + Field("margins", margins) +
         Field("header", header) + Field("footer", footer) + Field("paper", paper) +
         Number("orientation", orientation) + Number("copies", copies) + Field("printer", printer));
  return Answer();
}

int WINAPI KorvelExecWBPreviewW(LPCWSTR url, LPCWSTR margins, LPCWSTR header, LPCWSTR footer, LPCWSTR paper,
                                int orientation, LPCWSTR printer) {
  Record("preview" + Field("url", url) + Field("margins", margins) + Field("header", header) +
         Field("footer", footer) + Field("paper", paper) + Number("orientation", orientation) +
         Field("printer", printer));
  return Answer();
}

int WINAPI KorvelExecWBPageSetupW(LPCWSTR margins, LPCWSTR paper, int orientation, LPCWSTR printer) {
  Record("pagesetup" + Field("margins", margins) + Field("paper", paper) + Number("orientation", orientation) +
         Field("printer", printer));
  return Answer();
}

int WINAPI KorvelGetMarginsW(int, LPWSTR buffer) { return Text(buffer, "000050|000050|000050|000050"); }
int WINAPI KorvelGetPaperSizeW(int, LPWSTR buffer) { return Text(buffer, "000827|001169"); }
int WINAPI KorvelGetPaperNameW(LPWSTR buffer) { return Text(buffer, "A4"); }
int WINAPI KorvelGetOrientation() { return 1; }
int WINAPI KorvelGetCopies() { return 1; }
int WINAPI KorvelGetPrinterNameW(LPWSTR buffer) {
  const std::string printer = Env(L"KORVEL_RECORD_PRINTER");
  return Text(buffer, printer.empty() ? "JP2 Pr\xE2\x86\x92" "B" : printer);
}

}  // extern "C"
