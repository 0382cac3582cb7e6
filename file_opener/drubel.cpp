#include "file_opener/drubel.h"

#include "platform/code_page.h"
#include "platform/system_functions.h"
#include "platform/utf.h"

extern "C" HINSTANCE __cdecl VediFile(LPCSTR path) {
  HWND desktop = GetDesktopWindow();
  return ShellExecuteA(desktop, "Open", path, NULL, NULL, SW_SHOWNORMAL);
}

// The same with a UTF-16 path, passed on unchanged where the shell has its
// Unicode function (the NT family); on the 95/98 family, whose shell has none,
// the path in the code page (a character outside it cannot be named there).
extern "C" HINSTANCE __cdecl VediFileW(LPCWSTR path) {
  HWND desktop = GetDesktopWindow();
  static const WCHAR kOpen[] = {'O', 'p', 'e', 'n', 0};
  if (UnicodeSystem()) {
    if (auto execute = SystemFunction<decltype(&ShellExecuteW)>("shell32.dll", "ShellExecuteW"))
      return execute(desktop, kOpen, path, NULL, NULL, SW_SHOWNORMAL);
  }
  if (!path) return ShellExecuteA(desktop, "Open", NULL, NULL, NULL, SW_SHOWNORMAL);
  const std::string ansi = CodePageFromUtf8(Utf8FromUtf16(path));
  return ShellExecuteA(desktop, "Open", ansi.c_str(), NULL, NULL, SW_SHOWNORMAL);
}

// The library keeps no state: nothing to do on any notification, and loading
// never fails on its account.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
