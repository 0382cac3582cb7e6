// A request's page settings, put in place for the length of the request and
// restored afterwards.
#pragma once

#include <cstdint>
#include <string>

struct PageSettings {
  std::string margins;  // left|right|top|bottom, hundredths of an inch
  std::string header;
  std::string footer;
  std::string paper_name;
  int32_t orientation;  // 2 landscape, anything else portrait
  std::string printer;  // empty: the remembered or the default printer
};

// Writes the request's settings into the browser's page setup, the default
// printer and the printer's defaults, saving what they replace. Always 1.
int ApplyPageSettings(PageSettings settings);

// Puts back what the last ApplyPageSettings replaced.
void RestorePageSettings();
