// Pure steps of the page-setup export and the queries: the margins text, inch
// texts, units and their texts, the devices entry and the DEVNAMES block.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "print_library/exports/page_setup_export.h"
#include "print_library/settings/setting_units.h"

namespace {

struct MarginsTextCase {
  const char* text;
  int left, right, top, bottom;
};

TEST(MarginsFromTextTest, FieldsAreLeftRightTopBottomInHundredths) {
  const MarginsTextCase cases[] = {
      {"50|50|75|100", 500, 500, 750, 1000},
      {"10|20", 100, 0, 0, 200},       // too few bars: the rest goes to the bottom
      {"0.5|1|1|1", 0, 10, 10, 10},    // the fraction is cut off
      {"", 0, 0, 0, 0},
      {"7", 0, 0, 0, 70},
      {"1|2|3|4|5", 10, 20, 30, 40},   // extra bars stay in the bottom field
      {" 7| -3|+2|x9", 70, -30, 20, 0},
      {"|||", 0, 0, 0, 0},
      {"12abc|34|56|78", 120, 340, 560, 780},
      {"1|2|3", 10, 20, 0, 30},  // two bars: the third field is empty, "3" is the bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MarginRect m = MarginsFromText(c.text);
    EXPECT_EQ(m.left, c.left);
    EXPECT_EQ(m.right, c.right);
    EXPECT_EQ(m.top, c.top);
    EXPECT_EQ(m.bottom, c.bottom);
  }
}

TEST(MarginsFromTextTest, HugeFieldsStopAtTheIntegerLimits) {
  MarginRect m = MarginsFromText("300000000|-300000000|99999999999999|0");
  EXPECT_EQ(m.left, INT_MAX);
  EXPECT_EQ(m.right, INT_MIN);
  EXPECT_EQ(m.top, INT_MAX);
  EXPECT_EQ(m.bottom, 0);
}

TEST(InchesTextToThousandthsTest, AtofTimesThousandTruncatedTowardZero) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"0.750000", 750}, {"1.234000", 1234}, {"", 0},        {"abc", 0},
      {"-0.0015", -1},   {"0.9999", 999},    {"1e3", 1000000}, {"  2.5in", 2500},
      {"1e300", INT_MAX}, {"-1e300", INT_MIN}, {"0.0075e+2", 750}, {"2.5E+1", 25000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(InchesTextToThousandths(c.text), c.expected);
  }
}

