#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CoreTestSupport.h"
#include "core/GLView.h"
#include "core/Scheduler.h"

namespace ge {
namespace {

using coretest::RecordingScene;

class SceneStackTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Director::getInstance()->reset();
    AutoreleasePool::current().clear();
  }
  Director* director() { return Director::getInstance(); }

  std::vector<std::string> log;
  ge::testing::HeadlessDriver driver;
};

TEST_F(SceneStackTest, RequestsTakeEffectOnTheNextFrame) {
  // Made just before use: an unowned scene ends with the frame like any object.
  auto* a = RecordingScene::create("a", &log);
  director()->runWithScene(a);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), a);

  auto* b = RecordingScene::create("b", &log);
  director()->pushScene(b);
  EXPECT_EQ(director()->getRunningScene(), a);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_EQ(director()->getSceneStackDepth(), 2u);

  auto* c = RecordingScene::create("c", &log);
  director()->replaceScene(c);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(director()->getSceneStackDepth(), 2u);

  director()->popScene();
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_EQ(director()->getSceneStackDepth(), 1u);

  director()->popScene();
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getSceneStackDepth(), 0u);
}

TEST_F(SceneStackTest, CoveredSceneExitsAndReentersEndedScenesAreCleanedUpAndFreed) {
  director()->runWithScene(RecordingScene::create("a", &log));
  driver.step();
  director()->pushScene(RecordingScene::create("b", &log));
  driver.step();
  director()->popScene();
  driver.step();
  director()->replaceScene(RecordingScene::create("c", &log));
  driver.step();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a:enter",
                     "a:exit", "b:enter",                                  // push: a covered, not cleaned
                     "b:exit", "b:cleanup", "b:destroyed", "a:enter",      // pop
                     "a:exit", "a:cleanup", "a:destroyed", "c:enter",      // replace
                 }));
}

TEST_F(SceneStackTest, SeveralRequestsInOneFrameApplyInOrderAndReachTheObserver) {
  std::vector<std::tuple<SceneChange, Scene*, size_t>> changes;
  director()->setSceneChangeObserver(
      [&](SceneChange change, Scene* top, size_t depth) { changes.emplace_back(change, top, depth); });
  Scene* a = Scene::create();
  Scene* b = Scene::create();
  director()->runWithScene(a);
  director()->pushScene(b);
  director()->popScene();
  driver.step();
  const std::vector<std::tuple<SceneChange, Scene*, size_t>> expected = {
      {SceneChange::Run, a, 1}, {SceneChange::Push, b, 2}, {SceneChange::Pop, a, 1}};
  EXPECT_EQ(changes, expected);
}

TEST_F(SceneStackTest, HandlerThatPopsFinishesOnAStillRunningScene) {
  Scene* a = Scene::create();
  Scene* b = Scene::create();
  director()->runWithScene(a);
  director()->pushScene(b);
  driver.step();
  bool stillRunning = false;
  b->scheduleOnce(
      [&](float) {
        director()->popScene();
        stillRunning = b->isRunning() && director()->getRunningScene() == b;
      },
      0, "back");
  driver.step();
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(SceneStackTest, StoppedAnimationRunsNoFramesUntilStarted) {
  Scene* a = Scene::create();
  director()->runWithScene(a);
  driver.step();
  int ticks = 0;
  a->schedule([&](float) { ++ticks; }, "tick");
  director()->stopAnimation();
  driver.step(5);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(director()->getTotalFrames(), 1u);
  director()->startAnimation();
  driver.step(5);
  EXPECT_EQ(ticks, 5);
}

TEST_F(SceneStackTest, ResetEndsEveryScene) {
  director()->runWithScene(RecordingScene::create("a", &log));
  director()->pushScene(RecordingScene::create("b", &log));
  driver.step();
  log.clear();
  director()->reset();
  AutoreleasePool::current().clear();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "b:cleanup", "b:destroyed", "a:cleanup", "a:destroyed"}));
}

TEST(Director, SizesComeFromTheViewOrTheDefaultDesign) {
  Director* d = Director::getInstance();
  d->reset();
  EXPECT_EQ(d->getVisibleSize(), Size(1280, 720));
  {
    ge::testing::HeadlessDriver driver(Size(2340, 1080));
    EXPECT_EQ(d->getVisibleSize(), Size(1560, 720));
    EXPECT_EQ(d->getWinSizeInPixels(), Size(2340, 1080));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1560, 720));
  }
  EXPECT_EQ(d->getOpenGLView(), nullptr);
  AutoreleasePool::current().clear();
}

TEST(Director, AnimationIntervalIsTheDefaultFrameLength) {
  Director* d = Director::getInstance();
  d->reset();
  d->setAnimationInterval(1.0 / 30);
  Scene* s = Scene::create();
  d->runWithScene(s);
  float seen = 0;
  s->schedule([&](float dt) { seen = dt; }, "tick");
  d->mainLoop();
  d->mainLoop();
  EXPECT_FLOAT_EQ(seen, 1.0f / 30);
  d->reset();
  EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
  AutoreleasePool::current().clear();
}

}  // namespace
}  // namespace ge
