// Arithmetic of the snapshot's page layout and bitmap sizes, and of the
// lengths the queries write in the callers' units, over every integer: the
// undefined-behaviour sanitizer stops any signed overflow.
#include <algorithm>
#include <cstring>

#include "print_library/settings/process_state.h"
#include "print_library/settings/setting_units.h"
#include "snapshot/glimmo.h"
#include "tests/fuzz/fuzz_input.h"

// Feeds integers drawn from the input to the layout, bitmap and length functions. Several results
// are dropped, because the run itself is the test: the sanitizer stops it on overflow. Input that
// runs out gives zeros, so short inputs also go through every call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int H = in.Int(), V = in.Int(), LX = in.Int(), LY = in.Int();
  const DWORD w = static_cast<DWORD>(in.Int()), h = static_cast<DWORD>(in.Int());
  const int fit = in.Byte() & 1, center = in.Byte() & 1;
  RECT r = LayoutForPage(H, V, LX, LY, w, h, fit, center);
  (void)r;

  const WORD planes = static_cast<WORD>(in.Int()), bits = static_cast<WORD>(in.Int());
  const WORD count = DibBitCount(planes, bits);
  const LONG width = in.Int();
  const DWORD row = DibRowBytes(count, width);
  FUZZ_CHECK(row % 4 == 0);

  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof header);
  header.biSize = sizeof header;
  header.biWidth = in.Int();
  header.biHeight = in.Int();
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(in.Int());
  header.biClrUsed = static_cast<DWORD>(in.Int());
  const WORD colours = DibColorCount(&header);
  const WORD table = DibColorTableBytes(&header);
  (void)colours;
  (void)table;

  const int32_t length = in.Int();
  // The remainder keeps the sign, so the unit runs from -4 to 4; -7, for example, gives -2.
  const int unit = in.Int() % 5;
  const int dpi = in.Int();
  int32_t out = 0;
  (void)LengthInUnit(length, unit, dpi, &out);
  // Braces evaluate left to right, so the fields take the input's integers in a fixed order.
  MarginRect m{in.Int(), in.Int(), in.Int(), in.Int()};
  const std::string margins = FormatMargins(m, unit, dpi, in.Int());
  // Four numbers have three bars between them; an empty text is accepted too.
  FUZZ_CHECK(margins.empty() || std::count(margins.begin(), margins.end(), '|') == 3);
  const std::string paper = FormatPaperSize(in.Int(), in.Int(), unit, dpi, in.Int());
  FUZZ_CHECK(paper.empty() || std::count(paper.begin(), paper.end(), '|') == 1);
  return 0;
}
