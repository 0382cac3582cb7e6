// Page layout, the stretch onto the page, and the one-page print job.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "tests/native/glimmo_fixture.h"

namespace {

using glimmo_test::GlimmoTest;

// A printer's printable area in pixels and its pixels per inch.
struct PrintablePage {
  int width, height;
  // Either may be zero; the layout then has to give a height of 0 instead of dividing by it.
  int pixels_per_inch_x, pixels_per_inch_y;
};

// A printable page, a snapshot's width and height, the two options, and
// where the snapshot goes.
struct LayoutCase {
  // Serves as the test name's suffix, so labels must be unique and free of spaces.
  const char* label;
  PrintablePage page;
  // Unsigned like the function's parameters, and divided and compared that way.
  DWORD snapshot_width, snapshot_height;
  int fit, center;
  // Right and bottom are left plus width and top plus height, not the last pixel covered.
  RECT expected;
};

// Every input is passed as an argument, so this fixture resets no globals.
class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// With fit on, the side with more snapshot pixels per whole inch fills the page, and the other
// side follows from the proportions and the two resolutions. With fit off, the width is the
// snapshot's own and the height is multiplied by the whole-number ratio of the resolutions.
// Centring then halves the space left over on each axis.
TEST_P(LayoutTest, PlacesTheSnapshotOnThePrintableArea) {
  const LayoutCase& c = GetParam();
  RECT r = LayoutForPage(c.page.width, c.page.height, c.page.pixels_per_inch_x,
                         c.page.pixels_per_inch_y, c.snapshot_width, c.snapshot_height, c.fit,
                         c.center);
  EXPECT_EQ(r.left, c.expected.left);
  EXPECT_EQ(r.top, c.expected.top);
  EXPECT_EQ(r.right, c.expected.right);
  EXPECT_EQ(r.bottom, c.expected.bottom);
}

// A4FitCentre: 4960 / 600 is 8 and 7016 / 600 is 11, so 800 / 8 = 100 beats 600 / 11 = 54. The
// height is 600 x 4960 x 600 / (600 x 800) = 3720 and the top (7016 - 3720) / 2 = 1648.
// TallFitCentre: the width is 6800 x 1000 / 1400 = 4857, and (4800 - 4857) / 2 truncates towards
// zero to -28, not -29. WideDpiNoFit: 180 / 360 is 0 in whole numbers, hence no height.
INSTANTIATE_TEST_SUITE_P(
    Examples, LayoutTest,
    ::testing::Values(
        // 8 x 11 whole inches; 100 snapshot pixels an inch across, 54 down:
        // the width limits.
        LayoutCase{"A4FitCentre", {4960, 7016, 600, 600}, 800, 600, 1, 1, {0, 1648, 4960, 5368}},
        LayoutCase{"A4FitTopLeft", {4960, 7016, 600, 600}, 800, 600, 1, 0, {0, 0, 4960, 3720}},
        LayoutCase{"A4NoFitCentre", {4960, 7016, 600, 600}, 800, 600, 0, 1, {2080, 3208, 2880, 3808}},
        LayoutCase{"A4NoFitTopLeft", {4960, 7016, 600, 600}, 800, 600, 0, 0, {0, 0, 800, 600}},
        // 8 x 11 whole inches; 125 snapshot pixels an inch across, 127 down:
        // the height limits, and the width overshoots the printable width.
        LayoutCase{"TallFitCentre", {4800, 6800, 600, 600}, 1000, 1400, 1, 1, {-28, 0, 4829, 6800}},
        LayoutCase{"TallFitTopLeft", {4800, 6800, 600, 600}, 1000, 1400, 1, 0, {0, 0, 4857, 6800}},
        // As many snapshot pixels an inch across as down (100): the width limits.
        LayoutCase{"TieTakesWidth", {4800, 6600, 600, 600}, 800, 1100, 1, 0, {0, 0, 4800, 6600}},
        LayoutCase{"TieUnequalDpi", {2400, 6600, 300, 600}, 800, 1100, 1, 0, {0, 0, 2400, 6600}},
        // Printer pixels down per pixel across taken as a whole number first.
        LayoutCase{"WideDpiNoFit", {2880, 1800, 360, 180}, 800, 600, 0, 0, {0, 0, 800, 0}},
        LayoutCase{"WideDpiNoFitCentre", {2880, 1800, 360, 180}, 800, 600, 0, 1, {1040, 900, 1840, 900}},
        LayoutCase{"TallDpiNoFit", {1440, 3600, 180, 360}, 800, 600, 0, 0, {0, 0, 800, 1200}},
        LayoutCase{"LargerThanPageNoFit", {1000, 800, 100, 100}, 1500, 1000, 0, 1, {-250, -100, 1250, 900}},
        // Unequal resolutions keep the proportions on paper.
        LayoutCase{"FitUnequalDpi", {4800, 3300, 600, 300}, 800, 600, 1, 0, {0, 0, 4800, 1800}},
        // Under one inch across: the whole-inch count is taken as one.
        LayoutCase{"NarrowUnderOneInch", {500, 7016, 600, 600}, 800, 600, 1, 0, {0, 0, 500, 375}},
        LayoutCase{"ShortUnderOneInch", {4960, 300, 600, 600}, 800, 600, 1, 1, {2280, 0, 2680, 300}},
        LayoutCase{"BothUnderOneInch", {300, 200, 600, 600}, 300, 100, 1, 0, {0, 0, 300, 100}},
        LayoutCase{"NoResolution", {4960, 7016, 0, 0}, 800, 600, 1, 0, {0, 0, 4960, 0}},
        LayoutCase{"NoResolutionNoFit", {4960, 7016, 0, 600}, 800, 600, 0, 0, {0, 0, 800, 0}},
        LayoutCase{"EmptySnapshot", {4960, 7016, 600, 600}, 0, 0, 1, 0, {0, 0, 4960, 0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.label); });

TEST(LayoutComparison, PixelsPerInchAreComparedUnsigned) {
  // 3 000 000 000 pixels across is above the signed range; unsigned it stays
  // more pixels an inch than down, so the width limits.
  RECT r = LayoutForPage(4800, 6600, 600, 600, 3000000000u, 1100, 1, 0);
  EXPECT_EQ(r.right, 4800);
  // The products need more than 32 bits: 600 x 3e9 cut to unsigned 32 bits is 408702976, and the
  // bottom would come out as 7.
  EXPECT_EQ(r.bottom, 0) << "600 x 4800 x 1100 / (600 x 3e9) truncates to 0";
}

TEST_F(GlimmoTest, ComputePageLayoutTakesThePageFromThePrinter) {
  // Four metrics of different values, each of which the rectangle shows:
  // 8 x 11 inches at 600 across and 300 down, fitted and centred.
  sim::gdi::PrinterMetrics m;
  m.horzres = 4800;
  m.vertres = 3300;
  m.logpixelsx = 600;
  m.logpixelsy = 300;
  HDC printer = sim::gdi::CreatePrinterDC("P", m);
  RECT r = ComputePageLayout(printer, 800, 600, 1, 1);
  // The height is 300 x 4800 x 600 / (600 x 800) = 1800, and (3300 - 1800) / 2 leaves 750 above
  // it.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{0, 750, 4800, 2550}));
  DeleteDC(printer);
}

// A 24-bit packed DIB of w x h whose pixel (x, y from the top) has colour x + 256 y.
HGLOBAL MakeDib(LONG w, LONG h) {
  const DWORD row = (3 * w + 3) / 4 * 4;  // 24-bit rows padded to four bytes
  // The 40 bytes are the BITMAPINFOHEADER. A 24-bit DIB needs no colour table, so the pixels
  // follow directly.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + row * h);
  BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER hd = {};
  hd.biSize = 40;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = 24;
  hd.biSizeImage = row * h;
  std::memcpy(p, &hd, 40);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      // A positive biHeight means the bottom row is stored first, so row y from the top lies h - 1
      // - y rows into the pixels. For 800 x 600, the top row starts 599 x 2400 bytes after the
      // header.
      BYTE* px = p + 40 + (h - 1 - y) * row + 3 * x;
      // The bytes go blue, green, red. Only the low byte of x is kept, so column 799 has blue 31.
      px[0] = static_cast<BYTE>(x);
      px[1] = static_cast<BYTE>(y);
      px[2] = 7;
    }
  // Brings the lock count back to zero, which the tests later expect to find after printing.
  GlobalUnlock(dib);
  return dib;
}

class PrintTest : public GlimmoTest {
 protected:
  void SetUp() override {
    // The layouts expected below rely on all options being 1 again, whatever an earlier test set.
    GlimmoTest::SetUp();
    printer_ = sim::gdi::CreatePrinterDC("Stampante", glimmo_test::A4At600());
    dib_ = MakeDib(800, 600);
    // Must come last: making the DIB allocates and locks, and a later test expects no recorded
    // calls at all.
    sim::ClearCalls();
  }
  HDC printer_ = nullptr;
  HGLOBAL dib_ = nullptr;
};

TEST_F(PrintTest, PrintsOnePageWithOneStretchOfTheWholeSnapshot) {
  EXPECT_EQ(PrintDibPage(dib_, printer_, "Glimmo!"), kPrintDone);
  ASSERT_EQ(sim::gdi::Documents().size(), 1u);
  const sim::gdi::Document& doc = sim::gdi::Documents()[0];
  EXPECT_EQ(doc.name, "Glimmo!");
  EXPECT_EQ(doc.cb_size, static_cast<int>(sizeof(DOCINFOA)));
  EXPECT_FALSE(doc.has_output);
  EXPECT_FALSE(doc.has_datatype);
  EXPECT_EQ(doc.type, 0u);
  EXPECT_TRUE(doc.ended);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_TRUE(doc.pages[0].ended);
  ASSERT_EQ(doc.pages[0].stretches.size(), 1u);
  const sim::gdi::Stretch& s = doc.pages[0].stretches[0];
  EXPECT_EQ(s.x, 0);
  // The same placement as A4FitCentre in the layout table.
  EXPECT_EQ(s.y, 1648);
  EXPECT_EQ(s.width, 4960);
  EXPECT_EQ(s.height, 3720);
  EXPECT_EQ(s.src_x, 0);
  EXPECT_EQ(s.src_y, 0);
  EXPECT_EQ(s.src_width, 800);
  EXPECT_EQ(s.src_height, 600);
  EXPECT_EQ(s.usage, static_cast<UINT>(DIB_RGB_COLORS));
  EXPECT_EQ(s.rop, static_cast<DWORD>(SRCCOPY));
  EXPECT_EQ(s.stretch_mode, COLORONCOLOR);
  EXPECT_EQ(s.header.biWidth, 800);
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 5, 9), RGB(7, 9, 5));
  // Green 0 shows that the top row is still on top; the bottom row, y = 599, would give 599 - 512
  // = 87.
  EXPECT_EQ(sim::gdi::DibPixel(s.header, nullptr, s.bits.data(), 799, 0), RGB(7, 0, 31));
  EXPECT_EQ(sim::mem::LockCount(dib_), 0) << "unlocked after the print";
}

