/*
 * Checks how a view turns window pixels, counted from the top left, into design points, counted
 * from the bottom left, and back again. The first tests fix the design size by policy and look at
 * the resulting scale and viewport; the next ones resize the window afterwards and expect the
 * design to stay while the frame is fitted into the new window. The last ones feed raw touches
 * into a driver's view, to see that they use the current window size and that the count of active
 * touches stays right.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/GLView.h"
#include "core/Touch.h"

namespace ge {
namespace {

struct DesignCase {
  Size frame;
  float designWidth;
};

class FixedHeightDesign : public ::testing::TestWithParam<DesignCase> {};

// The width is the frame's width times 720 over its height: 1024 x 768 gives 960, and 2340 x 1080
// gives 1560. A frame of 1000 x 1080 gives 666.67, which becomes the whole number 667. Both scales
// still come from the height alone, 1.5 in that case, and not from the rounded width.
TEST_P(FixedHeightDesign, WidthFollowsTheFrameAtTheFixedHeight) {
  const DesignCase& c = GetParam();
  GLView* view = GLView::createWithFrameSize("t", c.frame);
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  EXPECT_EQ(view->getDesignResolutionSize(), Size(c.designWidth, 720));
  EXPECT_FLOAT_EQ(view->getScaleX(), c.frame.height / 720);
  EXPECT_FLOAT_EQ(view->getScaleY(), c.frame.height / 720);
  // The view was made without a driver and belongs to the autorelease pool, so the pool is cleared
  // by hand. The view must not be used after this.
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
  // The scale is 1080 / 720 = 1.5. Pixel (300, 1050) lies 30 above the bottom edge, so it becomes
  // (300 / 1.5, 30 / 1.5) = (200, 20). Each pair is checked in both directions.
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
  // The smaller of 1600 / 1280 and 720 / 720 is used, so the scale is 1 and the spare 320 pixels
  // are split into 160 on each side. Pixel (160, 720) is therefore the lower left corner of the
  // design.
  EXPECT_EQ(view->getViewportRect(), Rect(160, 0, 1280, 720));
  EXPECT_EQ(view->pixelsToPoints(Vec2(160, 720)), Vec2(0, 0));
  AutoreleasePool::current().clear();
}

// A window resized after the design was fixed: the frame is fitted into it
// whole, centred, and both directions of the transform follow.
struct WindowFitCase {
  const char* what;
  Size window;
  Rect fitted;  // where the 1280 x 720 frame lies, in window units from the top-left
};

class WindowFit : public ::testing::TestWithParam<WindowFitCase> {};

TEST_P(WindowFit, DesignAreaIsFittedIntoTheWindowBothWays) {
  const WindowFitCase& c = GetParam();
  GLView* view = GLView::createWithFrameSize("t", Size(1280, 720));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  view->setWindowSize(c.window.width, c.window.height);
  EXPECT_EQ(view->getDesignResolutionSize(), Size(1280, 720)) << c.what << ": the design stays";
  const Rect& f = c.fitted;
  // Opposite corners and the centre pin down scale, offset and the flip of y. In a 640 x 720
  // window the scale is the smaller of 0.5 and 1, so the frame takes 640 x 360 with (720 - 360) /
  // 2 = 180 above it, and window point (0, 180) is design point (0, 720).
  const struct {
    Vec2 window, design;
  } corners[] = {{{f.getMinX(), f.getMinY()}, {0, 720}},
                 {{f.getMaxX(), f.getMaxY()}, {1280, 0}},
                 {{f.getMidX(), f.getMidY()}, {640, 360}}};
  for (const auto& k : corners) {
    const Vec2 point = view->pixelsToPoints(k.window);
    EXPECT_NEAR(point.x, k.design.x, 1e-3) << c.what;
    EXPECT_NEAR(point.y, k.design.y, 1e-3) << c.what;
    const Vec2 back = view->pointsToPixels(k.design);
    EXPECT_NEAR(back.x, k.window.x, 1e-3) << c.what;
    EXPECT_NEAR(back.y, k.window.y, 1e-3) << c.what;
  }
  AutoreleasePool::current().clear();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowFit,
    ::testing::Values(WindowFitCase{"the same size", {1280, 720}, {0, 0, 1280, 720}},
                      WindowFitCase{"smaller, same aspect", {960, 540}, {0, 0, 960, 540}},
                      WindowFitCase{"larger, same aspect", {1600, 900}, {0, 0, 1600, 900}},
                      WindowFitCase{"taller: bars above and below", {1280, 1000}, {0, 140, 1280, 720}},
                      WindowFitCase{"wider: bars left and right", {2000, 720}, {360, 0, 1280, 720}},
                      WindowFitCase{"narrow and tall", {640, 720}, {0, 180, 640, 360}}));

// Scripts and recordings speak frame pixels; a window of the frame's own size
// must hand them over bit for bit, or scripted runs would drift.
TEST(GLView, WindowOfTheFramesSizeIsExactlyTheFrame) {
  GLView* view = GLView::createWithFrameSize("t", Size(1280, 720));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  // Going to another size and back would show any scale or offset left over from the first resize.
  view->setWindowSize(960, 540);
  view->setWindowSize(1280, 720);
  for (const Vec2 p : {Vec2(0.1f, 0.3f), Vec2(700.37f, 299.93f), Vec2(1279.99f, 719.99f)}) {
    EXPECT_EQ(view->windowToFrame(p), p);
    EXPECT_EQ(view->frameToWindow(p), p);
  }
  view->setWindowSize(1600, 900);
  EXPECT_EQ(view->windowToFrame(Vec2(800, 450)), Vec2(640, 360));
  EXPECT_EQ(view->frameToWindow(Vec2(640, 360)), Vec2(800, 450));
  AutoreleasePool::current().clear();
}

TEST(GLView, TouchAfterAResizeIsReadAgainstTheNewSize) {
  ge::testing::HeadlessDriver driver(Size(1280, 720));
  GLView* view = driver.view();
  std::vector<Vec2> seen;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch* touch, Event*) {
    seen.push_back(touch->getLocation());
    return true;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  // Both touches name the same spot in different windows. In 960 x 540, x is 720 / 960 * 1280 =
  // 960, and y is 720 - 135 / 540 * 720 = 540. In 1600 x 900, (1200, 225) gives the same point.
  view->setWindowSize(960, 540);
  view->handleTouchesBegin({0}, {{720, 135}});
  view->handleTouchesEnd({0}, {{720, 135}});
  view->setWindowSize(1600, 900);
  view->handleTouchesBegin({0}, {{1200, 225}});
  view->handleTouchesEnd({0}, {{1200, 225}});
  // The callback writes into a local vector, so the listener is taken out before the assertion
  // below, which can end the test early.
  Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
  ASSERT_EQ(seen.size(), 2u);
  for (const Vec2& at : seen) {
    EXPECT_NEAR(at.x, 960, 1e-3);
    EXPECT_NEAR(at.y, 540, 1e-3);
  }
}

TEST(GLView, TouchIsTrackedFromBeginToEnd) {
  ge::testing::HeadlessDriver driver(Size(1920, 1080));
  GLView* view = driver.view();
  // A second begin for a finger already down must not count twice, and a move of an unknown finger
  // must not create a touch. End and cancel each release their finger, so the count goes from 2 to
  // 0.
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
