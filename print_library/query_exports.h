// The six settings queries: which margins, paper, orientation, copies and
// printer the next request uses when its caller passes none. Each answers
// from the remembered settings and, where they are unset, fetches the value
// from its home and remembers it. Output buffers have no size: they receive
// exactly the text and its terminating zero.
#pragma once

#include <string>

#include "platform/win.h"

extern "C" {
// Always 1; the buffer receives left|right|top|bottom in `unit`.
int WINAPI KorvelGetMargins(int unit, LPSTR buffer);
// 1, or 0 (buffer untouched); the buffer receives width|height in `unit`.
int WINAPI KorvelGetPaperSize(int unit, LPSTR buffer);
// 1, or 0 (buffer untouched); the buffer receives the paper's name.
int WINAPI KorvelGetPaperName(LPSTR buffer);
// 1 portrait, 2 landscape, 0 on failure.
int WINAPI KorvelGetOrientation(void);
// The number of copies, 0 on failure.
int WINAPI KorvelGetCopies(void);
// 1, or 0 (buffer untouched); the buffer receives the printer's name.
int WINAPI KorvelGetPrinterName(LPSTR buffer);
}

// The printer-name query into a text of ours: 1 and `name` set, or 0 with
// `name` untouched (the version check failed).
int QueryPrinterName(std::string* name);
