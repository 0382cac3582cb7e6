// Test-only controls of the simulated GDI: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_gdi.h"

namespace sim {
namespace gdi {

// The screen: size (also the desktop window's rectangle), colour format and
// resolution. Defaults: 1024 x 768, 1 plane of 32 bits, 96 x 96 dpi.
void SetScreen(int width, int height, int bits_per_pixel, int planes = 1);
void SetScreenDpi(int logpixels_x, int logpixels_y);

// Framebuffer contents in screen coordinates (outside the screen: ignored /
// black). On screens of 8 or fewer bits the colours are meant to be colours of
// the system palette, as a palette device shows nothing else.
void FillScreen(const RECT& rect, COLORREF color);

// The system palette (256 entries); starts as a fixed spread of colours whose
// first 16 are the classic VGA colours.
void SetSystemPaletteEntry(int index, COLORREF color);
COLORREF SystemPaletteEntry(int index);

// Whether the first GetDIBits without pixel buffer fills in biSizeImage
// (default yes) and biClrUsed (default no: it stays 0).
void SetFillsSizeImage(bool fills);
void SetFillsClrUsed(bool fills);

// Printer device contexts, as a print dialog hands them out.
struct PrinterMetrics {
  int horzres = 4960;
  int vertres = 7016;
  int logpixelsx = 600;
  int logpixelsy = 600;
  int physical_width = 5100;
  int physical_height = 7200;
  int offset_x = 70;
  int offset_y = 92;
};
HDC CreatePrinterDC(const std::string& printer, const PrinterMetrics& metrics);

struct Stretch {
  int x, y, width, height;
  int src_x, src_y, src_width, src_height;
  UINT usage;
  DWORD rop;
  int stretch_mode;           // the DC's mode at the time of the call
  BITMAPINFOHEADER header;    // copy of the header passed
  std::vector<RGBQUAD> colors;  // copy of its colour table
  std::vector<BYTE> bits;     // copy of the pixel rows (biSizeImage bytes, or the row rule)
};
struct Page {
  std::vector<Stretch> stretches;
  bool ended = false;
};
struct Document {
  HDC dc;
  std::string printer;  // the printer of the DC
  int cb_size;
  std::string name;
  bool has_output, has_datatype;
  DWORD type;
  std::vector<Page> pages;
  bool ended = false;
};
// Every document started on any printer DC, in order.
const std::vector<Document>& Documents();

// The colour of a pixel of a stretch's source in its own DIB, (x, y) counted
// from the top row.
COLORREF DibPixel(const BITMAPINFOHEADER& header, const RGBQUAD* colors, const BYTE* bits, int x,
                  int y);

// The bitmap selected into a memory DC (null for its initial stock bitmap).
HBITMAP SelectedBitmap(HDC dc);
// A bitmap's pixel, from the top-left; setting one keeps the nearest colour
// the bitmap's format holds.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
void SetBitmapPixel(HBITMAP bitmap, int x, int y, COLORREF color);
// Entries of a logical palette.
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette);

}  // namespace gdi
}  // namespace sim
