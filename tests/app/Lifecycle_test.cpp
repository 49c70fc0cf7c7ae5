// Background and foreground: the frame loop stops and starts, timers and
// actions freeze where they stand and go on from there, the stack waits.

#include "AppTestSupport.h"
#include "GameApplication.h"
#include "core/Action.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"

namespace {

class LifecycleTest : public apptest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    start();
  }
  // A scene with a moving, ticking node, one frame in.
  void start() {
    driver.reset();
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ticks = 0;
    scene = ge::Scene::create();
    mover = ge::Node::create();
    scene->addChild(mover);
    ge::Director::getInstance()->runWithScene(scene);
    driver->step();
    // One second to go 600 points right; a tick every 0.1 s.
    mover->runAction(ge::MoveBy::create(1.0f, ge::Vec2(600, 0)));
    mover->schedule([this](float) { ++ticks; }, 0.1f, "tick");
  }
  void TearDown() override {
    driver.reset();
    EngineFixture::TearDown();
  }

  GameApplication app;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
  ge::Scene* scene = nullptr;
  ge::Node* mover = nullptr;
  int ticks = 0;
};

TEST_F(LifecycleTest, BackgroundFreezesTimersAndActionsAndForegroundResumesThem) {
  driver->step(30);  // half a second
  const float halfway = mover->getPositionX();
  const int ticksHalfway = ticks;
  ASSERT_GT(halfway, 250);
  ASSERT_LT(halfway, 350);

  app.applicationDidEnterBackground();
  EXPECT_FALSE(ge::Director::getInstance()->isAnimating());
  driver->step(600);  // ten seconds away
  EXPECT_EQ(mover->getPositionX(), halfway);
  EXPECT_EQ(ticks, ticksHalfway);
  EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), scene);
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 1u);

  app.applicationWillEnterForeground();
  EXPECT_TRUE(ge::Director::getInstance()->isAnimating());
  driver->step(15);
  // On from where it stood at 10 points a frame, not jumped ahead by the time away.
  EXPECT_NEAR(mover->getPositionX(), halfway + 150, 0.01);
  EXPECT_NEAR(ticks, ticksHalfway + 2, 1);
  driver->step(60);
  EXPECT_FLOAT_EQ(mover->getPositionX(), 600);
}

TEST_F(LifecycleTest, TripsAwayChangeNothingButTheWait) {
  for (int trip = 0; trip < 5; ++trip) {
    driver->step(10);
    app.applicationDidEnterBackground();
    driver->step(100);
    app.applicationWillEnterForeground();
  }
  const float afterTrips = mover->getPositionX();
  const int ticksAfterTrips = ticks;

  start();
  driver->step(50);  // the same frames, never away
  EXPECT_EQ(afterTrips, mover->getPositionX());
  EXPECT_EQ(ticksAfterTrips, ticks);
}

}  // namespace
