/*
 * Feeds touches, keys and frames through the driver and checks what a running scene hears. The
 * fixture runs one frame before it attaches its touch listener, so its tests start with the frame
 * counter at 1. The four touch callbacks go through one recorder, which turns an event into a
 * string with its kind, finger, position and frame, and a test compares the whole list. Touches go
 * in as window pixels with y down and are heard as points with y up. The last test owns its
 * driver, to see the engine emptied when it ends.
 */
#include "testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Scene.h"
#include "core/Touch.h"

namespace ge::testing {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    driver.step();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch* t, Event*) { return record("down", t); };
    l->onTouchMoved = [this](Touch* t, Event*) { record("move", t); };
    l->onTouchEnded = [this](Touch* t, Event*) { record("up", t); };
    l->onTouchCancelled = [this](Touch* t, Event*) { record("cancel", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
  }
  // A tap by finger 3 reads down3@200,20#1. Positions are cut to whole numbers. The true returned
  // also serves onTouchBegan, which must claim the touch for its later events to arrive.
  bool record(const char* what, Touch* t) {
    const Vec2 p = t->getLocation();
    heard.push_back(std::string(what) + std::to_string(t->getID()) + "@" + std::to_string(int(p.x)) + "," +
                    std::to_string(int(p.y)) + "#" + std::to_string(driver.frames()));
    return true;
  }

  // At this size a point is 1.5 pixels, so pixel (300,1050) is heard at 300 / 1.5 = 200 and (1080
  // - 1050) / 1.5 = 20.
  HeadlessDriver driver{Size(1920, 1080)};
  Scene* scene = nullptr;
  std::vector<std::string> heard;
};

TEST_F(DriverTest, TapIsDownOneFrameUpInPoints) {
  driver.tap({300, 1050}, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"down3@200,20#1", "up3@200,20#2"}));
}

TEST_F(DriverTest, DragMovesOncePerFrameAndEndsAtTheTarget) {
  // Two steps of 150 pixels, or 100 points, each in a frame of its own. The finger lifts in the
  // frame of the last move, hence #3 twice.
  driver.drag({0, 1080}, {300, 780}, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"down0@0,0#1", "move0@100,100#2", "move0@200,200#3", "up0@200,200#3"}));
}

TEST_F(DriverTest, SeveralFingersAndCancel) {
  driver.touchesDown({1, 2}, {{0, 1080}, {150, 1080}});
  // Cancelling finger 2 leaves finger 1 down, to end normally. No frame passes between these
  // calls.
  driver.touchCancel({150, 1080}, 2);
  driver.touchUp({0, 1080}, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"down1@0,0#1", "down2@100,0#1", "cancel2@100,0#1", "up1@0,0#1"}));
}

TEST_F(DriverTest, StepSecondsRunsWholeFramesAtTheFixedRate) {
  driver.stepSeconds(1.0f);
  EXPECT_EQ(driver.frames(), 61u);  // one in SetUp
  // A given frame time changes how long a frame lasts, not how many run: 61 + 2 = 63.
  driver.step(2, 0.5f);
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 63u);
}

TEST_F(DriverTest, KeysArriveAsPressThenRelease) {
  std::vector<bool> presses;
  auto* k = EventListenerKeyboard::create();
  k->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { presses.push_back(true); };
  k->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { presses.push_back(false); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
  driver.pressKey(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(presses, (std::vector<bool>{true, false}));
}

TEST(HeadlessDriver, SetsUpTheViewAndResetsTheEngineWhenItEnds) {
  {
    HeadlessDriver driver(Size(1024, 768));
    // The height is fitted to 720 points: 768 / 720 is 16 / 15, and 1024 divided by that is 960.
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(960, 720));
    Director::getInstance()->runWithScene(Scene::create());
    driver.step();
    ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
  }
  EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
  EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
  // Lets go of objects this test left autoreleased, so they do not linger into a later one.
  AutoreleasePool::current().clear();
}

}  // namespace
}  // namespace ge::testing
