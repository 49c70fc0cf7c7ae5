#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/GLView.h"

namespace ge {
namespace {

struct DesignCase {
  Size frame;
  float designWidth;
};

class FixedHeightDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(FixedHeightDesign, WidthFollowsTheFrameAtTheFixedHeight) {
  const DesignCase& c = GetParam();
  GLView* view = GLView::createWithFrameSize("t", c.frame);
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  EXPECT_EQ(view->getDesignResolutionSize(), Size(c.designWidth, 720));
  EXPECT_FLOAT_EQ(view->getScaleX(), c.frame.height / 720);
  EXPECT_FLOAT_EQ(view->getScaleY(), c.frame.height / 720);
  AutoreleasePool::current().clear();
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedHeightDesign,
                         ::testing::Values(DesignCase{{1024, 768}, 960}, DesignCase{{1440, 720}, 1440},
                                           DesignCase{{1920, 1080}, 1280}, DesignCase{{2340, 1080}, 1560},
                                           DesignCase{{1000, 1080}, 667}));

TEST(GLView, FixedHeightPolicyHasTheValueThree) { EXPECT_EQ(static_cast<int>(ResolutionPolicy::FIXED_HEIGHT), 3); }

TEST(GLView, WindowPixelsFromTheTopLeftBecomePointsFromTheBottomLeft) {
  GLView* view = GLView::createWithFrameSize("t", Size(1920, 1080));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  const struct {
    Vec2 px, pt;
  } cases[] = {{{0, 0}, {0, 720}}, {{1920, 1080}, {1280, 0}}, {{960, 540}, {640, 360}}, {{300, 1050}, {200, 20}}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->pixelsToPoints(c.px), c.pt);
    EXPECT_EQ(view->pointsToPixels(c.pt), c.px);
  }
  AutoreleasePool::current().clear();
}

TEST(GLView, ShowAllCentresTheDesignArea) {
  GLView* view = GLView::createWithFrameSize("t", Size(1600, 720));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
  EXPECT_EQ(view->getViewportRect(), Rect(160, 0, 1280, 720));
  EXPECT_EQ(view->pixelsToPoints(Vec2(160, 720)), Vec2(0, 0));
  AutoreleasePool::current().clear();
}

TEST(GLView, TouchIsTrackedFromBeginToEnd) {
  ge::testing::HeadlessDriver driver(Size(1920, 1080));
  GLView* view = driver.view();
  view->handleTouchesBegin({1, 2}, {{0, 0}, {10, 10}});
  EXPECT_EQ(view->getActiveTouchCount(), 2u);
  view->handleTouchesBegin({1}, {{5, 5}});  // already down
  view->handleTouchesMove({9}, {{5, 5}});   // never went down
  EXPECT_EQ(view->getActiveTouchCount(), 2u);
  view->handleTouchesEnd({1}, {{0, 0}});
  view->handleTouchesCancel({2}, {{0, 0}});
  EXPECT_EQ(view->getActiveTouchCount(), 0u);
}

}  // namespace
}  // namespace ge
