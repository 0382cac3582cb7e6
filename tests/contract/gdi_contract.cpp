// GDI as the suite relies on it: a true-colour screen and its palettes,
// compatible bitmaps, GetDIBits at every bit count the snapshot may ask for,
// the default printer's device context, its metrics and StretchDIBits on it.
#include <cstring>
#include <string>
#include <vector>

#include "tests/contract/contract.h"

namespace {

// Four by two pixels of colours every palette of the platform holds exactly.
const COLORREF kPattern[8] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                              RGB(128, 128, 128), RGB(0, 0, 255),     RGB(255, 255, 0), RGB(0, 0, 128)};

COLORREF Rgb(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
  return text;
}

// The colour of pixel (x, y), counted from the top, of a bottom-up DIB.
COLORREF DibColor(const BITMAPINFO* info, const BYTE* bits, int x, int y) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const DWORD row = ((h.biBitCount * static_cast<DWORD>(h.biWidth) + 31) / 32) * 4;
  const BYTE* line = bits + static_cast<size_t>(h.biHeight - 1 - y) * row;
  if (h.biBitCount <= 8) {
    const size_t bit = static_cast<size_t>(x) * h.biBitCount;
    const unsigned index = (line[bit / 8] >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
    return Rgb(info->bmiColors[index]);
  }
  if (h.biBitCount == 16) {
    const WORD v = static_cast<WORD>(line[x * 2] | (line[x * 2 + 1] << 8));
    return RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
  }
  const int step = h.biBitCount / 8;
  return RGB(line[x * step + 2], line[x * step + 1], line[x * step]);
}

// A palette device's colours, as GetDIBits with DIB_RGB_COLORS reduces to.
COLORREF Nearest(COLORREF c, const RGBQUAD* table, int n) {
  COLORREF best = 0;
  long best_d = -1;
  for (int i = 0; i < n; ++i) {
    const long dr = GetRValue(c) - table[i].rgbRed, dg = GetGValue(c) - table[i].rgbGreen,
               db = GetBValue(c) - table[i].rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = Rgb(table[i]);
    }
  }
  return best;
}

HBITMAP PatternBitmap(HDC screen) {
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 2);
  if (bitmap) rig::PaintBitmap(bitmap, 4, 2, kPattern);
  return bitmap;
}

}  // namespace

