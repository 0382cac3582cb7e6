/*
 * Converts setting texts into whole thousandths of an inch, and such lengths into texts in the
 * callers' units. The readers stop at the 32-bit limits instead of wrapping. On the way out both
 * Format functions pass each length through LengthInUnit, pad the results to six digits and join
 * them with bars; an unknown unit comes back as false and ends as an empty text.
 */
#include "print_library/settings/setting_units.h"

#include <cmath>
#include <limits>

#include "print_library/settings/settings_texts.h"
#include "print_library/settings/text_numbers.h"

namespace {

int32_t Clamp32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The product is taken in 64 bits because TextToInt may already return a 32-bit limit: "75" gives
// 750, "300000000" stops at 2147483647.
int32_t HundredthsToThousandths(const std::string& field) {
  return Clamp32(static_cast<int64_t>(TextToInt(field)) * 10);
}

std::string Format6(int32_t v) { return PaddedIntText(v, 6); }

}  // namespace

MarginRect MarginsFromText(const std::string& text) {
  const MarginParts parts = SplitMargins(text);
  MarginRect m{};
  m.left = HundredthsToThousandths(parts.left);
  m.right = HundredthsToThousandths(parts.right);
  m.top = HundredthsToThousandths(parts.top);
  m.bottom = HundredthsToThousandths(parts.bottom);
  return m;
}

int32_t InchesTextToThousandths(const std::string& text) {
  double v = TextToDouble(text) * 1000.0;
  // Casting a NaN or an out-of-range double to an integer is undefined, so these cases must be
  // settled before the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncates toward zero
}

// 1000 thousandths give 96 pixels at 96 dpi, 100 hundredths or 254 tenths of a millimetre,
// fractions being cut toward zero. An unknown unit leaves *out unwritten.
bool LengthInUnit(int32_t thousandths, int unit, int dpi, int32_t* out) {
  switch (unit) {
    case kUnitScreenPixels:
      // A 64-bit product, so large lengths do not wrap around.
      *out = Clamp32(static_cast<int64_t>(thousandths) * dpi / 1000);
      return true;
    case kUnitHundredthsOfInch:
      *out = thousandths / 10;
      return true;
    case kUnitTenthsOfMillimetre:
      *out = static_cast<int32_t>(static_cast<double>(thousandths) * 2.54 / 10.0);
      return true;
    default:
      return false;
  }
}

std::string FormatMargins(const MarginRect& margins, int unit, int dpi_x, int dpi_y) {
  // Left uninitialised: they are read only after all four conversions have succeeded and written
  // them.
  int32_t left, right, top, bottom;
  if (!LengthInUnit(margins.left, unit, dpi_x, &left) ||
      !LengthInUnit(margins.right, unit, dpi_x, &right) ||
      !LengthInUnit(margins.top, unit, dpi_y, &top) ||
      !LengthInUnit(margins.bottom, unit, dpi_y, &bottom)) {
    return std::string();
  }
  return Format6(left) + "|" + Format6(right) + "|" + Format6(top) + "|" + Format6(bottom);
}

std::string FormatPaperSize(int32_t width, int32_t height, int unit, int dpi_x, int dpi_y) {
  int32_t w, h;
  if (!LengthInUnit(width, unit, dpi_x, &w) || !LengthInUnit(height, unit, dpi_y, &h)) {
    return std::string();
  }
  return Format6(w) + "|" + Format6(h);
}
