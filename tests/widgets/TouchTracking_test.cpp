// The touch listener shared by the one-touch widgets: registered only while
// its widget is on stage, once however often it is asked to listen, and
// swallowing as its widget says.

#include "widgets/TouchTracking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "testing/HeadlessDriver.h"

namespace ge {
namespace {

// Claims any touch while it follows none, and writes down what it hears.
class Probe : public Node, public TouchTarget {
 public:
  template <bool swallow>
  class Made;
  static Probe* create(bool swallow);
  explicit Probe(bool swallow) : _touches(*this, *this, swallow) {}

  void onEnter() override {
    // The base class enters first and the listener is registered after it. onExit undoes the two
    // in reverse order.
    Node::onEnter();
    _touches.listen();
  }
  void onExit() override {
    _touches.stopListening();
    Node::onExit();
  }
  bool onTouchBegan(Touch* touch) override {
    // Written before the check below, so a touch that gets refused still shows up in heard as
    // "began".
    heard.push_back("began");
    if (_touches.isFollowingAny()) return false;
    _touches.follow(touch);
    return true;
  }
  void onTouchMoved(Touch* touch) override {
    if (_touches.isFollowing(touch)) heard.push_back("moved");
  }
  void onTouchEnded(Touch* touch) override {
    // A touch that was not followed leaves no "ended" and does not disturb the one being followed.
    if (!_touches.isFollowing(touch)) return;
    heard.push_back("ended");
    _touches.forget();
  }
  void onTouchCancelled(Touch* touch) override {
    if (_touches.isFollowing(touch)) heard.push_back("cancelled");
    _touches.forget();
  }

  TouchTracking& touches() { return _touches; }
  std::vector<std::string> heard;

 private:
  TouchTracking _touches;
};

// Turns the constructor's argument into a template argument, so that createRef can build a Probe
// without being passed anything.
template <bool swallow>
class Probe::Made : public Probe {
 public:
  Made() : Probe(swallow) {}
};

Probe* Probe::create(bool swallow) {
  // The two Made types are unrelated pointers to the conditional operator. Casting one to Probe*
  // gives both branches a common type.
  return swallow ? static_cast<Probe*>(createRef<Made<true>>()) : createRef<Made<false>>();
}

class TouchTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The scene has to be running before a test adds its probe, because the tests touch the probe
    // straight after addProbe and need onEnter to have registered it by then.
    driver->step(1);
  }
  void TearDown() override { driver.reset(); }

  Probe* addProbe(bool swallow) {
    Probe* probe = Probe::create(swallow);
    scene->addChild(probe);
    return probe;
  }

  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
};

TEST_F(TouchTrackingTest, AWidgetThatLeavesMidTouchHearsNoMoreAndComesBackFollowingNothing) {
  Probe* probe = addProbe(true);
  // Holds the probe while it has no parent, since the test goes on reading it and later adds it
  // back.
  RefPtr<Probe> kept(probe);
  driver->touchDown(Vec2(10, 10), 1);
  ASSERT_TRUE(probe->touches().isFollowingAny());

  probe->removeFromParent();
  EXPECT_FALSE(probe->touches().isFollowingAny());
  driver->touchMove(Vec2(12, 12), 1);
  driver->touchUp(Vec2(12, 12), 1);
  EXPECT_EQ(probe->heard, std::vector<std::string>{"began"});

  scene->addChild(probe);
  driver->touchDown(Vec2(10, 10), 2);
  driver->touchUp(Vec2(10, 10), 2);
  // Had the first touch still been followed, onTouchBegan would have refused touch 2 and the last
  // "ended" would be missing.
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"began", "began", "ended"}));
}

TEST_F(TouchTrackingTest, ListeningAgainRegistersTheListenerOnce) {
  Probe* probe = addProbe(true);
  // Taken after addProbe, so the count already includes the probe's own listener and a second
  // listen() must not change it.
  const size_t listeners = Director::getInstance()->getEventDispatcher()->getListenerCount();
  probe->touches().listen();
  EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), listeners);
  driver->touchDown(Vec2(10, 10));
  EXPECT_EQ(probe->heard, std::vector<std::string>{"began"});
}

TEST_F(TouchTrackingTest, AClaimedTouchReachesListenersBelowOnlyWhenTheWidgetDoesNotSwallow) {
  for (bool swallow : {true, false}) {
    SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
    Layer* below = Layer::create();
    // Order -1 places the layer under the probe, so the probe is offered the touch first.
    scene->addChild(below, -1);
    int belowHeard = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&belowHeard](Touch*, Event*) {
      ++belowHeard;
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    Probe* probe = addProbe(swallow);
    driver->touchDown(Vec2(10, 10));
    driver->touchUp(Vec2(10, 10));
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(belowHeard, swallow ? 0 : 1);
    // A swallowing probe left over from the first round would claim the second round's touch too,
    // and belowHeard would stay 0 where 1 is expected. The layer goes as well, as its listener
    // refers to this round's belowHeard.
    probe->removeFromParent();
    below->removeFromParent();
  }
}

}  // namespace
}  // namespace ge
