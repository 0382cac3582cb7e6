// Glimmo's process-wide state: the three layout options, the printer choice
// that the run and the options dialog share, and the program's instance.
#pragma once

#include "platform/win.h"

// The three layout options; 1 on, 0 off. All on when the program starts.
struct SnapshotFlags {
  int FitToPage;
  int Center;
  int EntireWindow;
};
extern SnapshotFlags SnapshotOptions;

// The print-dialog record shared by the run and the options dialog; its hDC
// is the printer the snapshot goes to (null: no printer chosen).
extern PRINTDLGA PrinterChoice;
// The program's instance, for loading the dialog resource.
extern HINSTANCE ProgramInstance;
