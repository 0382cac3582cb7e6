// Glimmo's options: the store under HKEY_LOCAL_MACHINE, the default-printer
// request and the options dialog.
#pragma once

#include "platform/win.h"
#include "snapshot/resource.h"

// The options store under HKEY_LOCAL_MACHINE.
extern const char* const kOptionsKey;
enum { kRegistryTextSize = 256 };

void LoadSnapshotOptions();
// 1 and the value's text (cut after 255 characters) when it is a REG_SZ value
// of the key under HKEY_LOCAL_MACHINE; else 0 and the empty text.
int ReadRegistryText(LPCSTR key_path, LPCSTR value_name, char text[kRegistryTextSize]);
// 1 when the key was opened (or created volatile, with any missing key above
// it), the REG_SZ value written and the key closed.
int WriteRegistryText(LPCSTR key_path, LPCSTR value_name, LPCSTR text);
// Fills PrinterChoice afresh with the default printer, without showing anything.
void RequestDefaultPrinter();
// Dialog IDD_OPTIONS: the three options' check boxes, the chosen printer's
// name and the print setup button; ends with 1 on "&Ok", 0 on "&Annulla".
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
