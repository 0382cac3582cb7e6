// The paper sizes the library knows: device-mode paper codes, their names and
// their portrait dimensions in thousandths of an inch.
#pragma once

#include <cstdint>
#include <string>

struct PaperSize {
  int16_t paper_code;
  const char* name;
  int32_t width;
  int32_t height;
};

constexpr int kPaperSizeCount = 35;
extern const PaperSize PaperSizeTable[kPaperSizeCount];

// The code of a paper named exactly (letter case aside), or 0.
int32_t PaperCodeFromName(const std::string& name);
// The paper's name, or "Unknown" for a code outside the table.
std::string PaperNameFromCode(int32_t code);
// The table entry of a code, or null.
const PaperSize* FindPaperSize(int32_t code);
