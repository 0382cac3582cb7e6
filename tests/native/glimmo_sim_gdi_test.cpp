// The simulated GDI as the snapshot program and the settings queries use it:
// the screen's device context and metrics, capture surfaces, conversion and
// printer device contexts.
#include <gtest/gtest.h>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

TEST(SimScreenDC, ReportsTheChosenDepthAndResolutionAndIsReleased) {
  struct Case {
    int bits, planes, dpi_x, dpi_y;
  };
  for (const Case& c : {Case{32, 1, 96, 96}, Case{8, 1, 120, 120}, Case{1, 4, 96, 72}}) {
    sim::Reset();
    sim::gdi::SetScreen(800, 600, c.bits, c.planes);
    sim::gdi::SetScreenDpi(c.dpi_x, c.dpi_y);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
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
}

TEST(SimScreenDC, CanBeMadeToFail) {
  sim::FailCall("GetDC");
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 0);
  HDC screen = GetDC(nullptr);
  EXPECT_NE(screen, nullptr);
  ReleaseDC(nullptr, screen);
}

TEST(SimScreenDC, DesktopWindowFollowsTheScreenSize) {
  sim::gdi::SetScreen(1280, 1024, 16);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_EQ(r.bottom - r.top, 1024);
}

}  // namespace
