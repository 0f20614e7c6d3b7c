// Window fitting and fixed-aspect sizing; a real window under SDL's dummy driver.
#include "shell/CGameWindow.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CGameWindowTest, FitsATooLargeWindowToTheDesktopKeepingItsAspect) {
  // 1920x1080 on a 1366x768 desktop with a 10x30 frame: height is the limit.
  auto fitted = CGameWindow::fitToDesktop(1920, 1080, 1366, 768, 10, 30);
  EXPECT_EQ(fitted.height, 738);
  EXPECT_EQ(fitted.width, 1312);  // floor(738 * 16 / 9 + 0.5)
  EXPECT_EQ(fitted.x, (1366 - 1312) / 2);
  EXPECT_EQ(fitted.y, 0);
  // A tall request on a wide desktop: width is not the limit, so height leads too.
  auto tall = CGameWindow::fitToDesktop(600, 2000, 1920, 1080, 0, 0);
  EXPECT_EQ(tall.height, 1080);
  EXPECT_EQ(tall.width, 324);
  // A wide request is limited by width and centred vertically.
  auto wide = CGameWindow::fitToDesktop(20000, 2000, 1920, 1080, 0, 0);
  EXPECT_EQ(wide.width, 1920);
  EXPECT_EQ(wide.height, 192);
  EXPECT_EQ(wide.y, (1080 - 192) / 2);
  // Nonsense sizes give nothing to create.
  EXPECT_EQ(CGameWindow::fitToDesktop(-5, 100, 1920, 1080, 0, 0).width, 0);
  EXPECT_EQ(CGameWindow::fitToDesktop(800, 600, 0, 0, 0, 0).width, 0);
}

TEST(CGameWindowTest, FixedAspectSizingFollowsTheLeadingSide) {
  ASSERT_FALSE(platform::NativeWindow::initializeVideo(true));
  CGameWindow window;
  ASSERT_FALSE(window.create(CWindow::kCentered, CWindow::kCentered, 400, 300, "t", {}));
  using Rect = CGameWindow::Rect;
  const Rect current{0, 0, 400 + window.frameWidth(), 300 + window.frameHeight()};
  // Dragging the right edge: width leads and the bottom follows.
  Rect widened = window.fixedAspectSizing({0, 0, 800 + window.frameWidth(), current.bottom},
                                          CGameWindow::EDGE_RIGHT, current);
  EXPECT_EQ(widened.height() - window.frameHeight(), 600);
  // Dragging the top-left corner upwards with the sides unchanged: height leads.
  Rect raised = window.fixedAspectSizing({0, -300, current.right, current.bottom}, CGameWindow::EDGE_TOPLEFT,
                                         current);
  EXPECT_EQ(raised.width() - window.frameWidth(), 800);
  EXPECT_EQ(raised.right, current.right);
}

TEST(CGameWindowTest, RefusesNegativeSizesAndFitsHugeOnes) {
  ASSERT_FALSE(platform::NativeWindow::initializeVideo(true));
  CGameWindow window;
  EXPECT_TRUE(window.create(CWindow::kCentered, CWindow::kCentered, -10, 300, "t", {}));
  CGameWindow huge;
  ASSERT_FALSE(huge.create(CWindow::kCentered, CWindow::kCentered, 20000, 20000, "t", {}));
  EXPECT_LE(huge.width(), huge.screenWidth());
  EXPECT_EQ(huge.width(), huge.height());
}

}  // namespace
}  // namespace velmora
