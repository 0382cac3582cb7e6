// One run of the program, from the command line to the printed page.
#include "snapshot/run.h"

#include "snapshot/capture.h"
#include "snapshot/globals.h"
#include "snapshot/options.h"
#include "snapshot/options_dialog.h"
#include "snapshot/page.h"

int RunGlimmo(HINSTANCE instance, LPCSTR command_line) {
  ProgramInstance = instance;
  // What the run holds past its capture is given back here, the program's
  // end: the palette copy first, then the printer's handles.
  ChosenPrinter printer;
  SnapshotRun run;
  TakeSnapshot(&run, CommandLineTail(command_line));
  return 0;
}

void TakeSnapshot(SnapshotRun* run, LPCSTR tail) {
  LoadSnapshotOptions();
  if (!tail || !*tail) {
    RequestDefaultPrinter();
  } else if (DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(IDD_OPTIONS), nullptr,
                             OptionsDialogProc, 0) == 0) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  if (!PrinterChoice.hDC) {
    MessageBoxA(nullptr, "Nessuna stampante selezionata!", "Glimmo", MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  Sleep(kPauseBeforeCaptureMs);
  PrintSnapshot(run, GetForegroundWindow(), PrinterChoice.hDC);
}

WORD PrintSnapshot(SnapshotRun* run, HWND window, HDC printer) noexcept {
  UniqueGlobal dib;
  {
    CaptureSurfaces capture;
    capture.bitmap.reset(CaptureForegroundWindow(&capture, window, SnapshotOptions.EntireWindow));
    run->palette.reset(CopySystemPalette());
    dib.reset(MakeDibFromBitmap(capture.bitmap.get(), run->palette.get()));
  }
  // The capture is given back: the print, where the memory peaks, holds only
  // the copy, which goes once its page is printed. (Nothing here throws:
  // platform calls only, so the function keeps no unwinding path.)
  return PrintDibPage(dib.get(), printer, kSnapshotDocumentName);
}

ChosenPrinter::~ChosenPrinter() {
  // Released device context first, then the device-mode and device-names
  // blocks (owners go in the reverse order of their declaration).
  UniqueGlobal names(PrinterChoice.hDevNames);
  UniqueGlobal mode(PrinterChoice.hDevMode);
  UniqueDC dc(PrinterChoice.hDC);
  PrinterChoice.hDC = nullptr;
  PrinterChoice.hDevMode = PrinterChoice.hDevNames = nullptr;
}