// PrintDibPage takes no layout arguments and reads SnapshotOptions when it is called. Unfitted and
// centred, the snapshot lands at (4960 - 800) / 2 = 2080 and (7016 - 600) / 2 = 3208.
TEST_F(PrintTest, TheOptionsOfTheRunDecideTheLayout) {
  SnapshotOptions.FitToPage = 0;
  SnapshotOptions.Center = 1;
  EXPECT_EQ(PrintDibPage(dib_, printer_, "Glimmo!"), kPrintDone);
  const sim::gdi::Stretch& s = sim::gdi::Documents().at(0).pages.at(0).stretches.at(0);
  EXPECT_EQ(s.x, 2080);
  EXPECT_EQ(s.y, 3208);
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
}

struct DocumentName {
  const char* what;
  const char* given;
  std::string printed;
};
// Lets a failure message show the case by name instead of by its raw bytes.
std::ostream& operator<<(std::ostream& out, const DocumentName& c) { return out << c.what; }

// PrintTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class TheDocumentName : public PrintTest, public ::testing::WithParamInterface<DocumentName> {};

TEST_P(TheDocumentName, IsCutAfter31Characters) {
  EXPECT_EQ(PrintDibPage(MakeDib(4, 4), printer_, GetParam().given), kPrintDone);
  ASSERT_EQ(sim::gdi::Documents().size(), 1u);
  EXPECT_EQ(sim::gdi::Documents()[0].name, GetParam().printed);
}

