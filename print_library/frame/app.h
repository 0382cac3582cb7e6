// The application object and the library's start-up and shut-down.
#pragma once

#include "platform/win.h"

class PrintLibraryApp {
 public:
  // Start-up on the loading thread: OLE, control containment, COM. Failures of
  // OLE or COM are ignored; the start-up itself always succeeds.
  bool InitInstance();
  // Shut-down: ends the OLE initialisation that the start-up made.
  int ExitInstance();

  bool control_containment() const { return control_containment_; }
  bool ole_initialised() const { return ole_initialised_; }

 private:
  bool control_containment_ = false;
  bool ole_initialised_ = false;
};

// The one application object of the process.
PrintLibraryApp& TheApp();

// Process attach: remembers the module and runs the start-up. False fails the load.
bool LibraryProcessAttach(HINSTANCE module);
// Process detach: the shut-down, then the process state emptied.
void LibraryProcessDetach();

// The library's own module (null before attach).
HINSTANCE LibraryModule();

// Live OLE objects of the library (control sites); DllCanUnloadNow answers
// S_FALSE while this is not zero.
void AddLiveOleObject();
void ReleaseLiveOleObject();
long LiveOleObjects();

// The answers of the three COM entry points (the exports wrap these).
HRESULT ClassObjectAnswer(void** out);
HRESULT CanUnloadAnswer();
