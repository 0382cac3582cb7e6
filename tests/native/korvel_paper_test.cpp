// The paper size table and its two translations.
#include <gtest/gtest.h>

#include <set>

#include "print_library/paper_sizes.h"

namespace {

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

TEST(KorvelPaper, EveryNameGoesToItsCodeAndBack) {
  std::set<int32_t> codes;
  for (const PaperSize& p : PaperSizeTable) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(PaperCodeFromName(p.name), p.paper_code);
    EXPECT_EQ(PaperNameFromCode(p.paper_code), p.name);
    EXPECT_LT(p.width, p.height);  // portrait position, transverse ones too
    codes.insert(p.paper_code);
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(kPaperSizeCount));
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
  EXPECT_EQ(FindPaperSize(4), nullptr);
}

TEST(KorvelPaper, TableOrderStartsAndEndsAsListed) {
  EXPECT_EQ(PaperSizeTable[0].paper_code, 1);
  EXPECT_STREQ(PaperSizeTable[5].name, "Execute");
  EXPECT_EQ(PaperSizeTable[kPaperSizeCount - 1].paper_code, 65);
  EXPECT_STREQ(PaperSizeTable[28].name, "6 3/4 Envelope");
}

}  // namespace