// Of31 passes whole, while Of32 loses its final 1. A null name prints as an empty one.
INSTANTIATE_TEST_SUITE_P(
    PrintTest, TheDocumentName,
    ::testing::Values(
        DocumentName{"Empty", "", ""}, DocumentName{"Null", nullptr, ""},
        DocumentName{"Short", "Glimmo!", "Glimmo!"},
        DocumentName{"Of31", "0123456789012345678901234567890", "0123456789012345678901234567890"},
        DocumentName{"Of32", "01234567890123456789012345678901", "0123456789012345678901234567890"},
        DocumentName{"Of43", "0123456789012345678901234567890123456789xyz",
                     "0123456789012345678901234567890"}),
    [](const ::testing::TestParamInfo<DocumentName>& i) { return std::string(i.param.what); });

// A call of the print job that fails, the status it gives, and how far the
// document got.
struct FailingPrintCall {
  const char* call;
  WORD status;
  // Taken from the simulator's record: a page or document counts as ended only if its own end call
  // went through.
  bool doc_started, page_ended, doc_ended;
};
std::ostream& operator<<(std::ostream& out, const FailingPrintCall& c) { return out << c.call; }

class FailingPrint : public PrintTest, public ::testing::WithParamInterface<FailingPrintCall> {};

TEST_P(FailingPrint, GivesItsStatus) {
  const FailingPrintCall& c = GetParam();
  // Made before the failure is armed, because MakeDib calls GlobalLock itself and would use up the
  // failure meant for the print.
  HGLOBAL dib = MakeDib(8, 6);
  sim::FailCall(c.call);
  EXPECT_EQ(PrintDibPage(dib, printer_, "Glimmo!"), c.status) << c.call;
  EXPECT_EQ(sim::gdi::Documents().size(), c.doc_started ? 1u : 0u) << c.call;
  if (c.doc_started) {
    const sim::gdi::Document& doc = sim::gdi::Documents()[0];
    // The page list is tested first because a failed StartPage may leave it empty.
    EXPECT_EQ(!doc.pages.empty() && doc.pages[0].ended, c.page_ended) << c.call;
    EXPECT_EQ(doc.ended, c.doc_ended) << c.call;
  }
  // Whichever call fails, the block must not stay locked.
  EXPECT_EQ(sim::mem::LockCount(dib), 0) << c.call;
}

