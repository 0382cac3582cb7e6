// The paper size table and its two translations.
#include <gtest/gtest.h>


#include "print_library/settings/paper_sizes.h"

namespace {

// The match ignores letter case and nothing else. "A4 " and " A4" give 0, so the lookup itself
// does not trim, and "A" gives 0 because part of a name is no match. 0 means that the table has no
// such name; "Unknown" gives 0 too, so the text PaperNameFromCode falls back to does not turn into
// a code on the way back.
TEST(KorvelPaper, NameToCode) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {
      {"A4", 9},          {"a4", 9},
      {"letter transverse", 54}, {"LETTER TRANSVERSE", 54},
      {"A4 Small", 10},   {"A4Small", 0},
      {"Execute", 7},     {"Executive", 0},
      {"B5(JIS)", 13},    {"B5 (JIS)", 0},
      {"", 0},            {"Unknown", 0},
      {"A4 ", 0},         {" A4", 0},
      {"A", 0},           {"6 3/4 Envelope", 38},
      {"envelope #10", 20}, {"B5(ISO) Extra", 65},
      {"Letter", 1},      {"Letter Small", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaperCodeFromName(c.name), c.code);
  }
}

// Codes in the table's gaps (4, 12, 63), beyond its last row (66) and below zero all give
// "Unknown". 65536 + 9 is there because its low 16 bits are 9: a code cut to 16 bits before the
// search would come back as "A4".
TEST(KorvelPaper, CodeToName) {
  struct Case {
    int32_t code;
    const char* name;
  } cases[] = {
      {9, "A4"},       {7, "Execute"}, {1, "Letter"}, {65, "B5(ISO) Extra"},
      {0, "Unknown"},  {4, "Unknown"}, {12, "Unknown"}, {63, "Unknown"},
      {66, "Unknown"}, {-1, "Unknown"}, {-32768, "Unknown"}, {65536 + 9, "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PaperNameFromCode(c.code), c.name);
  }
}

// The papers the library knows, in the table's order, as the system's
// description lists them: code, name, width and height (thousandths of an
// inch, portrait, transverse ones too). Written out here, not read from the
// table under test.
struct KnownPaper {
  int32_t code;
  const char* name;
  int32_t width, height;
};
// The order of these rows matters as well as their content: row i is compared with
// PaperSizeTable[i], so a paper added to the table needs its row at the same position here.
const KnownPaper kKnownPapers[] = {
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

TEST(KorvelPaper, EveryKnownPaperGoesToItsCodeAndBack) {
  // The loop indexes both arrays with one counter, so unequal lengths must stop the test before it
  // reads past the shorter one.
  ASSERT_EQ(static_cast<size_t>(kPaperSizeCount), sizeof kKnownPapers / sizeof kKnownPapers[0]);
  for (size_t i = 0; i < static_cast<size_t>(kPaperSizeCount); ++i) {
    const KnownPaper& k = kKnownPapers[i];
    SCOPED_TRACE(k.name);
    EXPECT_EQ(PaperCodeFromName(k.name), k.code);
    EXPECT_EQ(PaperNameFromCode(k.code), k.name);
    const PaperSize* p = FindPaperSize(k.code);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, k.width);
    EXPECT_EQ(p->height, k.height);
    EXPECT_EQ(PaperSizeTable[i].paper_code, k.code) << "the table's order";
  }
}

TEST(KorvelPaper, Dimensions) {
  struct Case {
    int32_t code, width, height;
  } cases[] = {{1, 8500, 11000}, {9, 8270, 11690}, {38, 3630, 6500}, {55, 8270, 11690},
               {29, 12760, 18030}};
  for (const Case& c : cases) {
    const PaperSize* p = FindPaperSize(c.code);
    ASSERT_NE(p, nullptr) << c.code;
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
  }
  // A code without a row gives a null pointer, not a placeholder row, so a caller has to test the
  // result before it reads width or height.
  EXPECT_EQ(FindPaperSize(4), nullptr);
}

// Pins rows by position, counted from 0: index 5 is code 7 and index 28 is code 38. A row inserted
// before either of them shifts it and fails here.
TEST(KorvelPaper, TableOrderStartsAndEndsAsListed) {
  EXPECT_EQ(PaperSizeTable[0].paper_code, 1);
  EXPECT_STREQ(PaperSizeTable[5].name, "Execute");
  EXPECT_EQ(PaperSizeTable[kPaperSizeCount - 1].paper_code, 65);
  EXPECT_STREQ(PaperSizeTable[28].name, "6 3/4 Envelope");
}

}  // namespace
