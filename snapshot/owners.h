// What a run of Glimmo obtains, each kind held by an owner that gives it back.
#pragma once

#include "platform/owners.h"
#include "platform/win.h"

// PrinterChoice's device context and blocks, which belong to the run: given
// back (and cleared from the record) when this owner goes.
class ChosenPrinter {
 public:
  ChosenPrinter() = default;
  ChosenPrinter(const ChosenPrinter&) = delete;
  ChosenPrinter& operator=(const ChosenPrinter&) = delete;
  ~ChosenPrinter();
};

// What the capture obtains: the window's DC, the memory DC and the bitmap in
// the screen's format. Held only until the device-independent copy is made,
// so that the print, where the memory peaks, does not hold the bitmap as
// well. The members go in the reverse order of their declaration: the
// memory DC (before the bitmap, which may still be selected into it), the
// bitmap, the window's DC.
struct CaptureSurfaces {
  UniqueWindowDC window_dc;
  UniqueBitmap bitmap;
  UniqueDC memory_dc;
};

// What the run holds past the capture until it ends: the palette copy. (The
// snapshot's device-independent copy goes once its page is printed.)
struct SnapshotRun {
  UniquePalette palette;
};
