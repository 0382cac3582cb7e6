// The simulated GDI as the snapshot program and the settings queries use it:
// the screen's device context and metrics, capture surfaces, conversion and
// printer device contexts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

// Checks that the simulated screen reports the size, depth and resolution a test has set, through
// both GetDC with GetDeviceCaps and the desktop window's rectangle. It also checks the bookkeeping
// that other tests rely on: a device context counts as held until it is released, and a failed
// GetDC holds nothing.
struct ScreenSpec {
  int bits, planes, dpi_x, dpi_y;
};
// Lets a failing case print its depth and planes in readable form.
std::ostream& operator<<(std::ostream& out, const ScreenSpec& c) {
  return out << c.bits << " bits, " << c.planes << " planes";
}

class SimScreen : public ::testing::TestWithParam<ScreenSpec> {};

TEST_P(SimScreen, DCReportsTheChosenDepthAndResolutionAndIsReleased) {
  const ScreenSpec& c = GetParam();
  sim::gdi::SetScreen(800, 600, c.bits, c.planes);
  sim::gdi::SetScreenDpi(c.dpi_x, c.dpi_y);
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // The count is exact, so it relies on no device context being left over from an earlier test.
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 1);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.bits);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), c.planes);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.dpi_x);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), c.dpi_y);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(sim::Leaks(), "");
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0) << "a second release finds nothing";
}

// The generated names hold only bits and planes, such as "1BitsBy4Planes". A new case that differs
// in resolution alone would repeat a name, which GoogleTest rejects. The unequal 96 and 72 reveal
// swapped axes.
INSTANTIATE_TEST_SUITE_P(SimScreenDC, SimScreen,
                         ::testing::Values(ScreenSpec{32, 1, 96, 96}, ScreenSpec{8, 1, 120, 120},
                                           ScreenSpec{1, 4, 96, 72}),
                         [](const ::testing::TestParamInfo<ScreenSpec>& i) {
                           return std::to_string(i.param.bits) + "BitsBy" + std::to_string(i.param.planes) +
                                  "Planes";
                         });

// The injected failure is used up by one call, so the second GetDC succeeds and has to be
// released.
TEST(SimScreenDC, CanBeMadeToFail) {
  sim::FailCall("GetDC");
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 0);
  HDC screen = GetDC(nullptr);
  EXPECT_NE(screen, nullptr);
  ReleaseDC(nullptr, screen);
}

// The size is read as right minus left and bottom minus top, so the check does not depend on where
// the desktop rectangle starts.
TEST(SimScreenDC, DesktopWindowFollowsTheScreenSize) {
  sim::gdi::SetScreen(1280, 1024, 16);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_EQ(r.bottom - r.top, 1024);
}

}  // namespace
