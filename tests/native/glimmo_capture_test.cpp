// Capture of the window in front and its conversion into a packed
// device-independent bitmap.
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "tests/native/glimmo_fixture.h"

namespace {

using glimmo_test::GlimmoTest;

// A header as the conversion's table gives it.
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits, DWORD clr_used = 0) {
  // Fields not set below stay zero. A clr_used of zero means that the bit count alone decides the
  // size of the colour table.
  BITMAPINFOHEADER h = {};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biClrUsed = clr_used;
  return h;
}

// The product of planes and bits is rounded up to 1, 4, 8 or 24. A depth of 2 gives 4, 5 gives 8
// and 15 gives 24, while 32 comes down to 24 and a product of zero still gives 1.
TEST(DibRules, BitCountFollowsPlanesTimesBitsPerPixel) {
  struct Case {
    WORD planes, bits, expected;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{1, 0, 1}, Case{1, 2, 4}, Case{2, 2, 4}, Case{1, 4, 4},
                        Case{4, 1, 4}, Case{1, 5, 8}, Case{1, 8, 8}, Case{2, 4, 8},
                        Case{1, 15, 24}, Case{1, 16, 24}, Case{1, 24, 24}, Case{1, 32, 24},
                        Case{3, 8, 24}})
    EXPECT_EQ(DibBitCount(c.planes, c.bits), c.expected) << c.planes << " x " << c.bits;
}

// A row is its bits rounded up to whole 32-bit units. At 24 bits, 3 pixels are 72 bits, which take
// three units or 12 bytes; at 1 bit, pixel 33 starts a second unit and the row grows from 4 to 8
// bytes.
TEST(DibRules, RowsArePaddedToFourBytes) {
  struct Case {
    WORD bits;
    LONG width;
    DWORD bytes;
  };
  for (const Case& c : {Case{24, 1, 4}, Case{24, 3, 12}, Case{24, 100, 300}, Case{1, 1, 4},
                        Case{1, 32, 4}, Case{1, 33, 8}, Case{4, 1, 4}, Case{4, 9, 8},
                        Case{8, 3, 4}, Case{8, 5, 8}, Case{16, 3, 8}, Case{32, 3, 12}})
    EXPECT_EQ(DibRowBytes(c.bits, c.width), c.bytes) << c.bits << " bits, width " << c.width;
}

// A count given in the header wins at any of these depths, even 24 bits, where 7 stays 7. With
// zero there, depths up to 8 have two to the power of the bits and deeper ones have none. An entry
// takes four bytes, so 20 colours make 80.
TEST(DibRules, ColourCountAndTableSize) {
  struct Case {
    WORD bits;
    DWORD clr_used;
    WORD count;
  };
  for (const Case& c : {Case{1, 0, 2}, Case{4, 0, 16}, Case{8, 0, 256}, Case{16, 0, 0},
                        Case{24, 0, 0}, Case{32, 0, 0}, Case{8, 20, 20}, Case{4, 3, 3},
                        Case{24, 7, 7}}) {
    BITMAPINFOHEADER h = Header(10, 10, c.bits, c.clr_used);
    EXPECT_EQ(DibColorCount(&h), c.count) << c.bits << "/" << c.clr_used;
    EXPECT_EQ(DibColorTableBytes(&h), c.count * 4) << c.bits << "/" << c.clr_used;
  }
}

TEST(DibRules, PixelDataFollowsTheHeaderAndTheColourTable) {
  // Room for the header, a full table of 256 four-byte entries and the larger of the two images: 2
  // pixels at 24 bits pad to 8 bytes a row, 16 for both rows. The same block serves both headers,
  // so the pixel address moves back by 1024 once the table is gone.
  std::vector<BYTE> block(40 + 1024 + 16);
  BITMAPINFOHEADER h = Header(2, 2, 8);
  std::memcpy(block.data(), &h, sizeof h);
  EXPECT_EQ(DibPixelData(block.data()), block.data() + 40 + 1024);
  h = Header(2, 2, 24);
  std::memcpy(block.data(), &h, sizeof h);
  EXPECT_EQ(DibPixelData(block.data()), block.data() + 40);
}

