/*
 * Translates between paper names and paper codes and finds a paper's dimensions, all by linear
 * search of one constant table.
 */
#include "print_library/settings/paper_sizes.h"

#include "platform/ascii.h"

// Codes are the Windows DMPAPER numbers and have gaps (3 is followed by 5), so a code is not an
// index. Sizes are width then height in thousandths of an inch: Letter, 8500 by 11000, is 8.5 by
// 11 inches. Several rows share a size, so a size does not identify a code.
const PaperSize PaperSizeTable[kPaperSizeCount] = {
    {1, "Letter", 8500, 11000},
    {2, "Letter Small", 8500, 11000},
    {3, "Tabloid", 11000, 17000},
    {5, "Legal", 8500, 14000},
    {6, "Statement", 5500, 8500},
    {7, "Execute", 7250, 10500},
    {8, "A3", 11690, 16540},
    {9, "A4", 8270, 11690},
    {10, "A4 Small", 8270, 11690},
    {11, "A5", 5830, 8270},
    {13, "B5(JIS)", 7170, 10120},
    {14, "Folio", 8500, 13000},
    {15, "Quarto", 8460, 10830},
    {18, "Note", 8500, 11000},
    {19, "Envelope #9", 3870, 8870},
    {20, "Envelope #10", 4130, 9500},
    {21, "Envelope #11", 4500, 10370},
    {22, "Envelope #12", 4750, 11000},
    {23, "Envelope #14", 5000, 11500},
    {27, "Envelope DL", 4330, 8660},
    {28, "Envelope C5", 6380, 9020},
    {29, "Envelope C3", 12760, 18030},
    {30, "Envelope C4", 9020, 12760},
    {31, "Envelope C6", 4490, 6380},
    {32, "Envelope C65", 4490, 9020},
    {33, "Envelope B4", 9840, 13900},
    {34, "Envelope B5", 6930, 9840},
    {37, "Envelope Monarch", 3870, 7500},
    {38, "6 3/4 Envelope", 3630, 6500},
    {54, "Letter Transverse", 8500, 11000},
    {55, "A4 Transverse", 8270, 11690},
    {61, "A5 Transverse", 5830, 8270},
    {62, "B5(JIS) Transverse", 7170, 10120},
    {64, "A5 Extra", 6850, 9250},
    {65, "B5(ISO) Extra", 7910, 10870},
};

// No row has code 0, so 0 means that no name matched.
int32_t PaperCodeFromName(const std::string& name) {
  for (const PaperSize& p : PaperSizeTable)
    if (EqualsIgnoringAsciiCase(name, p.name)) return p.paper_code;
  return 0;
}

std::string PaperNameFromCode(int32_t code) {
  const PaperSize* p = FindPaperSize(code);
  return p ? std::string(p->name) : std::string("Unknown");
}

// The result points into the table itself, so it stays valid and must not be freed; null means an
// unlisted code, such as 4.
const PaperSize* FindPaperSize(int32_t code) {
  for (const PaperSize& p : PaperSizeTable)
    if (p.paper_code == code) return &p;
  return nullptr;
}