// A failed StretchDIBits does not cut the job short: page and document are still ended, and the
// status reports the missing drawing. After a failed StartPage or EndPage the document is not
// ended.
INSTANTIATE_TEST_SUITE_P(PrintTest, FailingPrint,
                         ::testing::Values(
                             FailingPrintCall{"GlobalLock", kPrintLockFailed, false, false, false},
                             FailingPrintCall{"StartDocA", kPrintStartDocFailed, false, false, false},
                             FailingPrintCall{"StartPage", kPrintStartPageFailed, true, false, false},
                             FailingPrintCall{"StretchDIBits", kPrintNothingDrawn, true, true, true},
                             FailingPrintCall{"EndPage", kPrintEndPageFailed, true, false, false},
                             FailingPrintCall{"EndDoc", kPrintEndDocFailed, true, true, false}),
                         [](const ::testing::TestParamInfo<FailingPrintCall>& i) {
                           return std::string(i.param.call);
                         });

TEST_F(PrintTest, NoBlockOrNoPrinterPrintsNothing) {
  EXPECT_EQ(PrintDibPage(nullptr, printer_, "Glimmo!"), kPrintNoDib);
  // A null block is turned down before any recorded call is made, not even a lock.
  EXPECT_EQ(sim::Calls().size(), 0u);
  EXPECT_EQ(PrintDibPage(dib_, nullptr, "Glimmo!"), kPrintNoPrinter);
  EXPECT_EQ(sim::mem::LockCount(dib_), 0);
  EXPECT_EQ(sim::gdi::Documents().size(), 0u);
  EXPECT_EQ(sim::CountCalls("SetStretchBltMode"), 0);
}

