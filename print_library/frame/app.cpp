#include "print_library/frame/app.h"

#include "print_library/korvel_state.h"

namespace {
HINSTANCE g_module = nullptr;
long g_live_ole_objects = 0;
}  // namespace

bool PrintLibraryApp::InitInstance() {
  // OLE first (its failure is ignored), then control containment so dialogs
  // can host ActiveX controls, then COM on the loading thread (result ignored).
  ole_initialised_ = SUCCEEDED(OleInitialize(nullptr));
  control_containment_ = true;
  CoInitialize(nullptr);
  // The library has no class factories to register.
  return true;
}

int PrintLibraryApp::ExitInstance() {
  if (ole_initialised_) OleUninitialize();
  ole_initialised_ = false;
  control_containment_ = false;
  return 0;
}

PrintLibraryApp& TheApp() {
  static PrintLibraryApp app;
  return app;
}

bool LibraryProcessAttach(HINSTANCE module) {
  g_module = module;
  ResetProcessState();
  g_live_ole_objects = 0;
  return TheApp().InitInstance();
}

void LibraryProcessDetach() {
  TheApp().ExitInstance();
  ResetProcessState();
}

HINSTANCE LibraryModule() { return g_module; }

void AddLiveOleObject() { ++g_live_ole_objects; }
void ReleaseLiveOleObject() {
  if (g_live_ole_objects > 0) --g_live_ole_objects;
}
long LiveOleObjects() { return g_live_ole_objects; }

HRESULT ClassObjectAnswer(void** out) {
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadAnswer() { return LiveOleObjects() > 0 ? S_FALSE : S_OK; }