// A screen with a window whose frame and client area are filled with known colours.
struct Scene {
  HWND window;
  // Both rectangles are in screen coordinates, with right and bottom just outside the area.
  RECT frame;
  RECT client;
};

// The colours differ from each other and from the green that MakeScene paints behind the window,
// so a wrong pixel tells which area the copy strayed into.
const COLORREF kFrame = RGB(0, 0, 128);
const COLORREF kClient = RGB(255, 255, 0);
const COLORREF kMark = RGB(255, 0, 0);

// Paints from back to front: desktop, frame, then client area, each over the one before. A test
// that marks single pixels has to do so after this call, or the fills would cover the marks.
Scene MakeScene(RECT frame, RECT client, int bits = 32) {
  sim::gdi::SetScreen(1024, 768, bits);
  sim::gdi::FillScreen(RECT{0, 0, 1024, 768}, RGB(0, 128, 0));
  sim::gdi::FillScreen(frame, kFrame);
  sim::gdi::FillScreen(client, kClient);
  HWND w = sim::user::CreateTopLevel(frame, client);
  sim::user::SetForeground(w);
  return Scene{w, frame, client};
}

// The capture's device contexts are held by its surfaces, as in the program.
class CaptureTest : public GlimmoTest {
 protected:
  // Handed to the capture call and still alive afterwards, so that a test can look into its
  // memory_dc once the bitmap has been returned.
  CaptureSurfaces capture_;
};

TEST_F(CaptureTest, WholeWindowCopiesTheFrameAndLeavesTheBitmapSelectedNowhere) {
  Scene s = MakeScene(RECT{100, 50, 400, 250}, RECT{104, 80, 396, 246});
  sim::gdi::FillScreen(RECT{100, 50, 101, 51}, kMark);  // the frame's top-left pixel
  HBITMAP bitmap = CaptureForegroundWindow(&capture_, s.window, 1);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm = {};
  ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 300);
  EXPECT_EQ(bm.bmHeight, 200);
  EXPECT_EQ(bm.bmBitsPixel, 32) << "in the screen's own format";
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 0, 0), kMark);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 1, 1), kFrame);
  // The client area starts at 104 - 100 = 4 across and 80 - 50 = 30 down from the window's corner,
  // so this is its first pixel. The pixels checked before and after it lie in the frame.
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 4, 30), kClient);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 299, 199), kFrame);
  // GDI asks that a bitmap passed to GetDIBits be selected into no device context, so the capture
  // has to put the earlier bitmap back before it returns.
  EXPECT_EQ(sim::gdi::SelectedBitmap(capture_.memory_dc.get()), nullptr);
  ASSERT_EQ(sim::CallDetails("BitBlt").size(), 1u);
  // The source starts at 0,0 and not at 100,50 because the copy counts from the window's corner,
  // not the screen's. The raster operation is SRCCOPY, a plain copy.
  EXPECT_EQ(sim::CallDetails("BitBlt")[0], "0,0 300x200 <- 0,0 rop=0xcc0020");
  ASSERT_EQ(sim::CallDetails("SetBkColor").size(), 1u);
  EXPECT_EQ(sim::CallDetails("SetBkColor")[0], "0x0");
}