// With 360 pixels an inch across and 180 down and fit off, the height is 600 x (180 / 360) = 0.
// The page is still started and ended, but StretchDIBits is not called.
TEST_F(PrintTest, ALayoutOfNoAreaPrintsAnEmptyPageAndCountsAsPrinted) {
  HDC printer = sim::gdi::CreatePrinterDC("Larga", [] {
    sim::gdi::PrinterMetrics m;
    m.horzres = 2880;
    m.vertres = 1800;
    m.logpixelsx = 360;
    m.logpixelsy = 180;
    return m;
  }());
  SnapshotOptions.FitToPage = 0;
  EXPECT_EQ(PrintDibPage(dib_, printer, "Glimmo!"), kPrintDone);
  ASSERT_EQ(sim::gdi::Documents().size(), 1u);
  EXPECT_TRUE(sim::gdi::Documents()[0].ended);
  ASSERT_EQ(sim::gdi::Documents()[0].pages.size(), 1u);
  EXPECT_TRUE(sim::gdi::Documents()[0].pages[0].stretches.empty());
  EXPECT_EQ(sim::CountCalls("StretchDIBits"), 0);
}

TEST_F(PrintTest, PaintDibInRectStretchesOnlyThePartInsideTheClip) {
  SnapshotOptions.FitToPage = 1;
  StartDocA(printer_, [] {
    // Static because the pointer returned is used after the lambda has ended.
    static DOCINFOA d = {static_cast<int>(sizeof(DOCINFOA)), "t", nullptr, nullptr, 0};
    return &d;
  }());
  // Stretches are recorded per page, so a document and a page must be open before painting.
  StartPage(printer_);
  BITMAPINFOHEADER h = {};
  h.biSize = 40;
  h.biWidth = 100;
  h.biHeight = 50;
  h.biPlanes = 1;
  h.biBitCount = 24;
  // 100 pixels of 3 bytes make 300, already a multiple of four, so the rows need no padding.
  std::vector<BYTE> bits(300 * 50);
  struct Case {
    RECT dest, clip;
    int status;
    int x, y, w, hgt, sx, sy, sw, sh;
  };
  // The source y counts from the bottom of the DIB. In the second case the clip ends 100 - 60 = 40
  // above the target's bottom edge, and at half scale that is source row 20; counted from the top
  // it would be 10. In the fourth, target and clip share 10,10 to 60,35, and 60 - 35 = 25 rows are
  // skipped from below.
  const Case cases[] = {
      {{0, 0, 200, 100}, {0, 0, 200, 100}, kPrintDone, 0, 0, 200, 100, 0, 0, 100, 50},
      {{0, 0, 200, 100}, {50, 20, 150, 60}, kPrintDone, 50, 20, 100, 40, 25, 20, 50, 20},
      {{-28, 0, 4829, 6800}, {-28, 0, 4829, 6800}, kPrintDone, -28, 0, 4857, 6800, 0, 0, 100, 50},
      {{10, 10, 110, 60}, {0, 0, 60, 35}, kPrintDone, 10, 10, 50, 25, 0, 25, 50, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaintDibInRect(printer_, &c.dest, &c.clip, &h, bits.data()), c.status);
    const sim::gdi::Stretch& s = sim::gdi::Documents().back().pages.back().stretches.back();
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.src_x, s.src_y, s.src_width,
                                s.src_height}),
              (std::vector<int>{c.x, c.y, c.w, c.hgt, c.sx, c.sy, c.sw, c.sh}));
  }
  // Neither a clip away from the target nor an empty target may add a stretch, yet both count as
  // done.
  size_t before = sim::gdi::Documents().back().pages.back().stretches.size();
  RECT dest = {0, 0, 200, 100}, away = {300, 300, 400, 400};
  EXPECT_EQ(PaintDibInRect(printer_, &dest, &away, &h, bits.data()), kPrintDone) << "nothing to draw";
  RECT empty = {0, 0, 0, 0};
  EXPECT_EQ(PaintDibInRect(printer_, &empty, &empty, &h, bits.data()), kPrintDone);
  EXPECT_EQ(sim::gdi::Documents().back().pages.back().stretches.size(), before);
  // The target is its own clip here, so there is area to draw and the failing call is really
  // reached.
  sim::FailCall("StretchDIBits");
  EXPECT_EQ(PaintDibInRect(printer_, &dest, &dest, &h, bits.data()), kPrintNothingDrawn);
}

}  // namespace
