// The one-page print job of a snapshot.
#pragma once

#include "platform/win.h"

// What PrintDibPage gives.
enum PrintStatus : WORD {
  kPrintDone = 0,
  kPrintLockFailed = 3,
  kPrintNoPrinter = 6,
  kPrintNothingDrawn = 9,
  kPrintStartDocFailed = 11,
  kPrintStartPageFailed = 14,
  kPrintEndPageFailed = 16,
  kPrintEndDocFailed = 17,
  kPrintNoDib = 20,
};

// Stretches the part of the DIB that falls inside `clip` onto `dest`;
// kPrintDone, or kPrintNothingDrawn when the platform drew no rows.
int PaintDibInRect(HDC dc, const RECT* dest, const RECT* clip, const BITMAPINFOHEADER* header,
                   const void* bits);
// Prints the packed DIB on one page of a document of that name (cut after 31
// characters), laid out by the run's options.
WORD PrintDibPage(HGLOBAL dib, HDC printer, LPCSTR document_name);
