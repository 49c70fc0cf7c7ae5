// The progress tweens, stepped by the engine's action manager in a running scene.

#include "widgets/ProgressTo.h"

#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/Scene.h"
#include "ProgrammerErrorTest.h"
#include "render/RenderTestSupport.h"
#include "testing/HeadlessDriver.h"
#include "widgets/ProgressTimer.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

// Runs progress tweens on a bar in a live scene and reads the percentage after a number of frames.
// The fixture starts the scene with one bar in it, and the tests advance time through the driver
// alone. The death test needs no scene and calls the action directly.
class ProgressToTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene* scene = Scene::create();
    bar = ProgressTimer::create(Sprite::createWithTexture(rendertest::solidTexture(10, 10, rendertest::kRed)));
    scene->addChild(bar);
    Director::getInstance()->runWithScene(scene);
    driver.step();
  }
  testing::HeadlessDriver driver;
  ProgressTimer* bar = nullptr;
};

TEST_F(ProgressToTest, ProgressToStartsFromTheCurrentPercentage) {
  bar->setPercentage(80);
  bar->runAction(ProgressTo::create(1.0f, 20));
  driver.step(31);  // the first step sees no time pass
  // Thirty effective frames are half of the one-second tween: 80 - 60 * 0.5 = 50. The tolerance of
  // 1 is what the bar moves in one frame.
  EXPECT_NEAR(bar->getPercentage(), 50, 1);
  driver.step(40);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 20);
  EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
}

TEST_F(ProgressToTest, ProgressFromToJumpsToItsStart) {
  bar->setPercentage(80);
  bar->runAction(ProgressFromTo::create(1.0f, 10, 90));
  // No time has passed after one step, so the value must already be the tween's own start of 10
  // and not the bar's 80.
  driver.step(1);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 10);
  driver.step(70);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 90);
}

TEST_F(ProgressToTest, CloneRunsTheSameTweenOnAnotherBar) {
  ProgressTo* original = ProgressTo::create(0.5f, 0);
  ProgressTimer* other = ProgressTimer::create(Sprite::createWithTexture(rendertest::solidTexture(4, 4, rendertest::kRed)));
  Director::getInstance()->getRunningScene()->addChild(other);
  bar->setPercentage(100);
  other->setPercentage(40);
  bar->runAction(original);
  // The clone is made after the original was given to the first bar, so it must act on its own
  // target.
  other->runAction(original->clone());
  driver.step(40);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
  EXPECT_FLOAT_EQ(other->getPercentage(), 0);
}

TEST(ProgressToDeathTest, RunningOnANodeThatIsNotAProgressTimerIsAProgrammerError) {
  // EXPECT_DEATH needs the process to die, which happens only where programmer errors abort.
  GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT();
  RefPtr<Node> node = Node::create();
  RefPtr<ProgressTo> action = ProgressTo::create(1, 50);
  EXPECT_DEATH(action->startWithTarget(node.get()), "ProgressTimer");
}

}  // namespace
}  // namespace ge