TEST_F(CaptureTest, ClientAreaOnlyLeavesTheFrameOutAndOffsetsFromTheWindowCorner) {
  Scene s = MakeScene(RECT{100, 50, 400, 250}, RECT{104, 80, 396, 246});
  sim::gdi::FillScreen(RECT{104, 80, 105, 81}, kMark);  // the client area's top-left pixel
  HBITMAP bitmap = CaptureForegroundWindow(&capture_, s.window, 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm = {};
  GetObjectA(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 292);
  EXPECT_EQ(bm.bmHeight, 166);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 0, 0), kMark);
  for (int x : {1, 100, 291})
    for (int y : {1, 80, 165}) EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, x, y), kClient) << x << "," << y;
  // The size is 396 - 104 by 246 - 80. The source offset 4,30 is the client corner less the frame
  // corner, since the source still counts from the whole window's corner.
  EXPECT_EQ(sim::CallDetails("BitBlt")[0], "0,0 292x166 <- 4,30 rop=0xcc0020");
}

// The window's frame and client area, which of them is captured, the copy
// made and the bitmap's size.
struct EdgeCase {
  RECT frame, client;
  int entire;
  const char* blt;
  LONG width, height;
};
// GoogleTest prints the parameter of a failing case through this operator; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.blt; }
// The screen is 1024 by 768. In the first case 1024 - 900 = 124 columns and 768 - 600 = 168 rows
// remain. Past the left or top edge the source offset grows by the hidden part: in the last case
// the visible client area starts at 0,730 and the window at -100,700, so the copy starts at 100,30
// and is 196 wide and 768 - 730 = 38 high.
const EdgeCase kEdgeCases[] = {
    {{900, 600, 1200, 900}, {904, 630, 1196, 896}, 1, "0,0 124x168 <- 0,0 rop=0xcc0020", 124, 168},
    {{-50, -20, 250, 180}, {-46, 10, 246, 176}, 1, "0,0 250x180 <- 50,20 rop=0xcc0020", 250, 180},
    {{-50, -20, 250, 180}, {-46, 10, 246, 176}, 0, "0,0 246x166 <- 50,30 rop=0xcc0020", 246, 166},
    {{-100, 700, 200, 900}, {-96, 730, 196, 896}, 0, "0,0 196x38 <- 100,30 rop=0xcc0020", 196, 38},
};

class AWindowBeyondTheScreenEdge : public CaptureTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(AWindowBeyondTheScreenEdge, YieldsOnlyItsPartOnTheScreen) {
  const EdgeCase& c = GetParam();
  Scene s = MakeScene(c.frame, c.client);
  // The screen pixel at the capture's top-left corner is marked.
  RECT shown = {};
  RECT source = c.entire ? c.frame : c.client;
  RECT screen = {0, 0, 1024, 768};
  IntersectRect(&shown, &source, &screen);
  // The mark goes on the clipped corner, since the area's own corner can be off the screen: a
  // frame starting at -50,-20 is marked at 0,0. A copy with a wrong source offset would then miss
  // the mark at the bitmap's first pixel.
  sim::gdi::FillScreen(RECT{shown.left, shown.top, shown.left + 1, shown.top + 1}, kMark);
  HBITMAP bitmap = CaptureForegroundWindow(&capture_, s.window, c.entire);
  ASSERT_NE(bitmap, nullptr) << c.blt;
  BITMAP bm = {};
  GetObjectA(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, c.width) << c.blt;
  EXPECT_EQ(bm.bmHeight, c.height) << c.blt;
  EXPECT_EQ(sim::CallDetails("BitBlt").at(0), c.blt);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 0, 0), kMark) << c.blt;
}

