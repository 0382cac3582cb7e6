#include "print_library/frame/app.h"

#include "print_library/base/library_module.h"
#include "include/korvel.h"  // the declaration of the export defined here
#include "print_library/settings/process_state.h"

namespace {
long g_live_ole_objects = 0;

// The one application object of the process.
PrintLibraryApp& TheApp() {
  static PrintLibraryApp app;
  return app;
}
}  // namespace

bool PrintLibraryApp::InitInstance() {
  // OLE first (its failure is ignored), then COM on the loading thread
  // (result ignored). The frame's dialogs always contain their control:
  // there is no containment to switch on.
  ole_initialised_ = SUCCEEDED(OleInitialize(nullptr));
  // S_OK or S_FALSE each count once and are balanced at unload; a thread in
  // the multithreaded apartment refuses (RPC_E_CHANGED_MODE) and keeps its own.
  com_initialised_ = SUCCEEDED(CoInitialize(nullptr));
  // Both are the loading thread's: only that thread can end them.
  loading_thread_ = GetCurrentThreadId();
  // The library has no class factories to register.
  return true;
}

int PrintLibraryApp::ExitInstance() {
  // In the reverse order of the start-up, each only if it began: a thread
  // left with one initialisation too many could not enter the multithreaded
  // apartment after the library is gone. On the loading thread alone: the
  // unloading thread (FreeLibrary may come from any) has nothing of ours,
  // and ending its COM would take its own apartment away from it.
  if (GetCurrentThreadId() == loading_thread_) {
    if (com_initialised_) CoUninitialize();
    if (ole_initialised_) OleUninitialize();
  }
  com_initialised_ = false;
  ole_initialised_ = false;
  loading_thread_ = 0;
  return 0;
}

bool LibraryProcessAttach(HINSTANCE module) {
  RememberLibraryModule(module);
  ResetProcessState();
  g_live_ole_objects = 0;
  return TheApp().InitInstance();
}

void LibraryProcessDetach() {
  TheApp().ExitInstance();
  ResetProcessState();
}

void AddLiveOleObject() { ++g_live_ole_objects; }
void ReleaseLiveOleObject() {
  if (g_live_ole_objects > 0) --g_live_ole_objects;
}

HRESULT ClassObjectAnswer(void** out) {
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadAnswer() { return g_live_ole_objects > 0 ? S_FALSE : S_OK; }

// An export that does nothing, kept for the hosts that bind it.
extern "C" int WINAPI KorvelDummy(void) { return 0; }
