// Page layout and the one-page print job.
#include <climits>
#include <cstdint>
#include <cstring>

#include "snapshot/glimmo.h"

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

RECT LayoutForPage(int H, int V, int LX, int LY, DWORD w, DWORD h, int fit_to_page, int center) {
  LONG width, height;
  if (fit_to_page) {
    const DWORD ix = static_cast<DWORD>(WholeInches(H, LX));
    const DWORD iy = static_cast<DWORD>(WholeInches(V, LY));
    const DWORD px = w / ix;
    const DWORD py = h / iy;
    if (px < py) {
      height = V;
      width = Scaled(LX, V, w, LY, h);
    } else {
      width = H;
      height = Scaled(LY, H, h, LX, w);
    }
  } else {
    width = Truncate(static_cast<double>(w));
    // In 64 bits: INT_MIN / -1 does not fit (and traps on x86).
    const int64_t ratio = LX != 0 ? static_cast<int64_t>(LY) / LX : 0;
    height = Truncate(static_cast<double>(h) * static_cast<double>(ratio));
  }
  if (center) {
    const LONG dx = Truncate((static_cast<double>(H) - width) / 2);
    const LONG dy = Truncate((static_cast<double>(V) - height) / 2);
    return RECT{dx, dy, Truncate(static_cast<double>(dx) + width),
                Truncate(static_cast<double>(dy) + height)};
  }
  return RECT{0, 0, width, height};
}

RECT ComputePageLayout(HDC printer, DWORD w, DWORD h, int fit_to_page, int center) {
  const int H = GetDeviceCaps(printer, HORZRES);
  const int V = GetDeviceCaps(printer, VERTRES);
  const int LX = GetDeviceCaps(printer, LOGPIXELSX);
  const int LY = GetDeviceCaps(printer, LOGPIXELSY);
  return LayoutForPage(H, V, LX, LY, w, h, fit_to_page, center);
}

int PaintDibInRect(HDC dc, const RECT* dest, const RECT* clip, const BITMAPINFOHEADER* header,
                   const void* bits) {
  const double sx = static_cast<double>(dest->right - dest->left) / header->biWidth;
  const double sy = static_cast<double>(dest->bottom - dest->top) / header->biHeight;
  RECT part = {};
  IntersectRect(&part, dest, clip);
  if (IsRectEmpty(&part)) return 0;
  const LONG x0 = Truncate((part.left - dest->left) / sx + 0.5);
  const LONG y0 = Truncate((part.top - dest->top) / sy + 0.5);
  const LONG x1 = Truncate((part.right - part.left) / sx + x0 + 0.5);
  const LONG y1 = Truncate((part.bottom - part.top) / sy + y0 + 0.5);
  // The rows are stored bottom-up, so the source start counts from the bottom.
  const int rows = StretchDIBits(dc, part.left, part.top, part.right - part.left,
                                 part.bottom - part.top, x0, header->biHeight - y1, x1 - x0,
                                 y1 - y0, bits, reinterpret_cast<const BITMAPINFO*>(header),
                                 DIB_RGB_COLORS, SRCCOPY);
  return rows == 0 ? kPrintNothingDrawn : 0;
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
