// The query buffer sizes that the public header promises hold what the
// library writes: each query writes into a buffer of exactly the promised
// size inside guard bytes, at the largest values it can meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "drubel.h"
#include "korvel.h"
#include "platform/sim/control/all.h"
// The library's own declarations: a prototype of the public header that
// differed from them would not compile beside them.
#include "file_opener/drubel.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/print_exports.h"
#include "print_library/exports/query_exports.h"
#include "print_library/settings/process_state.h"

namespace {

constexpr size_t kGuard = 16;

// A buffer of `size` bytes followed by guard bytes.
struct Guarded {
  explicit Guarded(size_t size) : size(size), block(size + kGuard, '\xCC') {}
  char* data() { return &block[0]; }
  bool GuardsIntact() const {
    for (size_t i = size; i < block.size(); ++i)
      if (block[i] != '\xCC') return false;
    return true;
  }
  bool Terminated() const { return std::memchr(block.data(), 0, size) != nullptr; }
  std::string Text() const { return std::string(block.data()); }
  size_t size;
  std::string block;
};

void InstallBrowserAndPrinter() {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", "IE",
                    "6.0");
  sim::spool::PrinterSpec wanted;
  wanted.name = "Office";
  sim::spool::AddPrinter(wanted);
  sim::profile::Set("windows", "device", "Office,winspool,LPT1:");
}

class HeaderBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    InstallBrowserAndPrinter();
    sim::gdi::SetScreenDpi(96, 96);
  }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

struct MarginsCase {
  MarginRect margins;  // thousandths of an inch: left, top, right, bottom
  int unit;
  size_t buffer;
  const char* expected;
};

class MarginsBuffer : public HeaderBuffers, public ::testing::WithParamInterface<MarginsCase> {};

TEST_P(MarginsBuffer, TheTextFitsThePromisedBuffer) {
  const MarginsCase& c = GetParam();
  RememberedMargins = c.margins;
  Guarded buffer(c.buffer);
  EXPECT_EQ(KorvelGetMargins(c.unit, buffer.data()), 1);
  EXPECT_TRUE(buffer.Terminated());
  EXPECT_TRUE(buffer.GuardsIntact());
  EXPECT_EQ(buffer.Text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LargestValues, MarginsBuffer,
    ::testing::Values(
        // 999999 in the unit asked for: 27 characters, the 28-byte buffer.
        MarginsCase{{9999999, 9999999, 9999999, 9999999}, 2, KORVEL_MARGINS_BUFFER,
                    "999999|999999|999999|999999"},
        MarginsCase{{3937004, 3937004, 3937004, 3937004}, 3, KORVEL_MARGINS_BUFFER,
                    "999999|999999|999999|999999"},
        MarginsCase{{10416666, 10416666, 10416666, 10416666}, 1, KORVEL_MARGINS_BUFFER,
                    "999999|999999|999999|999999"},
        // Beyond: the buffer for any value.
        MarginsCase{{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 3, KORVEL_MARGINS_BUFFER_ANY,
                    "545460846|545460846|545460846|545460846"},
        MarginsCase{{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, 3, KORVEL_MARGINS_BUFFER_ANY,
                    "-545460846|-545460846|-545460846|-545460846"},
        MarginsCase{{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, 2, KORVEL_MARGINS_BUFFER_ANY,
                    "-214748364|-214748364|-214748364|-214748364"},
        MarginsCase{{-15, -15, -15, -15}, 2, KORVEL_MARGINS_BUFFER_ANY,
                    "-000001|-000001|-000001|-000001"}));

struct PaperSizeCase {
  int width;
  int height;
  int unit;
  size_t buffer;
  const char* expected;
};

class PaperSizeBuffer : public HeaderBuffers, public ::testing::WithParamInterface<PaperSizeCase> {};

TEST_P(PaperSizeBuffer, TheTextFitsThePromisedBuffer) {
  const PaperSizeCase& c = GetParam();
  RememberedDeviceSettings.paper_width = c.width;
  RememberedDeviceSettings.paper_height = c.height;
  Guarded buffer(c.buffer);
  EXPECT_EQ(KorvelGetPaperSize(c.unit, buffer.data()), 1);
  EXPECT_TRUE(buffer.Terminated());
  EXPECT_TRUE(buffer.GuardsIntact());
  EXPECT_EQ(buffer.Text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LargestValues, PaperSizeBuffer,
    ::testing::Values(PaperSizeCase{9999999, 9999999, 2, KORVEL_PAPER_SIZE_BUFFER, "999999|999999"},
                      PaperSizeCase{3937004, 3937004, 3, KORVEL_PAPER_SIZE_BUFFER, "999999|999999"},
                      PaperSizeCase{INT_MIN, INT_MAX, 3, KORVEL_PAPER_SIZE_BUFFER_ANY,
                                    "-545460846|545460846"},
                      PaperSizeCase{INT_MIN, INT_MIN, 2, KORVEL_PAPER_SIZE_BUFFER_ANY,
                                    "-214748364|-214748364"}));

TEST_F(HeaderBuffers, EveryPaperNameFitsThePaperNameBuffer) {
  size_t longest = 0;
  for (int code = -1; code <= 120; ++code) {
    if (code == 0) continue;  // unset: the printer would be asked
    RememberedDeviceSettings.paper_code = code;
    Guarded buffer(KORVEL_PAPER_NAME_BUFFER);
    ASSERT_EQ(KorvelGetPaperName(buffer.data()), 1) << code;
    EXPECT_TRUE(buffer.Terminated()) << code;
    EXPECT_TRUE(buffer.GuardsIntact()) << code;
    longest = std::max(longest, buffer.Text().size());
  }
  // The longest name, "B5(JIS) Transverse", fills the buffer to its last byte.
  EXPECT_EQ(longest + 1, static_cast<size_t>(KORVEL_PAPER_NAME_BUFFER));
}

TEST_F(HeaderBuffers, ADefaultPrinterNameFitsThePrinterNameBufferWhateverTheEntry) {
  // The longest entry the profile can hold; the library reads a bounded part.
  const std::string name(300, 'P');
  sim::spool::PrinterSpec wanted;
  wanted.name = name;
  sim::spool::AddPrinter(wanted);
  sim::profile::Set("windows", "device", name + ",winspool,LPT1:");
  Guarded buffer(KORVEL_PRINTER_NAME_BUFFER);
  EXPECT_EQ(KorvelGetPrinterName(buffer.data()), 1);
  EXPECT_TRUE(buffer.Terminated());
  EXPECT_TRUE(buffer.GuardsIntact());
  EXPECT_FALSE(buffer.Text().empty());
  EXPECT_EQ(name.compare(0, buffer.Text().size(), buffer.Text()), 0);
}

}  // namespace