// The names are matched to kEdgeCases by position, so a case added or moved there needs the same
// change here.
std::string EdgeName(const ::testing::TestParamInfo<EdgeCase>& i) {
  const char* const names[] = {"PastTheBottomRight", "PastTheTopLeft", "ClientPastTheTopLeft",
                               "ClientPastTheLeftAndBottom"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(CaptureTest, AWindowBeyondTheScreenEdge, ::testing::ValuesIn(kEdgeCases),
                         EdgeName);

struct NothingToCapture {
  // Also serves as the suffix of the test's name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* what;
  RECT frame, client;
  int entire;
};
std::ostream& operator<<(std::ostream& out, const NothingToCapture& c) { return out << c.what; }

class NoBitmap : public CaptureTest, public ::testing::WithParamInterface<NothingToCapture> {};

TEST_P(NoBitmap, ForAWindowWhollyOffTheScreenOrWithoutClientArea) {
  const NothingToCapture& c = GetParam();
  Scene s = MakeScene(c.frame, c.client);
  EXPECT_EQ(CaptureForegroundWindow(&capture_, s.window, c.entire), nullptr);
  // The empty area has to be noticed before a bitmap is made. The leak check runs while capture_
  // is still alive, so nothing may be left waiting in it either.
  EXPECT_EQ(sim::CountCalls("CreateCompatibleBitmap"), 0);
  EXPECT_EQ(sim::Leaks(), "");
}

// The first two windows miss the screen altogether, one by ending at -1. The last two have frames
// on the screen, but their client areas have equal top and bottom or equal left and right, and so
// are empty.
INSTANTIATE_TEST_SUITE_P(
    CaptureTest, NoBitmap,
    ::testing::Values(NothingToCapture{"PastTheRightEdge", {1100, 100, 1300, 300}, {1104, 130, 1296, 296}, 1},
                      NothingToCapture{"PastTheLeftEdge", {-300, 100, -1, 300}, {-296, 130, -4, 296}, 1},
                      NothingToCapture{"NoClientHeight", {100, 100, 300, 130}, {104, 130, 296, 130}, 0},
                      NothingToCapture{"NoClientWidth", {100, 100, 300, 300}, {104, 130, 104, 296}, 0}),
    [](const ::testing::TestParamInfo<NothingToCapture>& i) { return std::string(i.param.what); });

// GetForegroundWindow can return null, for instance while the activation is changing, so this is
// an ordinary input.
TEST_F(CaptureTest, NoWindowInFrontGivesNoBitmap) {
  EXPECT_EQ(CaptureForegroundWindow(&capture_, nullptr, 1), nullptr);
}

TEST_F(CaptureTest, TheClientAreaRunsFromItsTopLeftToItsBottomRightPixel) {
  // Client corners that are not the frame's, both marked on the screen.
  Scene s = MakeScene(RECT{10, 10, 210, 110}, RECT{14, 40, 206, 106});
  const COLORREF kOtherMark = RGB(0, 255, 255);
  sim::gdi::FillScreen(RECT{14, 40, 15, 41}, kMark);
  // Right and bottom are exclusive, so 205,105 is the last client pixel. In the bitmap it becomes
  // 205 - 14 = 191 and 105 - 40 = 65; a size or offset wrong by one would lose it.
  sim::gdi::FillScreen(RECT{205, 105, 206, 106}, kOtherMark);
  HBITMAP bitmap = CaptureForegroundWindow(&capture_, s.window, 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm = {};
  GetObjectA(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 192);
  EXPECT_EQ(bm.bmHeight, 66);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 0, 0), kMark);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 191, 65), kOtherMark);
  EXPECT_EQ(sim::gdi::BitmapPixel(bitmap, 190, 64), kClient);
}

class PaletteTest : public GlimmoTest {};

class PaletteScreen : public PaletteTest, public ::testing::WithParamInterface<int> {};

std::string BitsName(const ::testing::TestParamInfo<int>& i) {
  return std::to_string(i.param) + "Bits";
}

