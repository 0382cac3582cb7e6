// Simulated GDI: a screen of a chosen size, depth and resolution with a
// framebuffer of colours, window and screen device contexts over it, memory
// device contexts, compatible bitmaps, palettes (the system palette, logical
// palettes, the stock default palette), GetDIBits conversion, and printer
// device contexts of chosen metrics that record their documents, pages and
// stretches.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_types.h"

// GetDeviceCaps indexes.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RC_PALETTE 0x0100

#define SRCCOPY 0x00CC0020
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define BI_RGB 0
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define DEFAULT_PALETTE 15
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFu

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;

// A window's DC has its origin at the window's top-left corner (GetWindowDC)
// or its client area's (GetDC); both ask the window manager where the window
// is, so a GetWindowRect or ClientToScreen call follows them in the log.
HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ obj, int bytes, LPVOID out);
COLORREF SetBkColor(HDC dc, COLORREF color);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
UINT RealizePalette(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);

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
COLORREF ScreenPixel(int x, int y);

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
bool IsPrinterDC(HDC dc);
std::string PrinterOf(HDC dc);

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

// Kinds of device context, for tests of who holds what.
bool IsMemoryDC(HDC dc);
// The bitmap selected into a memory DC (null for its initial stock bitmap).
HBITMAP SelectedBitmap(HDC dc);
HPALETTE SelectedPalette(HDC dc);
bool IsBitmap(HGDIOBJ obj);
bool IsPalette(HGDIOBJ obj);
// A bitmap's pixel, from the top-left; setting one keeps the nearest colour
// the bitmap's format holds.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
void SetBitmapPixel(HBITMAP bitmap, int x, int y, COLORREF color);
// Entries of a logical palette.
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette);

}  // namespace gdi
}  // namespace sim
