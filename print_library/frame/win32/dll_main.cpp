// The library's entry points on Windows: the loader's notifications and the
// three COM exports (no class factories: nothing to give out or register).
#include "platform/win.h"
#include "print_library/frame/app.h"
#include "print_library/frame/export_guard.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  return GuardedExport<BOOL>(FALSE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) return LibraryProcessAttach(instance) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH) LibraryProcessDetach();
    return TRUE;
  });
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  (void)clsid;
  (void)iid;
  return GuardedExport<HRESULT>(CLASS_E_CLASSNOTAVAILABLE, [&] { return ClassObjectAnswer(out); });
}

extern "C" HRESULT WINAPI DllCanUnloadNow(void) {
  return GuardedExport<HRESULT>(S_FALSE, [] { return CanUnloadAnswer(); });
}

extern "C" HRESULT WINAPI DllRegisterServer(void) { return S_OK; }