// The rig's screen shows true colour: no palette, no system palette entries.
CONTRACT(gdi_true_colour_screen_has_no_palette) {
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  CHECK(bits > 8);
  CHECK_EQ(0, GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
  CHECK_EQ(0, GetDeviceCaps(screen, SIZEPALETTE));
  CHECK_EQ(-1, GetDeviceCaps(screen, NUMCOLORS));
  PALETTEENTRY entries[256];
  CHECK_EQ(0u, GetSystemPaletteEntries(screen, 0, 256, entries));
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
}

// A logical palette selects into the screen's DC and back; the stock
// default palette is what a fresh DC holds.
CONTRACT(gdi_palette_selects_into_a_true_colour_screen_dc) {
  struct {
    WORD version, count;
    PALETTEENTRY entries[4];
  } record = {0x300, 4, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
  REQUIRE(palette != nullptr);
  WORD count = 0;
  CHECK_EQ(static_cast<int>(sizeof(WORD)), GetObjectA(palette, sizeof count, &count));
  CHECK_EQ(4, count);
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  HPALETTE previous = SelectPalette(screen, palette, FALSE);
  CHECK(previous == GetStockObject(DEFAULT_PALETTE));
  // Nothing of it is mapped into a system palette the screen does not have.
  CHECK_EQ(0u, RealizePalette(screen));
  CHECK(SelectPalette(screen, previous, TRUE) == palette);
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
  CHECK(DeleteObject(palette));
}

// Compatible bitmaps take the device's format; a memory DC starts with a
// one-pixel monochrome bitmap, so a bitmap compatible with it is monochrome.
CONTRACT(gdi_compatible_bitmaps_take_the_device_format) {
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  HBITMAP colour = CreateCompatibleBitmap(screen, 5, 3);
  REQUIRE(colour != nullptr);
  BITMAP bm;
  std::memset(&bm, 0, sizeof bm);
  CHECK_EQ(static_cast<int>(sizeof bm), GetObjectA(colour, sizeof bm, &bm));
  CHECK_EQ(5, bm.bmWidth);
  CHECK_EQ(3, bm.bmHeight);
  CHECK_EQ(bits, bm.bmBitsPixel);
  CHECK_EQ(1, bm.bmPlanes);
  CHECK_EQ(((5 * bits + 15) / 16) * 2, bm.bmWidthBytes);
  HDC memory = CreateCompatibleDC(screen);
  REQUIRE(memory != nullptr);
  HBITMAP mono = CreateCompatibleBitmap(memory, 5, 3);
  REQUIRE(mono != nullptr);
  CHECK_EQ(static_cast<int>(sizeof bm), GetObjectA(mono, sizeof bm, &bm));
  CHECK_EQ(1, bm.bmBitsPixel);
  CHECK(DeleteObject(mono));
  CHECK(DeleteObject(colour));
  CHECK(DeleteDC(memory));
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
}

// GetDIBits converts a bitmap of the screen's format into each DIB format:
// the rows bottom-up, the size of the image, the colour table, the pixels.
CONTRACT(gdi_get_dibits_converts_to_every_bit_count) {
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  HBITMAP bitmap = PatternBitmap(screen);
  REQUIRE(bitmap != nullptr);
  for (WORD bit_count : {1, 4, 8, 16, 24, 32}) {
    wtest::Note(std::to_string(bit_count) + " bits");
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0xEE);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader = contract::DibHeader(4, 2, bit_count);
    const DWORD row = ((bit_count * 4u + 31) / 32) * 4;
    // Without a pixel buffer: the header and colour table are filled in.
    CHECK(GetDIBits(screen, bitmap, 0, 2, nullptr, info, DIB_RGB_COLORS) != 0);
    CHECK_EQ(row * 2, info->bmiHeader.biSizeImage);
    CHECK_EQ(0u, info->bmiHeader.biClrUsed);
    std::vector<BYTE> bits(row * 2 + 8, 0xCC);
    CHECK_EQ(2, GetDIBits(screen, bitmap, 0, 2, bits.data(), info, DIB_RGB_COLORS));
    CHECK_EQ(0xCC, bits[row * 2]);
    const int colours = bit_count <= 8 ? 1 << bit_count : 0;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        COLORREF want = kPattern[y * 4 + x];
        if (bit_count <= 8) want = Nearest(want, info->bmiColors, colours);
        if (bit_count == 16) want &= 0xF8F8F8;
        CHECK_STR(Hex(want), Hex(DibColor(info, bits.data(), x, y)));
      }
  }
  CHECK(DeleteObject(bitmap));
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
}

// A bitmap still selected into a memory DC converts all the same.
CONTRACT(gdi_get_dibits_of_a_bitmap_selected_into_a_dc) {
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  HBITMAP bitmap = PatternBitmap(screen);
  REQUIRE(bitmap != nullptr);
  HDC memory = CreateCompatibleDC(screen);
  REQUIRE(memory != nullptr);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  REQUIRE(previous != nullptr);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader = contract::DibHeader(4, 2, 24);
  BYTE bits[64];
  CHECK_EQ(2, GetDIBits(screen, bitmap, 0, 2, bits, &info, DIB_RGB_COLORS));
  CHECK_STR(Hex(kPattern[2]), Hex(DibColor(&info, bits, 2, 0)));
  CHECK_STR(Hex(kPattern[7]), Hex(DibColor(&info, bits, 3, 1)));
  CHECK(SelectObject(memory, previous) == bitmap);
  CHECK(DeleteDC(memory));
  CHECK(DeleteObject(bitmap));
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
}

