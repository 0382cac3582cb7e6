// Glimmo's printer choice and its options dialog (resource IDD_OPTIONS).
#pragma once

#include "platform/win.h"
#include "snapshot/resource.h"

// Fills PrinterChoice afresh with the default printer, without showing anything.
void RequestDefaultPrinter();
// Dialog IDD_OPTIONS: the three options' check boxes, the chosen printer's
// name and the print setup button; ends with 1 on "&Ok", 0 on "&Annulla".
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