TEST_P(PaletteScreen, RepeatsTheSystemPalette) {
  const int bits = GetParam();
  sim::gdi::SetScreen(640, 480, bits);
  int n = 1 << bits;
  // Changes the last entry, so that a copy made from a fixed table, or one that stops an entry
  // short, does not match.
  sim::gdi::SetSystemPaletteEntry(n - 1, RGB(1, 2, 3));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(ScreenColorCount(screen), static_cast<uint64_t>(n));
  ReleaseDC(nullptr, screen);

  HPALETTE palette = CopySystemPalette();
  ASSERT_NE(palette, nullptr) << bits;
  std::vector<PALETTEENTRY> entries = sim::gdi::PaletteEntries(palette);
  ASSERT_EQ(entries.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    COLORREF c = sim::gdi::SystemPaletteEntry(i);
    EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), c) << i;
  }
  // The flags are GMEM_MOVEABLE and GMEM_ZEROINIT together. The size is that of a LOGPALETTE, 8
  // bytes with its one built-in entry, plus four bytes for each of the n colours: 1032 at 8 bits.
  EXPECT_EQ(sim::CallDetails("GlobalAlloc").at(0),
            "flags=0x42 bytes=" + std::to_string(8 + 4 * n));
  // CopySystemPalette leaves the palette to its caller, so it has to be deleted before the leak
  // check can come out empty.
  DeleteObject(palette);
  EXPECT_EQ(sim::Leaks(), "") << "screen DC and block released, " << bits << " bits";
}

INSTANTIATE_TEST_SUITE_P(PaletteTest, PaletteScreen, ::testing::Values(1, 2, 4, 8), BitsName);

class ScreenWithoutPalette : public PaletteTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenWithoutPalette, OfMoreThanEightBitsGivesNone) {
  const int bits = GetParam();
  sim::gdi::SetScreen(640, 480, bits);
  HDC screen = GetDC(nullptr);
  // The shift is done in 64 bits because a 32-bit screen counts 4294967296 colours, one more than
  // a 32-bit integer can hold.
  EXPECT_EQ(ScreenColorCount(screen), uint64_t{1} << bits);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(CopySystemPalette(), nullptr) << bits;
  // The colour count must be judged before any memory is taken: with more than 256 colours there
  // is no palette to copy, and null is the normal answer, not a failure.
  EXPECT_EQ(sim::CountCalls("GlobalAlloc"), 0);
  EXPECT_EQ(sim::CountCalls("CreatePalette"), 0);
  EXPECT_EQ(sim::Leaks(), "");
}

INSTANTIATE_TEST_SUITE_P(PaletteTest, ScreenWithoutPalette, ::testing::Values(15, 16, 24, 32),
                         BitsName);

// The steps fail in turn, so each failure finds more to give back: the screen alone, then the
// block too, then the block while it is in use. Leaks are checked after each step, so that a
// leftover is blamed on the right one. GetDC comes last and fails with nothing held yet.
TEST_F(PaletteTest, ReleasesTheScreenWhenAStepFails) {
  sim::gdi::SetScreen(640, 480, 8);
  for (const char* step : {"GlobalAlloc", "GlobalLock", "CreatePalette"}) {
    sim::FailCall(step);
    EXPECT_EQ(CopySystemPalette(), nullptr) << step;
    EXPECT_EQ(sim::Leaks(), "") << step;
  }
  sim::FailCall("GetDC");
  EXPECT_EQ(CopySystemPalette(), nullptr);
  EXPECT_EQ(sim::Leaks(), "");
}

