/*
 * Simulates the drawing layer in memory: a framebuffer for the screen, and bitmaps, palettes and
 * device contexts found by handle in the maps of one Gdi state. API functions report to sim::Enter
 * before they change anything, so a planned failure leaves that state as it was. Pixels are kept
 * as colours, top row first; a bitmap's depth limits them when they are written, and GetDIBits
 * packs them into device-independent rows. A printer context draws nothing: StartDocA, StartPage,
 * StretchDIBits, EndPage and EndDoc, in that order, build a Document record for tests to read.
 */
#include "platform/sim/control/gdi.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/spooler.h"
#include "platform/sim/control/user.h"

namespace {

struct Bitmap {
  int width = 1, height = 1, bits = 1, planes = 1;
  std::vector<COLORREF> px;  // top-down, width x height
  // Null for a stock bitmap even while selected, since many contexts may hold it at once.
  HDC selected_in = nullptr;
  bool stock = false;
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
  bool stock = false;
  // NewDc, SelectPalette and DropDc have to keep this balanced, because DeleteObject refuses a
  // palette while it is above zero.
  int selections = 0;  // device contexts it is selected into
};

enum class Kind { Screen, Window, Memory, Printer };

struct Dc {
  Kind kind = Kind::Screen;
  HWND wnd = nullptr;
  POINT origin{0, 0};  // screen position of the DC's (0, 0)
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  bool palette_background = false;
  COLORREF bk = RGB(255, 255, 255);
  int stretch_mode = BLACKONWHITE;
  sim::gdi::PrinterMetrics metrics;
  std::string printer;
  int doc = -1;  // index of the open document in Documents(), -1 for none
  DWORD job = 0;  // the open document's job in the spooler
  bool in_page = false;
};

struct Gdi {
  int width = 1024, height = 768, bits = 32, planes = 1;
  int dpi_x = 96, dpi_y = 96;
  std::vector<COLORREF> fb;
  COLORREF system_palette[256];
  bool fills_size_image = true;
  bool fills_clr_used = false;
  std::map<HDC, Dc> dcs;
  std::map<void*, Bitmap> bitmaps;
  std::map<void*, Palette> palettes;
  HPALETTE stock_palette = nullptr;
  HBITMAP stock_bitmap = nullptr;
  std::vector<sim::gdi::Document> documents;
};

Gdi& G() {
  static Gdi g;
  return g;
}

// Fills all 256 slots: 16 VGA colours, a 6 x 6 x 6 cube (216) and 24 greys from 8 to 238. Screens
// of 1 or 2 bits put their own 2 or 4 colours first. Relies on bits and planes being set already.
void DefaultSystemPalette(Gdi& g) {
  static const COLORREF vga[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  int bpp = g.bits * g.planes;
  if (bpp == 1) {
    g.system_palette[0] = RGB(0, 0, 0);
    g.system_palette[1] = RGB(255, 255, 255);
  } else if (bpp == 2) {
    for (int i = 0; i < 4; ++i) g.system_palette[i] = RGB(85 * i, 85 * i, 85 * i);
  } else {
    for (int i = 0; i < 16; ++i) g.system_palette[i] = vga[i];
  }
  int n = 16;
  for (int r = 0; r < 6; ++r)
    for (int gr = 0; gr < 6; ++gr)
      for (int b = 0; b < 6; ++b) g.system_palette[n++] = RGB(51 * r, 51 * gr, 51 * b);
  for (int i = 0; n < 256; ++i) g.system_palette[n++] = RGB(8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  if (bpp <= 2)
    for (int i = (bpp == 1 ? 2 : 4); i < 16; ++i) g.system_palette[i] = vga[i];
}

// Replaces the whole state, so handles from before stop resolving. The stock objects get new
// handles each time and are not passed to Acquire, so they never count as leaks.
void Fresh(Gdi& g) {
  g = Gdi();
  g.fb.assign(static_cast<size_t>(g.width) * g.height, 0);
  DefaultSystemPalette(g);
  g.stock_palette = static_cast<HPALETTE>(sim::NewHandle());
  Palette p;
  p.stock = true;
  // The twenty static colours of a palette device.
  static const BYTE stock[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (const auto& c : stock) p.entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  g.palettes[g.stock_palette] = p;
  g.stock_bitmap = static_cast<HBITMAP>(sim::NewHandle());
  Bitmap b;
  b.stock = true;
  b.px.assign(1, 0);
  g.bitmaps[g.stock_bitmap] = b;
}

struct ResetHook {
  ResetHook() {
    Fresh(G());
    sim::RegisterReset([] { Fresh(G()); });
  }
} reset_hook;

// The pointer refers into a std::map, so it survives the insertion of other contexts but not the
// removal of this one.
Dc* FindDc(HDC dc) {
  auto it = G().dcs.find(dc);
  return it == G().dcs.end() ? nullptr : &it->second;
}
Bitmap* FindBitmap(const void* h) {
  auto it = G().bitmaps.find(const_cast<void*>(h));
  return it == G().bitmaps.end() ? nullptr : &it->second;
}
Palette* FindPalette(const void* h) {
  auto it = G().palettes.find(const_cast<void*>(h));
  return it == G().palettes.end() ? nullptr : &it->second;
}
// Checks neither handle nor index: the caller has to pass a palette that exists and an index
// within it.
const PALETTEENTRY& FindPaletteEntry(const void* h, int i) { return FindPalette(h)->entries[i]; }

std::string Ptr(const void* p) {
  std::ostringstream o;
  o << p;
  return o.str();
}

int ScreenBits() { return G().bits * G().planes; }
bool PaletteDevice() { return ScreenBits() <= 8; }

int Abs(int v) { return v < 0 ? -v : v; }
// Squared and unweighted; the largest value, black against white, is 3 * 255 * 255 = 195075, which
// fits an int.
int Distance(COLORREF a, COLORREF b) {
  return Abs(GetRValue(a) - GetRValue(b)) * Abs(GetRValue(a) - GetRValue(b)) +
         Abs(GetGValue(a) - GetGValue(b)) * Abs(GetGValue(a) - GetGValue(b)) +
         Abs(GetBValue(a) - GetBValue(b)) * Abs(GetBValue(a) - GetBValue(b));
}

// The colour a bitmap of this format can hold nearest to c.
COLORREF Representable(COLORREF c, int bpp) {
  if (bpp >= 24) return c & 0xFFFFFF;
  if (bpp > 8) return c & 0xF8FCF8;  // 5-6-5
  // At 8 bits or less the choices are the first 2^bpp system palette entries, and a tie keeps the
  // lower index.
  int n = 1 << bpp;
  COLORREF best = G().system_palette[0];
  for (int i = 0; i < n; ++i)
    if (Distance(c, G().system_palette[i]) < Distance(c, best)) best = G().system_palette[i];
  return best;
}

// Every context holds a palette, the stock one if none is given, and the count taken here is
// returned by DropDc or SelectPalette.
HDC NewDc(const Dc& d, const std::string& what) {
  HDC h = static_cast<HDC>(sim::NewHandle());
  Dc copy = d;
  if (!copy.palette) copy.palette = G().stock_palette;
  FindPalette(copy.palette)->selections++;
  G().dcs[h] = copy;
  sim::Acquire(sim::Res::DC, h, what);
  return h;
}

// Undoes the selections first, so that the bitmap and palette can be deleted or selected elsewhere
// once the context is gone.
void DropDc(HDC h) {
  Dc* d = FindDc(h);
  if (!d) return;
  if (Bitmap* b = FindBitmap(d->bitmap)) b->selected_in = nullptr;
  if (Palette* p = FindPalette(d->palette)) p->selections--;
  G().dcs.erase(h);
  sim::Release(sim::Res::DC, h);
}

// The framebuffer's colour at a point of the screen (black outside it).
COLORREF ScreenPixel(int x, int y) {
  const Gdi& g = G();
  if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0;
  return g.fb[static_cast<size_t>(y) * g.width + x];
}

// For a window context, origin turns its own coordinates into screen ones: with origin (103, 122),
// point (2, 3) reads screen pixel (105, 125). Points outside the source read as black.
COLORREF SourcePixel(const Dc& d, int x, int y) {
  if (d.kind == Kind::Memory) {
    const Bitmap* b = FindBitmap(d.bitmap);
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
    return b->px[static_cast<size_t>(y) * b->width + x];
  }
  return ScreenPixel(d.origin.x + x, d.origin.y + y);
}

// Rows are padded to whole 32-bit units: 5 pixels at 24 bpp are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes.
DWORD RowBytes(int bpp, int width) {
  return ((static_cast<DWORD>(bpp) * static_cast<DWORD>(width) + 31) / 32) * 4;
}

// A nonzero biClrUsed wins at every depth; otherwise an 8-bit image has 256 entries, a 1-bit image
// 2, and one deeper than 8 bits none.
int TableCount(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed) return static_cast<int>(h.biClrUsed);
  return h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
}

// The colour table GetDIBits gives a bitmap of more than 8 bits per pixel at
// a bit count of 8 or less, whatever palette the DC holds: black and white;
// the sixteen VGA colours; the twenty static colours around a cube of 8
// reds, 8 greens and 4 blues.
RGBQUAD FixedTableEntry(int bit_count, int i) {
  // The greys at 7 and 8 are in the opposite order to the table in DefaultSystemPalette, so the
  // two can't be swapped.
  static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                  {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {128, 128, 128},
                                  {192, 192, 192}, {255, 0, 0}, {0, 255, 0},     {255, 255, 0},
                                  {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};
  RGBQUAD q{0, 0, 0, 0};
  auto set = [&q](BYTE r, BYTE g, BYTE b) {
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
  };
  if (bit_count == 1) {
    if (i) set(255, 255, 255);
  } else if (bit_count == 4) {
    set(vga[i][0], vga[i][1], vga[i][2]);
  } else if (i < 10 || i >= 246) {
    // Indexes 246 to 255 map to stock entries 10 to 19. Between the two ends the index itself
    // holds the cube: 77 gives red 5, green 1, blue 1, which is (160, 32, 64).
    const PALETTEENTRY& e = FindPaletteEntry(G().stock_palette, i < 10 ? i : i - 236);
    set(e.peRed, e.peGreen, e.peBlue);
  } else {
    set(static_cast<BYTE>((i & 7) * 0x20), static_cast<BYTE>(((i >> 3) & 7) * 0x20),
        static_cast<BYTE>(((i >> 6) & 3) * 0x40));
  }
  return q;
}

int NearestIndex(COLORREF c, const RGBQUAD* table, int n) {
  int best = 0, best_d = INT_MAX;
  for (int i = 0; i < n; ++i) {
    int d = Distance(c, RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

HDC GetDC(HWND wnd) {
  if (sim::Enter("GetDC", wnd ? Ptr(wnd) : "screen")) return nullptr;
  Dc d;
  if (wnd) {
    POINT p{0, 0};
    // If this fails no context has been made yet, so nothing is left to release.
    if (!ClientToScreen(wnd, &p)) return nullptr;
    d.kind = Kind::Window;
    d.wnd = wnd;
    d.origin = p;
  }
  return NewDc(d, wnd ? "GetDC(window)" : "GetDC(screen)");
}

HDC GetWindowDC(HWND wnd) {
  if (sim::Enter("GetWindowDC", Ptr(wnd))) return nullptr;
  Dc d;
  if (wnd) {
    RECT r{};
    if (!GetWindowRect(wnd, &r)) return nullptr;
    d.kind = Kind::Window;
    d.wnd = wnd;
    d.origin = POINT{r.left, r.top};
  }
  return NewDc(d, "GetWindowDC");
}

int ReleaseDC(HWND wnd, HDC dc) {
  if (sim::Enter("ReleaseDC", Ptr(dc))) return 0;
  Dc* d = FindDc(dc);
  // The window has to be the one the context was got for, null for the screen. Memory and printer
  // contexts are refused; those go to DeleteDC.
  if (!d || (d->kind != Kind::Screen && d->kind != Kind::Window) || d->wnd != wnd) return 0;
  DropDc(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (sim::Enter("CreateCompatibleDC", Ptr(dc))) return nullptr;
  if (dc && !FindDc(dc)) return nullptr;
  Dc d;
  d.kind = Kind::Memory;
  // A new memory context starts with the 1 x 1 monochrome stock bitmap; the reference context is
  // only checked, not copied from.
  d.bitmap = G().stock_bitmap;
  return NewDc(d, "CreateCompatibleDC");
}

BOOL DeleteDC(HDC dc) {
  if (sim::Enter("DeleteDC", Ptr(dc))) return FALSE;
  Dc* d = FindDc(dc);
  if (!d || (d->kind != Kind::Memory && d->kind != Kind::Printer)) return FALSE;
  DropDc(dc);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (sim::Enter("GetDeviceCaps", std::to_string(index))) return 0;
  Dc* d = FindDc(dc);
  if (!d) return 0;
  const Gdi& g = G();
  if (d->kind == Kind::Printer) {
    const sim::gdi::PrinterMetrics& m = d->metrics;
    switch (index) {
      case HORZRES: return m.horzres;
      case VERTRES: return m.vertres;
      case LOGPIXELSX: return m.logpixelsx;
      case LOGPIXELSY: return m.logpixelsy;
      case PHYSICALWIDTH: return m.physical_width;
      case PHYSICALHEIGHT: return m.physical_height;
      case PHYSICALOFFSETX: return m.offset_x;
      case PHYSICALOFFSETY: return m.offset_y;
      case HORZSIZE: return m.logpixelsx ? m.horzres * 254 / (m.logpixelsx * 10) : 0;
      case VERTSIZE: return m.logpixelsy ? m.vertres * 254 / (m.logpixelsy * 10) : 0;
      case BITSPIXEL: return 24;
      case PLANES: return 1;
      case NUMCOLORS: return -1;
      default: return 0;
    }
  }
  switch (index) {
    case HORZRES: return g.width;
    case VERTRES: return g.height;
    case LOGPIXELSX: return g.dpi_x;
    case LOGPIXELSY: return g.dpi_y;
    case BITSPIXEL: return g.bits;
    case PLANES: return g.planes;
    case NUMCOLORS: return PaletteDevice() ? 1 << ScreenBits() : -1;
    case RASTERCAPS: return PaletteDevice() ? RC_PALETTE : 0;
    case SIZEPALETTE: return PaletteDevice() ? 1 << ScreenBits() : 0;
    // Millimetres from pixels at 25.4 per inch, rounded down, here and for printers above: the
    // default 1024 pixels at 96 dpi give 260096 / 960 = 270. A resolution of 0 gives 0 instead of
    // dividing by it.
    case HORZSIZE: return g.dpi_x ? g.width * 254 / (g.dpi_x * 10) : 0;
    case VERTSIZE: return g.dpi_y ? g.height * 254 / (g.dpi_y * 10) : 0;
    default: return 0;
  }
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  std::ostringstream detail;
  detail << width << "x" << height;
  if (sim::Enter("CreateCompatibleBitmap", detail.str())) return nullptr;
  Dc* d = FindDc(dc);
  if (!d) return nullptr;
  // A bitmap of no area is the platform's 1 x 1 monochrome stock bitmap.
  if (width <= 0 || height <= 0) return G().stock_bitmap;
  Bitmap b;
  b.width = width;
  b.height = height;
  if (d->kind == Kind::Memory) {
    // Cannot be null: a memory context always has a bitmap, and DeleteObject refuses one that is
    // selected. Until the program selects its own, this is the stock one, so the new bitmap is
    // monochrome.
    const Bitmap* sel = FindBitmap(d->bitmap);
    b.bits = sel->bits;
    b.planes = sel->planes;
  } else if (d->kind == Kind::Printer) {
    b.bits = 24;
  } else {
    b.bits = G().bits;
    b.planes = G().planes;
  }
  b.px.assign(static_cast<size_t>(width) * height, 0);
  HBITMAP h = static_cast<HBITMAP>(sim::NewHandle());
  G().bitmaps[h] = std::move(b);
  sim::Acquire(sim::Res::GdiObject, h, "bitmap " + detail.str());
  return h;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  if (sim::Enter("SelectObject", Ptr(obj))) return nullptr;
  Dc* d = FindDc(dc);
  Bitmap* b = FindBitmap(obj);
  if (!d || !b || d->kind != Kind::Memory) return nullptr;  // palettes go through SelectPalette
  // A bitmap can be in one context at a time; selecting it again into the same one is allowed.
  if (b->selected_in && b->selected_in != dc) return nullptr;
  if (b->stock) {
    HBITMAP old = d->bitmap;
    if (Bitmap* o = FindBitmap(old)) o->selected_in = nullptr;
    d->bitmap = static_cast<HBITMAP>(obj);
    return old;
  }
  HBITMAP old = d->bitmap;
  if (Bitmap* o = FindBitmap(old)) o->selected_in = nullptr;
  d->bitmap = static_cast<HBITMAP>(obj);
  // Set after the old bitmap is let go: when both are the same bitmap, the other order would leave
  // it marked free while still selected.
  b->selected_in = dc;
  return old;
}

// Returns TRUE for a stock object but keeps it. An object still selected is refused and stays
// held, so callers have to select something else or delete the context first.
BOOL DeleteObject(HGDIOBJ obj) {
  if (sim::Enter("DeleteObject", Ptr(obj))) return FALSE;
  if (Bitmap* b = FindBitmap(obj)) {
    if (b->stock) return TRUE;
    if (b->selected_in) return FALSE;
    G().bitmaps.erase(obj);
    sim::Release(sim::Res::GdiObject, obj);
    return TRUE;
  }
  if (Palette* p = FindPalette(obj)) {
    if (p->stock) return TRUE;
    if (p->selections > 0) return FALSE;
    G().palettes.erase(obj);
    sim::Release(sim::Res::GdiObject, obj);
    return TRUE;
  }
  return FALSE;
}

HGDIOBJ GetStockObject(int index) {
  if (sim::Enter("GetStockObject", std::to_string(index))) return nullptr;
  if (index == DEFAULT_PALETTE) return G().stock_palette;
  return nullptr;
}

int GetObjectA(HGDIOBJ obj, int bytes, LPVOID out) {
  if (sim::Enter("GetObjectA", Ptr(obj))) return 0;
  if (const Bitmap* b = FindBitmap(obj)) {
    if (!out) return sizeof(BITMAP);
    if (bytes < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    // Padded to 16 bits, unlike the 32-bit rows of RowBytes: 9 pixels at 1 bit give (9 + 15) / 16
    // * 2 = 2 bytes.
    bm.bmWidthBytes = ((b->width * b->bits + 15) / 16) * 2;
    bm.bmPlanes = static_cast<WORD>(b->planes);
    bm.bmBitsPixel = static_cast<WORD>(b->bits);
    std::memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  if (const Palette* p = FindPalette(obj)) {
    if (!out) return sizeof(WORD);
    if (bytes < static_cast<int>(sizeof(WORD))) return 0;
    WORD n = static_cast<WORD>(p->entries.size());
    std::memcpy(out, &n, sizeof n);
    return sizeof(WORD);
  }
  return 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  std::ostringstream detail;
  detail << "0x" << std::hex << color;
  if (sim::Enter("SetBkColor", detail.str())) return CLR_INVALID;
  Dc* d = FindDc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->bk;
  d->bk = color;
  return old;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
  std::ostringstream detail;
  detail << x << "," << y << " " << width << "x" << height << " <- " << src_x << "," << src_y
         << " rop=0x" << std::hex << rop;
  if (sim::Enter("BitBlt", detail.str())) return FALSE;
  Dc* to = FindDc(dst);
  Dc* from = FindDc(src);
  if (!to || !from || to->kind != Kind::Memory || rop != SRCCOPY) return FALSE;
  Bitmap* b = FindBitmap(to->bitmap);
  if (!b) return FALSE;
  int bpp = b->bits * b->planes;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= b->width || ty >= b->height) continue;
      // Stored at the target's depth, so copying to a monochrome bitmap keeps only the nearer of
      // the first two system colours.
      b->px[static_cast<size_t>(ty) * b->width + tx] =
          Representable(SourcePixel(*from, src_x + i, src_y + j), bpp);
    }
  return TRUE;
}

// Works in two steps. With biBitCount 0 it only describes the bitmap in the header; called again
// with that header, it fills the colour table and, given a buffer, the rows. The caller's info has
// to have room for the table, up to 256 entries at 8 bits.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
  std::ostringstream detail;
  detail << "lines " << start << "+" << lines << (bits ? " bits" : " header") << " usage "
         << usage;
  if (sim::Enter("GetDIBits", detail.str())) return 0;
  Dc* d = FindDc(dc);
  Bitmap* b = FindBitmap(bitmap);
  // A bitmap still selected into a device context converts all the same.
  if (!d || !b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    h.biWidth = b->width;
    // Positive, which means bottom-up rows, so passing this header back gives the last row first.
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bits * b->planes);
    h.biCompression = BI_RGB;
    h.biSizeImage = RowBytes(h.biBitCount, b->width) * b->height;
    return 1;
  }
  const WORD bc = h.biBitCount;
  if ((bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) ||
      h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth != b->width ||
      Abs(h.biHeight) != b->height || usage != DIB_RGB_COLORS)
    return 0;
  const DWORD row = RowBytes(bc, b->width);
  if (G().fills_size_image) h.biSizeImage = row * b->height;
  // Done before TableCount reads it, so the table is then full whatever count the caller had put
  // there.
  if (G().fills_clr_used && bc <= 8) h.biClrUsed = 1u << bc;
  RGBQUAD* table = info->bmiColors;
  int n = bc <= 8 ? TableCount(h) : 0;
  // A larger caller count is cut, for instance 300 to 256 at 8 bits, so that an index always fits
  // in its pixel.
  if (n > (1 << (bc <= 8 ? bc : 0))) n = bc <= 8 ? 1 << bc : 0;
  // A bitmap of a palette device converts with the DC's palette; a true-colour
  // one with the fixed tables.
  const Palette* pal = FindPalette(d->palette);
  const bool fixed = b->bits * b->planes > 8;
  for (int i = 0; i < n; ++i) {
    RGBQUAD q{0, 0, 0, 0};
    if (fixed) {
      q = FixedTableEntry(bc, i);
    } else if (pal && i < static_cast<int>(pal->entries.size())) {
      q.rgbRed = pal->entries[i].peRed;
      q.rgbGreen = pal->entries[i].peGreen;
      q.rgbBlue = pal->entries[i].peBlue;
    }
    table[i] = q;
  }
  // Lines past the bottom are cut: start 90 with 20 lines of a 100-row bitmap converts 10 and
  // returns 10.
  UINT last = std::min<UINT>(start + lines, static_cast<UINT>(b->height));
  if (start >= last) return 0;
  if (!bits) return static_cast<int>(last - start);
  BYTE* out = static_cast<BYTE*>(bits);
  for (UINT r = start; r < last; ++r) {
    // start counts rows as stored, so in a bottom-up bitmap of 100 rows, row 0 is image row 99.
    int src_row = h.biHeight > 0 ? b->height - 1 - static_cast<int>(r) : static_cast<int>(r);
    BYTE* line = out + static_cast<size_t>(r - start) * row;
    // Clears the padding, and the pixel bytes too, which the packed formats below build with OR.
    std::memset(line, 0, row);
    for (int x = 0; x < b->width; ++x) {
      COLORREF c = b->px[static_cast<size_t>(src_row) * b->width + x];
      if (bc <= 8) {
        unsigned idx = static_cast<unsigned>(NearestIndex(c, table, n));
        size_t bit = static_cast<size_t>(x) * bc;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit, x = 10 lands in byte 1 shifted by 5.
        line[bit / 8] |= static_cast<BYTE>(idx << (8 - bc - bit % 8));
      } else if (bc == 16) {
        WORD v = static_cast<WORD>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) |
                                   (GetBValue(c) >> 3));
        line[x * 2] = static_cast<BYTE>(v);
        line[x * 2 + 1] = static_cast<BYTE>(v >> 8);
      } else {
        int step = bc / 8;
        line[x * step] = GetBValue(c);
        line[x * step + 1] = GetGValue(c);
        line[x * step + 2] = GetRValue(c);
      }
    }
  }
  return static_cast<int>(last - start);
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
  std::ostringstream detail;
  detail << start << "+" << count;
  if (sim::Enter("GetSystemPaletteEntries", detail.str())) return 0;
  if (!FindDc(dc) || !PaletteDevice()) return 0;
  UINT size = 1u << ScreenBits();
  if (!entries) return size;
  UINT done = 0;
  // Stops at the end of the palette: start 250 and count 10 on an 8-bit screen copy 6.
  for (UINT i = start; i < start + count && i < size; ++i, ++done) {
    COLORREF c = G().system_palette[i];
    entries[done] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  return done;
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (sim::Enter("CreatePalette", lp ? std::to_string(lp->palNumEntries) : "null")) return nullptr;
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  Palette p;
  // The entries follow the structure in memory, so the caller has to provide palNumEntries of
  // them.
  p.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  HPALETTE h = static_cast<HPALETTE>(sim::NewHandle());
  G().palettes[h] = std::move(p);
  sim::Acquire(sim::Res::GdiObject, h, "palette");
  return h;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background) {
  std::string detail = Ptr(palette) + (force_background ? " background" : " foreground");
  if (sim::Enter("SelectPalette", detail)) return nullptr;
  Dc* d = FindDc(dc);
  Palette* p = FindPalette(palette);
  if (!d || !p) return nullptr;
  HPALETTE old = d->palette;
  if (Palette* o = FindPalette(old)) o->selections--;
  p->selections++;
  d->palette = palette;
  d->palette_background = force_background != 0;
  return old;
}

// Reports the size of the selected palette on a palette screen and 0 on other devices; the system
// palette itself is not changed. The context is looked up early only to log its palette.
UINT RealizePalette(HDC dc) {
  Dc* d = FindDc(dc);
  if (sim::Enter("RealizePalette", d ? Ptr(d->palette) : "bad dc")) return GDI_ERROR;
  if (!d) return GDI_ERROR;
  // Only a palette device maps a logical palette's entries into its own.
  const Palette* p = FindPalette(d->palette);
  return p && PaletteDevice() && d->kind != Kind::Printer ? static_cast<UINT>(p->entries.size()) : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (sim::Enter("SetStretchBltMode", std::to_string(mode))) return 0;
  Dc* d = FindDc(dc);
  if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = d->stretch_mode;
  d->stretch_mode = mode;
  return old;
}

// Records the request instead of scaling: header, table and bits are copied, so the caller may
// free its buffers afterwards. Accepted only on a printer context between StartPage and EndPage,
// and returns the source height as the lines handled.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  std::ostringstream detail;
  detail << x << "," << y << " " << width << "x" << height << " <- " << src_x << "," << src_y
         << " " << src_width << "x" << src_height;
  if (sim::Enter("StretchDIBits", detail.str())) return 0;
  Dc* d = FindDc(dc);
  if (!d || d->kind != Kind::Printer || !d->in_page || !info || !bits) return 0;
  if (width == 0 || height == 0 || src_width <= 0 || src_height <= 0) return 0;
  sim::gdi::Stretch s{};
  s.x = x;
  s.y = y;
  s.width = width;
  s.height = height;
  s.src_x = src_x;
  s.src_y = src_y;
  s.src_width = src_width;
  s.src_height = src_height;
  s.usage = usage;
  s.rop = rop;
  s.stretch_mode = d->stretch_mode;
  s.header = info->bmiHeader;
  int n = TableCount(s.header);
  s.colors.assign(info->bmiColors, info->bmiColors + n);
  // With biSizeImage 0 the size is worked out: 100 x 50 at 24 bits is 300 * 50 = 15000 bytes. The
  // buffer has to hold that many, whichever part src_x and src_y select.
  size_t size = s.header.biSizeImage
                    ? s.header.biSizeImage
                    : static_cast<size_t>(RowBytes(s.header.biBitCount, s.header.biWidth)) *
                          Abs(s.header.biHeight);
  const BYTE* p = static_cast<const BYTE*>(bits);
  s.bits.assign(p, p + size);
  // in_page being set means a document is open and has a page, since StartPage checks the first
  // and EndDoc refuses while a page is open.
  G().documents[d->doc].pages.back().stretches.push_back(std::move(s));
  return src_height;
}

int StartDocA(HDC dc, const DOCINFOA* info) {
  std::string name = info && info->lpszDocName ? info->lpszDocName : "";
  if (sim::Enter("StartDocA", name)) return -1;
  Dc* d = FindDc(dc);
  if (!d || d->kind != Kind::Printer || d->doc >= 0 || !info) return -1;
  sim::gdi::Document doc{};
  doc.dc = dc;
  doc.printer = d->printer;
  doc.cb_size = info->cbSize;
  doc.name = name;
  doc.has_output = info->lpszOutput != nullptr;
  doc.has_datatype = info->lpszDatatype != nullptr;
  doc.type = info->fwType;
  G().documents.push_back(doc);
  d->doc = static_cast<int>(G().documents.size()) - 1;
  d->job = sim::spool::StartDocumentJob(d->printer, name);
  // Index plus one, so the first document gives 1 and success is always above zero.
  return d->doc + 1;
}

int StartPage(HDC dc) {
  if (sim::Enter("StartPage")) return 0;
  Dc* d = FindDc(dc);
  if (!d || d->doc < 0 || d->in_page) return 0;
  G().documents[d->doc].pages.emplace_back();
  d->in_page = true;
  return 1;
}

int EndPage(HDC dc) {
  if (sim::Enter("EndPage")) return 0;
  Dc* d = FindDc(dc);
  if (!d || d->doc < 0 || !d->in_page) return 0;
  G().documents[d->doc].pages.back().ended = true;
  d->in_page = false;
  return 1;
}

int EndDoc(HDC dc) {
  if (sim::Enter("EndDoc")) return -1;
  Dc* d = FindDc(dc);
  if (!d || d->doc < 0 || d->in_page) return -1;
  G().documents[d->doc].ended = true;
  // Frees the context for another document; the finished record stays in Documents().
  d->doc = -1;
  sim::spool::EndDocumentJob(d->printer, d->job);
  d->job = 0;
  return 1;
}

namespace sim {
namespace gdi {

void SetScreen(int width, int height, int bits_per_pixel, int planes) {
  Gdi& g = G();
  g.width = width;
  g.height = height;
  g.bits = bits_per_pixel;
  g.planes = planes;
  g.fb.assign(static_cast<size_t>(width) * height, 0);
  // Needs the new depth, set above, and discards colours set with SetSystemPaletteEntry.
  DefaultSystemPalette(g);
  sim::user::SetScreen(width, height);
}

void SetScreenDpi(int logpixels_x, int logpixels_y) {
  G().dpi_x = logpixels_x;
  G().dpi_y = logpixels_y;
}

void FillScreen(const RECT& r, COLORREF color) {
  Gdi& g = G();
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(g.height, static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(g.width, static_cast<int>(r.right)); ++x)
      g.fb[static_cast<size_t>(y) * g.width + x] = color & 0xFFFFFF;
}


// Changes what later pixel writes at 8 bits or less can hold; pixels already stored keep their
// colours.
void SetSystemPaletteEntry(int index, COLORREF color) {
  if (index >= 0 && index < 256) G().system_palette[index] = color & 0xFFFFFF;
}
COLORREF SystemPaletteEntry(int index) {
  return index >= 0 && index < 256 ? G().system_palette[index] : 0;
}

// Applies to conversions only; a header query with biBitCount 0 fills biSizeImage either way.
void SetFillsSizeImage(bool fills) { G().fills_size_image = fills; }
void SetFillsClrUsed(bool fills) { G().fills_clr_used = fills; }

// Not an API call, so nothing is logged and no planned failure hits it, but the context counts as
// held until DeleteDC.
HDC CreatePrinterDC(const std::string& printer, const PrinterMetrics& metrics) {
  Dc d;
  d.kind = Kind::Printer;
  d.metrics = metrics;
  d.printer = printer;
  return NewDc(d, "printer DC " + printer);
}


const std::vector<Document>& Documents() { return G().documents; }

// Reads back what GetDIBits packs, with y counted from the top: in a bottom-up image 10 rows high,
// y = 0 is stored row 9. Neither the point nor the colour index is checked, so the caller has to
// stay within the image and its table.
COLORREF DibPixel(const BITMAPINFOHEADER& h, const RGBQUAD* colors, const BYTE* bits, int x,
                  int y) {
  DWORD row = RowBytes(h.biBitCount, h.biWidth);
  int r = h.biHeight > 0 ? h.biHeight - 1 - y : y;
  const BYTE* line = bits + static_cast<size_t>(r) * row;
  if (h.biBitCount <= 8) {
    size_t bit = static_cast<size_t>(x) * h.biBitCount;
    unsigned idx = (line[bit / 8] >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
    const RGBQUAD& q = colors[idx];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  if (h.biBitCount == 16) {
    WORD v = static_cast<WORD>(line[x * 2] | (line[x * 2 + 1] << 8));
    // Each 5-bit channel is shifted up by 3, so full intensity reads as 248, not 255.
    return RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
  }
  int step = h.biBitCount / 8;
  return RGB(line[x * step + 2], line[x * step + 1], line[x * step]);
}

// Null also for the stock bitmap, so a result means a bitmap the program selected.
HBITMAP SelectedBitmap(HDC dc) {
  Dc* d = FindDc(dc);
  if (!d || d->bitmap == G().stock_bitmap) return nullptr;
  return d->bitmap;
}
void SetBitmapPixel(HBITMAP bitmap, int x, int y, COLORREF color) {
  Bitmap* b = FindBitmap(bitmap);
  if (!b || b->stock || x < 0 || y < 0 || x >= b->width || y >= b->height) return;
  b->px[static_cast<size_t>(y) * b->width + x] = Representable(color & 0xFFFFFF, b->bits * b->planes);
}
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
  const Bitmap* b = FindBitmap(bitmap);
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
  return b->px[static_cast<size_t>(y) * b->width + x];
}
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
  const Palette* p = FindPalette(palette);
  return p ? p->entries : std::vector<PALETTEENTRY>();
}

}  // namespace gdi
}  // namespace sim