TEST(FormatMarginsTest, UnitsAndOrderLeftRightTopBottom) {
  const MarginRect m{750, 500, 750, 1000};  // left, top, right, bottom
  const struct {
    int unit, dpi_x, dpi_y;
    const char* expected;
  } cases[] = {
      {2, 96, 96, "000075|000075|000050|000100"},
      {3, 96, 96, "000190|000190|000127|000254"},
      {1, 96, 96, "000072|000072|000048|000096"},
      {1, 120, 72, "000090|000090|000036|000072"},  // across for left/right, down for top/bottom
      {4, 96, 96, ""},
      {0, 96, 96, ""},
      {-1, 96, 96, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(FormatMargins(m, c.unit, c.dpi_x, c.dpi_y), c.expected);
  }
}

TEST(FormatMarginsTest, SignsAndWideValues) {
  // -15 is -1 hundredth; -5 is a quotient of 0, which has no sign; a length
  // of a million or more gets the digits it needs.
  EXPECT_EQ(FormatMargins(MarginRect{-15, -5, 0, 20000000}, 2, 96, 96),
            "-000001|000000|000000|2000000");
  // Pixels of a very long length are worked out without wrapping around.
  EXPECT_EQ(FormatMargins(MarginRect{2000000000, 0, 0, 0}, 1, 96, 96),
            "192000000|000000|000000|000000");
}

TEST(FormatPaperSizeTest, WidthThenHeight) {
  const struct {
    int width, height, unit;
    const char* expected;
  } cases[] = {
      {8500, 11000, 2, "000850|001100"},
      {8500, 11000, 3, "002159|002794"},
      {11000, 8500, 2, "001100|000850"},
      {8270, 11690, 3, "002100|002969"},  // 2100.58 and 2969.26, truncated
      {8270, 11690, 1, "000793|001122"},
      {0, 0, 3, "000000|000000"},
      {8500, 11000, 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatPaperSize(c.width, c.height, c.unit, 96, 96), c.expected);
  }
}

TEST(ParseDevicesEntryTest, TokensSeparatedByRunsOfCommasAndBlanks) {
  const struct {
    const char* entry;
    const char* driver;
    const char* port;
  } cases[] = {
      {"winspool,Ne01:", "winspool", "Ne01:"},
      {"winspool, LPT1:, FILE:", "winspool", "LPT1:"},
      {"", "", ""},
      {"winspool", "winspool", ""},
      {",, winspool ,,LPT2:,", "winspool", "LPT2:"},
      {" , ,", "", ""},
      // A tab is part of a token, not a separator.
      {"winspool,\tLPT2:", "winspool", "\tLPT2:"},
      {"winspool\tNe00:", "winspool\tNe00:", ""},
      {"\t,LPT1:", "\t", "LPT1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    DevicesEntry e = ParseDevicesEntry(c.entry);
    EXPECT_EQ(e.driver, c.driver);
    EXPECT_EQ(e.port, c.port);
  }
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BuildDevNamesTest, OffsetsThenThreeTerminatedNames) {
  const struct {
    const char* driver;
    const char* device;
    const char* port;
    std::string expected;
  } cases[] = {
      {"winspool", "B", "Ne01:",
       std::string("\x08\x00\x11\x00\x13\x00\x00\x00", 8) + std::string("winspool\0B\0Ne01:\0", 17)},
      {"", "", "", std::string("\x08\x00\x09\x00\x0a\x00\x00\x00\x00\x00\x00", 11)},
      {"", "Office", "",
       std::string("\x08\x00\x09\x00\x10\x00\x00\x00", 8) + std::string("\0Office\0\0", 9)},
      {"drv", "", "LPT1:",
       std::string("\x08\x00\x0c\x00\x0d\x00\x00\x00", 8) + std::string("drv\0\0LPT1:\0", 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    std::vector<unsigned char> block = BuildDevNames(c.driver, c.device, c.port);
    EXPECT_EQ(block, Bytes(c.expected));
    EXPECT_EQ(block.size(), std::string(c.driver).size() + std::string(c.device).size() +
                                std::string(c.port).size() + 11);
  }
}

TEST(BuildDevNamesTest, LongNamesBeyondSixteenBitOffsetsGiveNoBlock) {
  std::string longest_that_fits(0xFFFF - 8 - 1 - 1, 'P');  // port offset 0xFFFF
  EXPECT_FALSE(BuildDevNames("", longest_that_fits, "").empty());
  EXPECT_TRUE(BuildDevNames("", longest_that_fits + "P", "").empty());
}

TEST(DeviceNameFromDevNamesTest, ReadsWithinTheBlock) {
  // Driver at 8, device at 17, port at 27.
  std::vector<unsigned char> block =
      Bytes(std::string("\x08\x00\x11\x00\x1b\x00\x00\x00winspool\0Printer B\0LPT1:\0", 33));
  EXPECT_EQ(DeviceNameFromDevNames(block.data(), block.size()), "Printer B");
  // Cut inside the device name: the name stops at the block's end.
  EXPECT_EQ(DeviceNameFromDevNames(block.data(), 8 + 9 + 4), "Prin");
  // Offset past the end, or a block too short for its header.
  block[2] = 0xFF;
  EXPECT_EQ(DeviceNameFromDevNames(block.data(), block.size()), "");
  EXPECT_EQ(DeviceNameFromDevNames(block.data(), 7), "");
  EXPECT_EQ(DeviceNameFromDevNames(nullptr, 0), "");
}

}  // namespace
