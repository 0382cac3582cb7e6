// Where the snapshot goes on the page: plain arithmetic of the printer's
// metrics, the snapshot's size and the two layout options.
#pragma once

#include "platform/win.h"

// The rectangle a snapshot_width x snapshot_height snapshot is printed in on
// a printable area of printable_width x printable_height printer pixels at
// pixels_per_inch_x across and pixels_per_inch_y down: fitted to the area
// keeping its proportions on paper (or one printer pixel per snapshot pixel
// across), centred (or at the area's top-left corner).
RECT LayoutForPage(int printable_width, int printable_height, int pixels_per_inch_x,
                   int pixels_per_inch_y, DWORD snapshot_width, DWORD snapshot_height,
                   int fit_to_page, int center);
// The layout on a printer, from the metrics its device context reports.
RECT ComputePageLayout(HDC printer, DWORD snapshot_width, DWORD snapshot_height, int fit_to_page,
                       int center);
