// The launch sequence: the view, the design resolution and its widths, the
// frame statistics and interval, the first scene, the seed, the context
// attributes.

#include <sys/time.h>

#include <cstdlib>

#include "AppTestSupport.h"
#include "GameApplication.h"
#include "Init.h"
#include "LaunchSeed.h"
#include "core/GLView.h"
#include "core/Scene.h"

namespace {

// Launches the application on an engine that SetUp has just reset, either with a view already
// installed or with none, and then inspects the Director.
class LaunchTest : public apptest::EngineFixture {
 protected:
  ge::Director* director() { return ge::Director::getInstance(); }

  // A view with the given pixels, as a platform would have made it.
  ge::GLView* installView(float width, float height) {
    ge::GLView* view = ge::GLView::createWithFrameSize("device", ge::Size(width, height));
    director()->setOpenGLView(view);
    return view;
  }

  // A member of the fixture, so it is constructed before SetUp resets the engine; the launch
  // itself happens only when a test calls it.
  GameApplication app;
};

TEST_F(LaunchTest, MakesTheViewMyGameWhenTheEngineHasNone) {
  ASSERT_EQ(director()->getOpenGLView(), nullptr);
  EXPECT_TRUE(app.applicationDidFinishLaunching());
  ASSERT_NE(director()->getOpenGLView(), nullptr);
  EXPECT_EQ(director()->getOpenGLView()->getViewName(), "My Game");
}

TEST_F(LaunchTest, KeepsTheViewTheEngineHas) {
  // The name "device" tells this view from the one the launch makes for itself, which is called
  // "My Game".
  ge::GLView* view = installView(1280, 720);
  app.applicationDidFinishLaunching();
  EXPECT_EQ(director()->getOpenGLView(), view);
  EXPECT_EQ(view->getViewName(), "device");
}

TEST_F(LaunchTest, DesignHeightIs720AndTheWidthFollowsTheScreen) {
  struct Case {
    float width, height, designWidth;
  };
  // The width is pixel width * 720 / pixel height, rounded up: 2340 * 720 / 1080 = 1560, and 2561
  // * 720 / 1440 = 1280.5 becomes 1281.
  const Case cases[] = {
      {1024, 768, 960},    // 4:3
      {1440, 720, 1440},   // 2:1
      {1280, 720, 1280},   // 16:9, every size
      {1920, 1080, 1280},
      {3840, 2160, 1280},
      {1000, 720, 1000},   // narrower than the design
      {2340, 1080, 1560},  // 19.5:9
      {1281, 720, 1281},
      {2561, 1440, 1281},  // a fraction of a point rounds up
  };
  for (const Case& c : cases) {
    ge::GLView* view = installView(c.width, c.height);
    app.applicationDidFinishLaunching();
    EXPECT_EQ(view->getDesignResolutionSize(), ge::Size(c.designWidth, 720)) << c.width << "x" << c.height;
    EXPECT_EQ(view->getResolutionPolicy(), ge::ResolutionPolicy::FIXED_HEIGHT);
    // Both axes scale by the height alone, so a screen of another shape shows more or less width
    // but is never stretched.
    EXPECT_FLOAT_EQ(view->getScaleX(), c.height / 720);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.height / 720);
    // Drops the view and the scene of this launch, so that the next size starts from an empty
    // engine.
    director()->reset();
  }
}

TEST_F(LaunchTest, SwitchesStatisticsOffAndRunsAtSixtyFrames) {
  // Both settings begin at values the launch has to change, so the test cannot pass on defaults.
  director()->setDisplayStats(true);
  director()->setAnimationInterval(0.5);
  app.applicationDidFinishLaunching();
  EXPECT_FALSE(director()->isDisplayStats());
  EXPECT_EQ(director()->getAnimationInterval(), 1.0 / 60);
}

TEST_F(LaunchTest, RunsThePreloadScreenFirst) {
  installView(1280, 720);
  app.applicationDidFinishLaunching();
  // The launch only hands over the first scene; it becomes the running one when the main loop has
  // gone round once.
  director()->mainLoop();
  ge::Scene* running = director()->getRunningScene();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(director()->getSceneStackDepth(), 1u);
  ASSERT_FALSE(running->getChildren().empty());
  EXPECT_EQ(running->getChildren().front()->getClassName(), "Preload");
}

TEST_F(LaunchTest, AHostsFirstSceneReplacesThePreloadScreenUntilCleared) {
  ge::Scene* standIn = nullptr;
  Init::setFirstSceneFactory([&standIn] { return standIn = ge::Scene::create(); });
  ge::Scene* first = Init::createScene();
  EXPECT_EQ(first, standIn);
  // The factory belongs to Init and TearDown does not reset it. It also refers to the local
  // standIn, so leaving it set would let a later launch write to a variable that is gone.
  Init::setFirstSceneFactory({});
  ge::Scene* preload = Init::createScene();
  ASSERT_FALSE(preload->getChildren().empty());
  EXPECT_EQ(preload->getChildren().front()->getClassName(), "Preload");
}

// The clock is read inside the launch, so the seed is one of the milliseconds
// between the two readings here; two draws pin it down.
TEST_F(LaunchTest, SeedsTheGeneratorWithTheLaunchMillisecond) {
  timeval before{};
  timeval after{};
  gettimeofday(&before, nullptr);
  app.applicationDidFinishLaunching();
  gettimeofday(&after, nullptr);
  // Taken before the loop below, which seeds the same global generator again. A braced list is
  // evaluated from left to right, so the draws keep their order.
  const long draws[] = {lrand48(), lrand48()};

  // Widened to 64 bits before multiplying, since seconds since 1970 times 1000 do not fit in 32
  // bits.
  const int64_t first = int64_t{before.tv_sec} * 1000 + before.tv_usec / 1000;
  const int64_t last = int64_t{after.tv_sec} * 1000 + after.tv_usec / 1000;
  bool matched = false;
  for (int64_t ms = first; ms <= last && !matched; ++ms) {
    // Splits the millisecond into the seconds and microseconds that launchSeed takes: 5123 ms
    // becomes 5 s and 123000 us.
    srand48(launchSeed(ms / 1000, (ms % 1000) * 1000));
    const long a = lrand48();
    const long b = lrand48();
    matched = a == draws[0] && b == draws[1];
  }
  EXPECT_TRUE(matched) << "no millisecond between " << first << " and " << last << " gives the sequence";
}

TEST(ContextAttributes, AreRgba8888WithDepth24AndStencil8) {
  ge::GLContextAttrs odd;
  // All six values start at 1, which differs from each expected one, so a field that
  // initGLContextAttrs left alone would fail its check.
  odd.redBits = odd.greenBits = odd.blueBits = odd.alphaBits = odd.depthBits = odd.stencilBits = 1;
  ge::GLView::setGLContextAttrs(odd);
  GameApplication app;
  app.initGLContextAttrs();
  const ge::GLContextAttrs attrs = ge::GLView::getGLContextAttrs();
  EXPECT_EQ(attrs.redBits, 8);
  EXPECT_EQ(attrs.greenBits, 8);
  EXPECT_EQ(attrs.blueBits, 8);
  EXPECT_EQ(attrs.alphaBits, 8);
  EXPECT_EQ(attrs.depthBits, 24);
  EXPECT_EQ(attrs.stencilBits, 8);
}

}  // namespace
