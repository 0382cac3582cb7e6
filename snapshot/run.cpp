// One run of the program, from the command line to the printed page.
#include "snapshot/glimmo.h"

HBITMAP CapturedBitmap = nullptr;
HPALETTE SnapshotPalette = nullptr;
HGLOBAL SnapshotDib = nullptr;

int RunGlimmo(HINSTANCE instance, LPCSTR command_line) {
  ProgramInstance = instance;
  TakeSnapshot(CommandLineTail(command_line));
  ReleaseSnapshotRun();
  return 0;
}

void TakeSnapshot(LPCSTR tail) {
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
  CapturedBitmap = CaptureForegroundWindow(GetForegroundWindow(), SnapshotOptions.EntireWindow);
  SnapshotPalette = CopySystemPalette();
  SnapshotDib = MakeDibFromBitmap(CapturedBitmap, SnapshotPalette);
  PrintDibPage(SnapshotDib, PrinterChoice.hDC, "Glimmo!");
}

void ReleaseSnapshotRun() {
  if (SnapshotDib) GlobalFree(SnapshotDib);
  // The memory DC goes first: a bitmap still selected into it (its restoring
  // selection failed) cannot be deleted before.
  if (CaptureMemoryDC) DeleteDC(CaptureMemoryDC);
  if (SnapshotPalette) DeleteObject(SnapshotPalette);
  if (CapturedBitmap) DeleteObject(CapturedBitmap);
  if (CaptureWindowDC) ReleaseDC(CapturedWindow, CaptureWindowDC);
  if (PrinterChoice.hDC) DeleteDC(PrinterChoice.hDC);
  if (PrinterChoice.hDevMode) GlobalFree(PrinterChoice.hDevMode);
  if (PrinterChoice.hDevNames) GlobalFree(PrinterChoice.hDevNames);
  SnapshotDib = nullptr;
  SnapshotPalette = nullptr;
  CapturedBitmap = nullptr;
  CaptureMemoryDC = CaptureWindowDC = nullptr;
  CapturedWindow = nullptr;
  PrinterChoice.hDC = nullptr;
  PrinterChoice.hDevMode = PrinterChoice.hDevNames = nullptr;
}
