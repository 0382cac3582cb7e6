// Pure steps shared by the page-setup export and the settings queries: the
// margins text, inch texts, and lengths written in the callers' units.
#pragma once

#include <cstdint>
#include <string>

#include "print_library/settings/values.h"

// "left|right|top|bottom" in hundredths of an inch, each field read by the
// atoi rule and multiplied by 10. Fields 1 to 3 are cut at a "|"; where none is
// left the field is empty and the rest stays for field 4.
MarginRect MarginsFromText(const std::string& text);

// A page-setup margin text (decimal inches, atof rule) in thousandths of an
// inch, truncated toward zero; out-of-range values stop at the 32-bit limits.
int32_t InchesTextToThousandths(const std::string& text);

// The units of KorvelGetMargins and KorvelGetPaperSize.
enum LengthUnit : int {
  kUnitScreenPixels = 1,
  kUnitHundredthsOfInch = 2,
  kUnitTenthsOfMillimetre = 3,
};

// A length in thousandths of an inch in `unit`; `dpi` is the screen's pixels
// per inch along the length's axis (used by unit 1 only). False for an
// unknown unit.
bool LengthInUnit(int32_t thousandths, int unit, int dpi, int32_t* out);

// "%.6d|%.6d|%.6d|%.6d" in the order left, right, top, bottom; empty for an
// unknown unit.
std::string FormatMargins(const MarginRect& margins, int unit, int dpi_x, int dpi_y);

// "%.6ld|%.6ld", width then height; empty for an unknown unit.
std::string FormatPaperSize(int32_t width, int32_t height, int unit, int dpi_x, int dpi_y);
