// The settings that travel together, as values: the four margins and the
// device settings a page-setup dialog or a query chooses.
#pragma once

#include <cstdint>

// Page margins in thousandths of an inch; all four zero means unset.
struct MarginRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  bool operator==(const MarginRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const MarginRect& o) const { return !(*this == o); }
};

// Whether any of the four margins is set (all four zero is unset).
inline bool AnyMarginSet(const MarginRect& m) {
  return m.left != 0 || m.top != 0 || m.right != 0 || m.bottom != 0;
}

// Choices carried from the page-setup dialog and the queries; a zero field is unset.
struct DeviceSettings {
  int32_t paper_width;   // thousandths of an inch
  int32_t paper_height;  // thousandths of an inch
  int32_t paper_code;    // the device mode's dmPaperSize
  int32_t copies;
  int32_t orientation;   // 1 portrait, 2 landscape
};
