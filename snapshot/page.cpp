// Page layout and the one-page print job.
#include <climits>
#include <cstdint>
#include <cstring>

#include "snapshot/page.h"

#include "platform/owners.h"
#include "snapshot/capture.h"
#include "snapshot/globals.h"
#include "snapshot/layout.h"

namespace {

static_assert(sizeof(void*) != 4 || sizeof(DOCINFOA) == 20, "DOCINFOA must be 20 bytes");

// Truncation toward zero, held inside the signed 32-bit range.
LONG Truncate(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<LONG>(v);
}

// a x b x c / (d x e) in double precision, truncated; 0 when the divisor is 0.
LONG Scaled(double a, double b, double c, double d, double e) {
  const double divisor = d * e;
  if (divisor == 0) return 0;
  return Truncate(a * b * c / divisor);
}

// Whole inches of a printable length. An area under one inch (or a device
// that reports no resolution) counts as one inch, so the fit still has a
// pixels-per-inch figure to compare.
int WholeInches(int pixels, int per_inch) {
  int inches = per_inch > 0 ? pixels / per_inch : 0;
  return inches > 0 ? inches : 1;
}

}  // namespace

RECT LayoutForPage(int printable_width, int printable_height, int pixels_per_inch_x,
                   int pixels_per_inch_y, DWORD snapshot_width, DWORD snapshot_height,
                   int fit_to_page, int center) {
  LONG width, height;
  if (fit_to_page) {
    // The snapshot's pixels per whole printable inch, across and down, tell
    // which dimension limits: the one with more of them fills the page.
    const DWORD inches_across = static_cast<DWORD>(WholeInches(printable_width, pixels_per_inch_x));
    const DWORD inches_down = static_cast<DWORD>(WholeInches(printable_height, pixels_per_inch_y));
    const DWORD snapshot_per_inch_across = snapshot_width / inches_across;
    const DWORD snapshot_per_inch_down = snapshot_height / inches_down;
    if (snapshot_per_inch_across < snapshot_per_inch_down) {
      height = printable_height;
      width = Scaled(pixels_per_inch_x, printable_height, snapshot_width, pixels_per_inch_y,
                     snapshot_height);
    } else {
      width = printable_width;
      height = Scaled(pixels_per_inch_y, printable_width, snapshot_height, pixels_per_inch_x,
                      snapshot_width);
    }
  } else {
    // One printer pixel per snapshot pixel across; down, as many printer
    // pixels as match one across in length, taken as a whole number.
    width = Truncate(static_cast<double>(snapshot_width));
    // In 64 bits: INT_MIN / -1 does not fit (and traps on x86).
    const int64_t down_per_across =
        pixels_per_inch_x != 0 ? static_cast<int64_t>(pixels_per_inch_y) / pixels_per_inch_x : 0;
    height = Truncate(static_cast<double>(snapshot_height) * static_cast<double>(down_per_across));
  }
  if (center) {
    const LONG left = Truncate((static_cast<double>(printable_width) - width) / 2);
    const LONG top = Truncate((static_cast<double>(printable_height) - height) / 2);
    return RECT{left, top, Truncate(static_cast<double>(left) + width),
                Truncate(static_cast<double>(top) + height)};
  }
  return RECT{0, 0, width, height};
}

RECT ComputePageLayout(HDC printer, DWORD snapshot_width, DWORD snapshot_height, int fit_to_page,
                       int center) {
  const int printable_width = GetDeviceCaps(printer, HORZRES);
  const int printable_height = GetDeviceCaps(printer, VERTRES);
  const int pixels_per_inch_x = GetDeviceCaps(printer, LOGPIXELSX);
  const int pixels_per_inch_y = GetDeviceCaps(printer, LOGPIXELSY);
  return LayoutForPage(printable_width, printable_height, pixels_per_inch_x, pixels_per_inch_y,
                       snapshot_width, snapshot_height, fit_to_page, center);
}

int PaintDibInRect(HDC dc, const RECT* dest, const RECT* clip, const BITMAPINFOHEADER* header,
                   const void* bits) {
  // Destination pixels per snapshot pixel, across and down.
  const double scale_x = static_cast<double>(dest->right - dest->left) / header->biWidth;
  const double scale_y = static_cast<double>(dest->bottom - dest->top) / header->biHeight;
  RECT part = {};
  IntersectRect(&part, dest, clip);
  if (IsRectEmpty(&part)) return kPrintDone;
  // The snapshot's corners that map onto the part drawn, rounded.
  const LONG source_left = Truncate((part.left - dest->left) / scale_x + 0.5);
  const LONG source_top = Truncate((part.top - dest->top) / scale_y + 0.5);
  const LONG source_right = Truncate((part.right - part.left) / scale_x + source_left + 0.5);
  const LONG source_bottom = Truncate((part.bottom - part.top) / scale_y + source_top + 0.5);
  // The rows are stored bottom-up, so the source start counts from the bottom.
  const int rows = StretchDIBits(dc, part.left, part.top, part.right - part.left,
                                 part.bottom - part.top, source_left,
                                 header->biHeight - source_bottom, source_right - source_left,
                                 source_bottom - source_top, bits,
                                 reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS,
                                 SRCCOPY);
  return rows == 0 ? kPrintNothingDrawn : kPrintDone;
}

WORD PrintDibPage(HGLOBAL dib, HDC printer, LPCSTR document_name) {
  if (!dib) return kPrintNoDib;
  // Locked for the length of the print.
  BlockLock<void> locked(dib);
  if (!locked) return kPrintLockFailed;
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(locked.get());
  const BYTE* bits = DibPixelData(locked.get());
  if (!printer) return kPrintNoPrinter;
  SetStretchBltMode(printer, COLORONCOLOR);
  const RECT layout = ComputePageLayout(printer, static_cast<DWORD>(header->biWidth),
                                        static_cast<DWORD>(header->biHeight),
                                        SnapshotOptions.FitToPage, SnapshotOptions.Center);
  char name[32];
  const char* source = document_name ? document_name : "";
  size_t n = 0;
  while (n < sizeof name - 1 && source[n]) ++n;
  std::memcpy(name, source, n);
  name[n] = 0;
  DOCINFOA job = {};
  job.cbSize = sizeof(DOCINFOA);
  job.lpszDocName = name;

  WORD result;
  if (StartDocA(printer, &job) <= 0) {
    result = kPrintStartDocFailed;
  } else if (StartPage(printer) <= 0) {
    result = kPrintStartPageFailed;  // the document is left as it is
  } else {
    const RECT clip = layout;
    result = static_cast<WORD>(PaintDibInRect(printer, &layout, &clip, header, bits));
    if (EndPage(printer) <= 0) result = kPrintEndPageFailed;
    else if (EndDoc(printer) <= 0) result = kPrintEndDocFailed;
  }
  return result;
}
