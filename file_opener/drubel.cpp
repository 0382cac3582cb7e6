#include "file_opener/drubel.h"

extern "C" HINSTANCE __cdecl VediFile(LPCSTR path) {
  HWND desktop = GetDesktopWindow();
  return ShellExecuteA(desktop, "Open", path, NULL, NULL, SW_SHOWNORMAL);
}

// The library keeps no state: nothing to do on any notification, and loading
// never fails on its account.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
