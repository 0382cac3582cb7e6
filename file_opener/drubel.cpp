#include "file_opener/drubel.h"

#include "platform/system_functions.h"

extern "C" HINSTANCE __cdecl VediFile(LPCSTR path) {
  HWND desktop = GetDesktopWindow();
  return ShellExecuteA(desktop, "Open", path, NULL, NULL, SW_SHOWNORMAL);
}

// The same with a UTF-16 path, passed on unchanged where the shell has its
// Unicode function (the NT family); on the 95/98 family, whose shell has none,
// the path in the code page (a character outside it cannot be named there).
// Plain calls and one heap block: the library carries no string machinery.
extern "C" HINSTANCE __cdecl VediFileW(LPCWSTR path) {
  HWND desktop = GetDesktopWindow();
  static const WCHAR kOpen[] = {'O', 'p', 'e', 'n', 0};
  if (UnicodeSystem()) {
    if (auto execute = SystemFunction<decltype(&ShellExecuteW)>("shell32.dll", "ShellExecuteW"))
      return execute(desktop, kOpen, path, NULL, NULL, SW_SHOWNORMAL);
  }
  if (!path) return ShellExecuteA(desktop, "Open", NULL, NULL, NULL, SW_SHOWNORMAL);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, NULL, 0, NULL, NULL);
  HGLOBAL block = bytes > 0 ? GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes)) : NULL;
  if (!block) return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(SE_ERR_OOM));
  LPSTR ansi = static_cast<LPSTR>(block);
  WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, bytes, NULL, NULL);
  HINSTANCE result = ShellExecuteA(desktop, "Open", ansi, NULL, NULL, SW_SHOWNORMAL);
  GlobalFree(block);
  return result;
}

// The library keeps no state: nothing to do on any notification, and loading
// never fails on its account.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