// Converts a capture of a window painted with two colours side by side.
class ConversionTest : public GlimmoTest {
 protected:
  // Makes the frame and the client area the same rectangle, so the whole bitmap shows the painted
  // colours. The bitmap belongs to capture_, and the returned handle is valid only as long as
  // capture_ keeps it.
  HBITMAP Capture(int bits, int width, int height) {
    sim::gdi::SetScreen(1024, 768, bits);
    // Up to 8 bits the colours come from the system palette, so that the screen can show them
    // exactly; one bit has only entries 0 and 1. For deeper screens the components are multiples
    // of 8, so cutting them to five bits loses nothing.
    left_ = bits <= 8 ? sim::gdi::SystemPaletteEntry(bits == 1 ? 0 : 1) : RGB(200, 40, 16);
    right_ = bits <= 8 ? sim::gdi::SystemPaletteEntry(bits == 1 ? 1 : 3) : RGB(8, 96, 248);
    RECT frame = {10, 20, 10 + width, 20 + height};
    sim::gdi::FillScreen(frame, left_);
    sim::gdi::FillScreen(RECT{10 + width / 2, 20, 10 + width, 20 + height}, right_);
    // One odd pixel in the left half breaks the symmetry: two plain halves would look the same if
    // the rows came out upside down.
    sim::gdi::FillScreen(RECT{10, 20, 11, 21}, right_);  // top-left pixel
    window_ = sim::user::CreateTopLevel(frame, frame);
    capture_->bitmap.reset(CaptureForegroundWindow(capture_.get(), window_, 1));
    return capture_->bitmap.get();
  }
  // Holds the bitmap and the capture's device contexts; reset() gives them back.
  std::unique_ptr<CaptureSurfaces> capture_ = std::make_unique<CaptureSurfaces>();
  HWND window_ = nullptr;
  COLORREF left_ = 0, right_ = 0;
};

struct ScreenDepth {
  int screen_bits;
  WORD dib_bits;
  int colors;
  DWORD image;  // 7 rows of 33 pixels, each row padded to four bytes
};
std::ostream& operator<<(std::ostream& out, const ScreenDepth& c) { return out << c.screen_bits; }

class ConversionOnAScreen : public ConversionTest, public ::testing::WithParamInterface<ScreenDepth> {};

TEST_P(ConversionOnAScreen, TheBitCountAndColourTableFollowTheScreen) {
  const ScreenDepth& c = GetParam();
  HBITMAP bitmap = Capture(c.screen_bits, 33, 7);
  ASSERT_NE(bitmap, nullptr);
  HPALETTE palette = CopySystemPalette();
  HGLOBAL dib = MakeDibFromBitmap(bitmap, palette);
  ASSERT_NE(dib, nullptr) << c.screen_bits;
  EXPECT_TRUE(sim::mem::IsMoveable(dib));
  // Read before the test takes its own lock, so a count above zero could only come from a lock
  // that MakeDibFromBitmap did not undo.
  EXPECT_EQ(sim::mem::LockCount(dib), 0) << "handed over unlocked";
  BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 33);
  EXPECT_EQ(h.biHeight, 7);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, c.dib_bits) << c.screen_bits;
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, c.image);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(DibColorCount(&h), c.colors);
  // Header, colour table and padded rows with nothing over: on the 8-bit screen 40 + 1024 + 252 =
  // 1316 bytes.
  EXPECT_EQ(GlobalSize(dib), 40u + 4u * c.colors + c.image);
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(p + 40);
  // Without colours the pixels start right behind the header, and the table pointer would point at
  // them.
  if (c.colors) {
    COLORREF first = sim::gdi::SystemPaletteEntry(0);
    EXPECT_EQ(RGB(table[0].rgbRed, table[0].rgbGreen, table[0].rgbBlue), first);
  }
  const BYTE* bits = DibPixelData(p);
  // Pixels in the bottom-up rows: top-left marked, then the two halves.
  EXPECT_EQ(sim::gdi::DibPixel(h, table, bits, 0, 0), right_) << c.screen_bits;
  // The halves meet at 33 / 2 = 16, so columns 1 and 5 are left and 20 and 32 right. Rows count
  // from the top here, with 6 the last of the seven.
  EXPECT_EQ(sim::gdi::DibPixel(h, table, bits, 1, 0), left_) << c.screen_bits;
  EXPECT_EQ(sim::gdi::DibPixel(h, table, bits, 5, 6), left_) << c.screen_bits;
  EXPECT_EQ(sim::gdi::DibPixel(h, table, bits, 20, 3), right_) << c.screen_bits;
  EXPECT_EQ(sim::gdi::DibPixel(h, table, bits, 32, 6), right_) << c.screen_bits;
  GlobalUnlock(dib);
}

