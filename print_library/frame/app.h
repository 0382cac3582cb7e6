// The application object and the library's start-up and shut-down.
#pragma once

#include "platform/win.h"
#include "print_library/base/library_module.h"

class PrintLibraryApp {
 public:
  // Start-up on the loading thread: OLE, then COM. Failures of OLE or COM are
  // ignored; the start-up itself always succeeds.
  bool InitInstance();
  // Shut-down: ends the COM and OLE initialisations that the start-up made,
  // where it runs on the thread that made them.
  int ExitInstance();

 private:
  bool ole_initialised_ = false;
  bool com_initialised_ = false;
  DWORD loading_thread_ = 0;
};

// Process attach: remembers the module and runs the start-up. False fails the load.
bool LibraryProcessAttach(HINSTANCE module);
// Process detach: the shut-down, then the process state emptied.
void LibraryProcessDetach();

// Live OLE objects of the library (control sites); DllCanUnloadNow answers
// S_FALSE while there are any.
void AddLiveOleObject();
void ReleaseLiveOleObject();

// The answers of the three COM entry points (the exports wrap these).
HRESULT ClassObjectAnswer(void** out);
HRESULT CanUnloadAnswer();