// The colour tables a true-colour bitmap converts with are fixed ones, not
// the palette selected into the DC: black and white; the sixteen VGA
// colours; the twenty static colours around a cube of 8 reds, 8 greens and
// 4 blues.
CONTRACT(gdi_get_dibits_colour_tables_of_a_true_colour_bitmap) {
  const COLORREF statics[20] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),
      RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
      RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),
      RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  const COLORREF vga[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                            RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  struct {
    WORD version, count;
    PALETTEENTRY entries[4];
  } record = {0x300, 4, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
  REQUIRE(palette != nullptr);
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  HBITMAP bitmap = PatternBitmap(screen);
  REQUIRE(bitmap != nullptr);
  for (bool custom : {false, true}) {
    HPALETTE previous = custom ? SelectPalette(screen, palette, FALSE) : nullptr;
    for (WORD bit_count : {1, 4, 8}) {
      std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
      auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
      info->bmiHeader = contract::DibHeader(4, 2, bit_count);
      BYTE bits[64];
      CHECK_EQ(2, GetDIBits(screen, bitmap, 0, 2, bits, info, DIB_RGB_COLORS));
      for (int i = 0; i < (1 << bit_count); ++i) {
        COLORREF want = 0;
        if (bit_count == 1) want = i ? RGB(255, 255, 255) : RGB(0, 0, 0);
        if (bit_count == 4) want = vga[i];
        if (bit_count == 8)
          want = i < 10 ? statics[i]
                 : i >= 246 ? statics[i - 236]
                            : RGB((i & 7) * 0x20, ((i >> 3) & 7) * 0x20, ((i >> 6) & 3) * 0x40);
        if (Rgb(info->bmiColors[i]) != want)
          wtest::Note(std::to_string(bit_count) + " bits, entry " + std::to_string(i) + (custom ? ", custom palette" : ""));
        CHECK_STR(Hex(want), Hex(Rgb(info->bmiColors[i])));
      }
    }
    if (custom) SelectPalette(screen, previous, TRUE);
  }
  CHECK(DeleteObject(bitmap));
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
  CHECK(DeleteObject(palette));
}

// The default printer's DC, as PrintDlgA hands it out without a dialog.
CONTRACT(gdi_default_printer_dc_describes_its_page) {
  PRINTDLGA pd = contract::PrintRequest(PD_RETURNDEFAULT | PD_RETURNDC);
  REQUIRE(PrintDlgA(&pd));
  REQUIRE(pd.hDC != nullptr);
  REQUIRE(pd.hDevNames != nullptr);
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
  REQUIRE(names != nullptr);
  CHECK_STR(rig::PrinterA(), reinterpret_cast<const char*>(names) + names->wDeviceOffset);
  GlobalUnlock(pd.hDevNames);
  HDC dc = pd.hDC;
  const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  const int dpi_x = GetDeviceCaps(dc, LOGPIXELSX), dpi_y = GetDeviceCaps(dc, LOGPIXELSY);
  const int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int off_x = GetDeviceCaps(dc, PHYSICALOFFSETX), off_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  wtest::Note("printable " + std::to_string(horz) + "x" + std::to_string(vert) + " at " +
              std::to_string(dpi_x) + "x" + std::to_string(dpi_y) + " dpi, paper " + std::to_string(width) +
              "x" + std::to_string(height) + ", offset " + std::to_string(off_x) + "," + std::to_string(off_y) +
              ", " + std::to_string(GetDeviceCaps(dc, HORZSIZE)) + "x" +
              std::to_string(GetDeviceCaps(dc, VERTSIZE)) + " mm");
  CHECK(horz > 0 && vert > 0 && dpi_x > 0 && dpi_y > 0);
  CHECK(off_x >= 0 && off_x + horz <= width);
  CHECK(off_y >= 0 && off_y + vert <= height);
  CHECK(width * 254 / (dpi_x * 10) > 100);
  const int mm_x = GetDeviceCaps(dc, HORZSIZE), mm_y = GetDeviceCaps(dc, VERTSIZE);
  CHECK(mm_x * dpi_x * 10 / 254 <= horz + dpi_x / 25 && mm_x * dpi_x * 10 / 254 >= horz - dpi_x / 25);
  CHECK(mm_y * dpi_y * 10 / 254 <= vert + dpi_y / 25 && mm_y * dpi_y * 10 / 254 >= vert - dpi_y / 25);
  CHECK(DeleteDC(dc));
  CHECK(GlobalFree(pd.hDevMode) == nullptr);
  CHECK(GlobalFree(pd.hDevNames) == nullptr);
}

// StretchDIBits on a printer's page gives the rows it drew; the document
// comes out as one job.
CONTRACT(gdi_stretch_dibits_on_a_printer_page) {
  PRINTDLGA pd = contract::PrintRequest(PD_RETURNDEFAULT | PD_RETURNDC);
  REQUIRE(PrintDlgA(&pd));
  REQUIRE(pd.hDC != nullptr);
  DOCINFOA doc = contract::Document("Contract stretch");
  CHECK(StartDocA(pd.hDC, &doc) > 0);
  CHECK(StartPage(pd.hDC) > 0);
  CHECK(SetStretchBltMode(pd.hDC, COLORONCOLOR) != 0);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader = contract::DibHeader(4, 2, 24);
  BYTE bits[2 * 12];
  for (int i = 0; i < 8; ++i) {
    bits[(i / 4) * 12 + (i % 4) * 3] = GetBValue(kPattern[i]);
    bits[(i / 4) * 12 + (i % 4) * 3 + 1] = GetGValue(kPattern[i]);
    bits[(i / 4) * 12 + (i % 4) * 3 + 2] = GetRValue(kPattern[i]);
  }
  CHECK_EQ(2, StretchDIBits(pd.hDC, 100, 100, 400, 200, 0, 0, 4, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY));
  // Part of the rows: a count of rows drawn, not 0 (drivers differ in which).
  CHECK(StretchDIBits(pd.hDC, 100, 400, 400, 100, 0, 1, 4, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY) > 0);
  CHECK(EndPage(pd.hDC) > 0);
  CHECK(EndDoc(pd.hDC) > 0);
  CHECK(DeleteDC(pd.hDC));
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  CHECK_EQ(1, rig::AwaitPrinted(rig::PrinterA(), 1));
}

// BitBlt copies a device context's pixels to another at the place asked;
// SetBkColor gives the colour before (white at first); a window's whole DC
// is had and given back.
CONTRACT(gdi_blit_copies_pixels_and_background_colour_gives_the_one_before) {
  HDC screen = GetDC(nullptr);
  REQUIRE(screen != nullptr);
  HBITMAP source = PatternBitmap(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 6, 4);
  REQUIRE(source != nullptr);
  REQUIRE(target != nullptr);
  const std::vector<COLORREF> black(6 * 4, RGB(0, 0, 0));
  rig::PaintBitmap(target, 6, 4, black.data());
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  HGDIOBJ old_from = SelectObject(from, source);
  HGDIOBJ old_to = SelectObject(to, target);
  CHECK_EQ(RGB(255, 255, 255), SetBkColor(to, RGB(0, 0, 0)));
  CHECK_EQ(RGB(0, 0, 0), SetBkColor(to, RGB(0, 0, 0)));
  // The pattern's right half, to (1, 1) of the target.
  CHECK(BitBlt(to, 1, 1, 2, 2, from, 2, 0, SRCCOPY));
  SelectObject(to, old_to);
  SelectObject(from, old_from);
  BITMAPINFO info = {};
  info.bmiHeader = contract::DibHeader(6, 4, 24);
  std::vector<BYTE> bits(4 * ((6 * 3 + 3) / 4 * 4));
  REQUIRE_EQ(4, GetDIBits(screen, target, 0, 4, bits.data(), &info, DIB_RGB_COLORS));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool copied = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      const COLORREF want = copied ? kPattern[(y - 1) * 4 + 2 + (x - 1)] : RGB(0, 0, 0);
      CHECK_STR(Hex(want), Hex(DibColor(&info, bits.data(), x, y)));
    }
  DeleteDC(to);
  DeleteDC(from);
  DeleteObject(target);
  DeleteObject(source);
  CHECK_EQ(1, ReleaseDC(nullptr, screen));
  HWND window = rig::NewTopLevelWindow();
  REQUIRE(window != nullptr);
  HDC whole = GetWindowDC(window);
  CHECK(whole != nullptr);
  if (whole) CHECK_EQ(1, ReleaseDC(window, whole));
}