// A width of 33 leaves a partly filled last unit at each of these depths: 5 bytes pad to 8, 17 to
// 20, 33 to 36 and 99 to 100. Screens of 16 and 32 bits both turn into 24-bit images without a
// table.
INSTANTIATE_TEST_SUITE_P(ConversionTest, ConversionOnAScreen,
                         ::testing::Values(ScreenDepth{1, 1, 2, 7 * 8}, ScreenDepth{4, 4, 16, 7 * 20},
                                           ScreenDepth{8, 8, 256, 7 * 36}, ScreenDepth{16, 24, 0, 7 * 100},
                                           ScreenDepth{24, 24, 0, 7 * 100}, ScreenDepth{32, 24, 0, 7 * 100}),
                         [](const ::testing::TestParamInfo<ScreenDepth>& i) {
                           return std::to_string(i.param.screen_bits) + "Bits";
                         });

TEST_F(ConversionTest, AnEightBitScreenUsesThePlatformsColourCountWhenItSetsOne) {
  HBITMAP bitmap = Capture(8, 4, 4);
  sim::gdi::SetFillsClrUsed(true);
  HGLOBAL dib = MakeDibFromBitmap(bitmap, CopySystemPalette());
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h;
  std::memcpy(&h, GlobalLock(dib), sizeof h);
  GlobalUnlock(dib);
  EXPECT_EQ(h.biClrUsed, 256u);
  // A stated count of 256 gives the same 1024-byte table as a zero count does at 8 bits; the four
  // rows of four pixels need no padding.
  EXPECT_EQ(GlobalSize(dib), 40u + 1024u + 16u);
}

TEST_F(ConversionTest, ComputesTheImageSizeWhenThePlatformLeavesItZero) {
  HBITMAP bitmap = Capture(24, 100, 50);
  sim::gdi::SetFillsSizeImage(false);
  HGLOBAL dib = MakeDibFromBitmap(bitmap, nullptr);
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h;
  std::memcpy(&h, GlobalLock(dib), sizeof h);
  GlobalUnlock(dib);
  // 100 pixels of 3 bytes make rows of 300, already a multiple of four, and 50 rows make 15000.
  // The block is then grown once, to those bytes plus the 40 of the header.
  EXPECT_EQ(h.biSizeImage, 15000u);
  EXPECT_EQ(GlobalSize(dib), 40u + 15000u);
  std::vector<std::string> grows = sim::CallDetails("GlobalReAlloc");
  ASSERT_EQ(grows.size(), 1u);
  EXPECT_EQ(grows[0], "bytes=15040");
}

TEST_F(ConversionTest, WithoutAPaletteTheStockDefaultPaletteIsRealizedAndPutBack) {
  HBITMAP bitmap = Capture(8, 8, 8);
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  // Drops the calls made by the capture, so that the counts below belong to the conversion alone.
  sim::ClearCalls();
  HGLOBAL dib = MakeDibFromBitmap(bitmap, nullptr);
  ASSERT_NE(dib, nullptr);
  std::vector<std::string> selects = sim::CallDetails("SelectPalette");
  ASSERT_EQ(selects.size(), 2u);
  std::ostringstream stock_text;
  stock_text << stock;
  EXPECT_EQ(selects[0], stock_text.str() + " foreground");
  // SelectPalette returns the palette it replaces. A new device context starts with the stock one,
  // so the palette put back is the same handle as the one selected.
  EXPECT_EQ(selects[1], stock_text.str() + " background") << "the earlier one, the stock palette";
  EXPECT_EQ(sim::CountCalls("RealizePalette"), 2);
  // The first call passes no pixel buffer and only fills in the header, from which the block's
  // final size follows; the second fetches the pixels. Usage 0 is DIB_RGB_COLORS, so the table
  // holds colours and not palette indexes.
  EXPECT_EQ(sim::CountCalls("GetDIBits"), 2);
  EXPECT_EQ(sim::CallDetails("GetDIBits")[0], "lines 0+8 header usage 0");
  EXPECT_EQ(sim::CallDetails("GetDIBits")[1], "lines 0+8 bits usage 0");
  // The colour table comes from the realized stock palette.
  BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(p + 40);
  std::vector<PALETTEENTRY> entries = sim::gdi::PaletteEntries(stock);
  // The stock palette has 20 entries, so 19 is its last.
  EXPECT_EQ(table[19].rgbRed, entries[19].peRed);
  EXPECT_EQ(table[9].rgbBlue, entries[9].peBlue);
  GlobalUnlock(dib);
  GlobalFree(dib);
  // The bitmap and the device contexts in capture_ would count as outstanding, so they have to go
  // before the leak check.
  capture_.reset();
  EXPECT_EQ(sim::Leaks(), "") << "the capture gives back all it held";
}

