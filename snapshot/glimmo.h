// Glimmo: prints a snapshot of the window in front on one page.
// A one-shot program on one thread: options from the registry, a printer
// (the default one, or one chosen in the options dialog), a pause, the
// capture into a device-independent bitmap, and a one-page print job.
#pragma once

#include <cstdint>

#include "platform/owners.h"
#include "platform/win.h"
#include "snapshot/resource.h"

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

// PrinterChoice's device context and blocks, which belong to the run: given
// back (and cleared from the record) when this owner goes.
class ChosenPrinter {
 public:
  ChosenPrinter() = default;
  ChosenPrinter(const ChosenPrinter&) = delete;
  ChosenPrinter& operator=(const ChosenPrinter&) = delete;
  ~ChosenPrinter();
};

// What a run's capture obtains, held until the run ends. The members go in
// the reverse order of their declaration: the snapshot's block, the memory
// DC (before the bitmap, which may still be selected into it), the palette,
// the bitmap, the window's DC.
struct SnapshotRun {
  UniqueWindowDC window_dc;
  UniqueBitmap bitmap;
  UniquePalette palette;
  UniqueDC memory_dc;
  UniqueGlobal dib;
};

// The options store under HKEY_LOCAL_MACHINE.
extern const char* const kOptionsKey;
enum { kRegistryTextSize = 256 };

// ---- Run and options ----

// The part of a full command line after the program's name and the blanks
// that follow it (a quoted name ends at the next quote; an unquoted one at
// the first character of code 32 or below).
LPCSTR CommandLineTail(LPCSTR command_line);
// The program: keeps the instance, runs the snapshot for the command line's
// tail and gives the exit code, which is always 0.
int RunGlimmo(HINSTANCE instance, LPCSTR command_line);
// One run; an empty tail prints at once on the default printer, any other
// shows the options dialog first. What it obtains goes into `run`.
void TakeSnapshot(SnapshotRun* run, LPCSTR tail);
// The run after its pause: captures the window, converts it and prints it on
// the printer; gives PrintDibPage's status.
WORD PrintSnapshot(SnapshotRun* run, HWND window, HDC printer);

void LoadSnapshotOptions();
// 1 and the value's text (cut after 255 characters) when it is a REG_SZ value
// of the key under HKEY_LOCAL_MACHINE; else 0 and the empty text.
int ReadRegistryText(LPCSTR key_path, LPCSTR value_name, char text[kRegistryTextSize]);
// 1 when the key was opened (or created volatile, with any missing key above
// it), the REG_SZ value written and the key closed.
int WriteRegistryText(LPCSTR key_path, LPCSTR value_name, LPCSTR text);
// Fills PrinterChoice afresh with the default printer, without showing anything.
void RequestDefaultPrinter();
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Capture and bitmap ----

// The window's pixels in a bitmap of the screen's format, which the caller
// owns; the window's DC and the memory DC go into `run`.
HBITMAP CaptureForegroundWindow(SnapshotRun* run, HWND window, int entire_window);
// 2 to the power (planes x bits per pixel) of a device.
uint64_t ScreenColorCount(HDC dc);
// A logical palette repeating the system palette; none on screens of more
// than 8 bits per pixel, which have no palette to repeat.
HPALETTE CopySystemPalette();
HGLOBAL MakeDibFromBitmap(HBITMAP bitmap, HPALETTE palette);

// The bit count of the bitmap made from a device bitmap of this format.
WORD DibBitCount(WORD planes, WORD bits_per_pixel);
// Bytes per pixel row, padded to 4 bytes; 0 for a negative width or a row
// that 32 bits cannot count.
DWORD DibRowBytes(WORD bit_count, LONG width);
WORD DibColorCount(const BITMAPINFOHEADER* header);
WORD DibColorTableBytes(const BITMAPINFOHEADER* header);
BYTE* DibPixelData(void* locked_dib);

// ---- Layout and printing ----

// Status codes of PrintDibPage.
enum : WORD {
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

// Where a w x h snapshot goes on a printable area of H x V pixels at LX x LY
// pixels per inch, relative to the printable area's top-left corner.
RECT LayoutForPage(int H, int V, int LX, int LY, DWORD w, DWORD h, int fit_to_page, int center);
RECT ComputePageLayout(HDC printer, DWORD w, DWORD h, int fit_to_page, int center);
int PaintDibInRect(HDC dc, const RECT* dest, const RECT* clip, const BITMAPINFOHEADER* header,
                   const void* bits);
WORD PrintDibPage(HGLOBAL dib, HDC printer, LPCSTR document_name);
