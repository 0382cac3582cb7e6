// One run of the program, from the command line to the printed page.
#include "snapshot/glimmo.h"

int RunGlimmo(HINSTANCE instance, LPCSTR command_line) {
  ProgramInstance = instance;
  // Everything the run obtains is held until here, the program's end: the
  // snapshot's handles first, then the printer's.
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
  Sleep(2000);
  PrintSnapshot(run, GetForegroundWindow(), PrinterChoice.hDC);
}

WORD PrintSnapshot(SnapshotRun* run, HWND window, HDC printer) {
  run->bitmap.reset(CaptureForegroundWindow(run, window, SnapshotOptions.EntireWindow));
  run->palette.reset(CopySystemPalette());
  run->dib.reset(MakeDibFromBitmap(run->bitmap.get(), run->palette.get()));
  return PrintDibPage(run->dib.get(), printer, "Glimmo!");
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