struct FailingConversionStep {
  const char* call;
  // Counted from 1 among the calls of that function: GetDIBits 2 is the one for the pixels, after
  // the header has been obtained.
  int nth;
};
std::ostream& operator<<(std::ostream& out, const FailingConversionStep& c) {
  return out << c.call << " #" << c.nth;
}

class FailingConversion : public ConversionTest,
                          public ::testing::WithParamInterface<FailingConversionStep> {};

TEST_P(FailingConversion, GivesNoneAndFreesTheBlock) {
  const FailingConversionStep& c = GetParam();
  HBITMAP bitmap = Capture(24, 20, 10);
  // Taken after the capture, which still holds device contexts of its own; the test therefore
  // compares counts before and after and does not expect zero.
  int blocks = sim::Outstanding(sim::Res::GlobalBlock);
  int dcs = sim::Outstanding(sim::Res::DC);
  sim::FailCall(c.call, c.nth);
  EXPECT_EQ(MakeDibFromBitmap(bitmap, nullptr), nullptr);
  EXPECT_EQ(sim::Outstanding(sim::Res::GlobalBlock), blocks);
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), dcs) << "screen released";
}

INSTANTIATE_TEST_SUITE_P(
    ConversionTest, FailingConversion,
    ::testing::Values(FailingConversionStep{"GetObjectA", 1}, FailingConversionStep{"GetDC", 1},
                      FailingConversionStep{"GlobalAlloc", 1}, FailingConversionStep{"GlobalLock", 1},
                      FailingConversionStep{"GlobalReAlloc", 1}, FailingConversionStep{"GlobalLock", 2},
                      FailingConversionStep{"GetDIBits", 2}),
    [](const ::testing::TestParamInfo<FailingConversionStep>& i) {
      // The number is part of the name because GlobalLock appears twice, and test names must be
      // unique.
      return std::string(i.param.call) + std::to_string(i.param.nth);
    });

TEST_F(ConversionTest, NoBitmapGivesNoneWithoutAPlatformCall) {
  EXPECT_EQ(MakeDibFromBitmap(nullptr, nullptr), nullptr);
  // The log is not cleared in this test, so the fixture's setup must leave it empty as well.
  EXPECT_EQ(sim::Calls().size(), 0u);
}

TEST_F(ConversionTest, ABitmapStillSelectedIntoADeviceContextConvertsAllTheSame) {
  HBITMAP bitmap = Capture(24, 20, 10);
  // GDI lets a bitmap be selected into one device context at a time; this works because the
  // capture left it selected nowhere.
  SelectObject(capture_->memory_dc.get(), bitmap);
  HGLOBAL dib = MakeDibFromBitmap(bitmap, nullptr);
  ASSERT_NE(dib, nullptr);
  BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(sim::gdi::DibPixel(h, nullptr, DibPixelData(p), 0, 0), right_);
  EXPECT_EQ(sim::gdi::DibPixel(h, nullptr, DibPixelData(p), 3, 9), left_);
  GlobalUnlock(dib);
  GlobalFree(dib);
}

}  // namespace
