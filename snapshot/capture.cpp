// Capture of the window in front into a bitmap in the screen's format, and
// its conversion into a device-independent bitmap held in one movable block
// (header, colour table, bottom-up pixel rows).
#include <cstring>

#include "snapshot/capture.h"

namespace {
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER must be 40 bytes");
static_assert(sizeof(void*) != 4 || sizeof(BITMAP) == 24, "BITMAP must be 24 bytes");
}  // namespace

HBITMAP CaptureForegroundWindow(CaptureSurfaces* capture, HWND window, int entire_window) {
  RECT w = {}, desktop = {}, s = {}, r = {};
  GetWindowRect(window, &w);
  GetWindowRect(GetDesktopWindow(), &desktop);
  if (entire_window) {
    s = w;
  } else {
    RECT client = {};
    GetClientRect(window, &client);
    POINT bottom_right = {client.right, client.bottom};
    ClientToScreen(window, &bottom_right);
    POINT top_left = {client.left, client.top};
    ClientToScreen(window, &top_left);
    s = RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
  }
  IntersectRect(&r, &s, &desktop);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Nothing of the window is on the screen: there is nothing to capture.
  if (width <= 0 || height <= 0) return nullptr;

  capture->window_dc = WholeWindowDC(window);
  if (!capture->window_dc) return nullptr;
  capture->memory_dc.reset(CreateCompatibleDC(capture->window_dc.get()));
  if (!capture->memory_dc) return nullptr;
  HDC memory = capture->memory_dc.get();
  SetBkColor(memory, 0);
  UniqueBitmap bitmap(CreateCompatibleBitmap(capture->window_dc.get(), width, height));
  if (!bitmap) return nullptr;
  HGDIOBJ previous = SelectObject(memory, bitmap.get());
  // The window's DC has its origin at the window's top-left corner, also when
  // only the client area is captured.
  BitBlt(memory, 0, 0, width, height, capture->window_dc.get(), r.left - w.left, r.top - w.top,
         SRCCOPY);
  SelectObject(memory, previous);
  return bitmap.release();
}

uint64_t ScreenColorCount(HDC dc) {
  int planes = GetDeviceCaps(dc, PLANES);
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  int64_t power = static_cast<int64_t>(planes) * bits;
  if (power <= 0) return 1;
  if (power > 63) return UINT64_MAX;
  return uint64_t{1} << power;
}

HPALETTE CopySystemPalette() {
  UniqueWindowDC screen = ScreenDC();
  if (!screen) return nullptr;
  const uint64_t n = ScreenColorCount(screen.get());
  // A screen of more than 8 bits per pixel has no system palette to repeat,
  // and its colour count does not fit the palette record.
  if (n > 256) return nullptr;
  UniqueGlobal block = AllocMoveableBlock(8 + 4 * static_cast<SIZE_T>(n));
  if (!block) return nullptr;
  BlockLock<LOGPALETTE> record(block.get());
  if (!record) return nullptr;
  record.get()->palVersion = 0x300;
  record.get()->palNumEntries = static_cast<WORD>(n);
  GetSystemPaletteEntries(screen.get(), 0, static_cast<UINT>(n), record.get()->palPalEntry);
  return CreatePalette(record.get());
}

WORD DibBitCount(WORD planes, WORD bits_per_pixel) {
  // A 16-bit product: unsigned, so large operands wrap instead of overflowing.
  const WORD n = static_cast<WORD>(static_cast<unsigned>(planes) * bits_per_pixel);
  if (n <= 1) return 1;
  if (n <= 4) return 4;
  if (n <= 8) return 8;
  return 24;
}

DWORD DibRowBytes(WORD bit_count, LONG width) {
  if (width < 0) return 0;
  const uint64_t row = ((static_cast<uint64_t>(bit_count) * static_cast<uint64_t>(width) + 31) / 32) * 4;
  return row > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(row);
}

WORD DibColorCount(const BITMAPINFOHEADER* header) {
  if (header->biClrUsed) return static_cast<WORD>(header->biClrUsed);
  switch (header->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

WORD DibColorTableBytes(const BITMAPINFOHEADER* header) {
  return static_cast<WORD>(DibColorCount(header) * 4);
}

BYTE* DibPixelData(void* locked_dib) {
  BYTE* start = static_cast<BYTE*>(locked_dib);
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(locked_dib);
  return start + header->biSize + DibColorTableBytes(header);
}

namespace {

// The bitmap as a packed DIB in a new movable block, read through the screen's
// DC (with the palette realized in it) from the header filled so far; an
// empty owner, with every block freed, when a step fails.
UniqueGlobal ReadPackedDib(HDC screen, HBITMAP bitmap, BITMAPINFOHEADER header) {
  UniqueGlobal block =
      AllocMoveableBlock(sizeof(BITMAPINFOHEADER) + DibColorTableBytes(&header));
  if (!block) return UniqueGlobal();
  {
    BlockLock<BYTE> p(block.get());
    if (!p) return UniqueGlobal();
    std::memcpy(p.get(), &header, sizeof header);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight), nullptr,
              reinterpret_cast<BITMAPINFO*>(p.get()), DIB_RGB_COLORS);
    std::memcpy(&header, p.get(), sizeof header);
  }

  // The platform may leave the image size to us; computed wider than 32 bits
  // it would name a block smaller than the rows written into it.
  uint64_t image = header.biSizeImage;
  if (image == 0) {
    const DWORD row = DibRowBytes(header.biBitCount, header.biWidth);
    if (row == 0) return UniqueGlobal();  // a row wider than 32 bits can count
    image = static_cast<uint64_t>(row) * static_cast<DWORD>(header.biHeight);
  }
  const uint64_t total = sizeof(BITMAPINFOHEADER) + DibColorTableBytes(&header) + image;
  if (image > 0xFFFFFFFFu || total > static_cast<SIZE_T>(-1)) return UniqueGlobal();
  header.biSizeImage = static_cast<DWORD>(image);
  // A failed growth leaves the block as it was (and it is freed); a grown
  // block may have moved, and the owner takes its new handle.
  HGLOBAL grown = GlobalReAlloc(block.get(), static_cast<SIZE_T>(total), GMEM_MOVEABLE);
  if (!grown) return UniqueGlobal();
  block.release();
  block.reset(grown);

  BlockLock<BYTE> p(block.get());
  if (!p) return UniqueGlobal();
  std::memcpy(p.get(), &header, sizeof header);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight),
                             DibPixelData(p.get()), reinterpret_cast<BITMAPINFO*>(p.get()),
                             DIB_RGB_COLORS);
  p.unlock();
  if (rows == 0) return UniqueGlobal();
  return block;
}

}  // namespace

HGLOBAL MakeDibFromBitmap(HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap) return nullptr;
  BITMAP record = {};
  if (!GetObjectA(bitmap, sizeof record, &record)) return nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));

  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = record.bmWidth;
  header.biHeight = record.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = DibBitCount(record.bmPlanes, record.bmBitsPixel);
  header.biCompression = BI_RGB;

  UniqueWindowDC screen = ScreenDC();
  if (!screen) return nullptr;
  HPALETTE previous = SelectPalette(screen.get(), palette, FALSE);
  RealizePalette(screen.get());
  UniqueGlobal dib = ReadPackedDib(screen.get(), bitmap, header);
  SelectPalette(screen.get(), previous, TRUE);
  RealizePalette(screen.get());
  return dib.release();
}
