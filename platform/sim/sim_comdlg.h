// Simulated print common dialog: PrintDlgA returning the default printer
// without showing anything, and the print setup dialog that a test answers.
// Printers are known by name, each with the metrics of the device context the
// dialog hands out for it.
#pragma once

#include "platform/sim/sim_types.h"
#include "platform/sim/sim_gdi.h"

// The device-names record and the dialogs' error are shared with the
// page-setup dialog's area.
#include "platform/sim/sim_pagesetup.h"

#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400

typedef struct tagPDA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  void* lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
} PRINTDLGA, *LPPRINTDLGA;

// Nonzero when the dialog (or the default request) filled the record. The
// default request refuses a record that holds blocks already
// (PDERR_RETDEFFAILURE) and fails without a default printer
// (PDERR_NODEFAULTPRN).
BOOL PrintDlgA(LPPRINTDLGA record);
