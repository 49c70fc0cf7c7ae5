#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Touch.h"

namespace ge {
namespace {

class DispatchTest : public coretest::EngineTest {
 protected:
  EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

  Node* addNode(Node* parent, const char* name, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
  }
  // A one-by-one listener on `node` that records "<name>:<phase>".
  EventListenerTouchOneByOne* listen(Node* node, bool claim = true, bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    const std::string name = node->getName();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [=, this](Touch* t, Event*) {
      heard.push_back(name + ":began" + std::to_string(t->getID()));
      return claim;
    };
    l->onTouchMoved = [=, this](Touch* t, Event*) { heard.push_back(name + ":moved" + std::to_string(t->getID())); };
    l->onTouchEnded = [=, this](Touch* t, Event*) { heard.push_back(name + ":ended" + std::to_string(t->getID())); };
    l->onTouchCancelled = [=, this](Touch*, Event*) { heard.push_back(name + ":cancelled"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  std::vector<std::string> heard;
};

TEST_F(DispatchTest, TopmostDrawnNodeHearsFirstBetweenTheFixedPriorities) {
  // Drawing order: a1 (z -1), a, a2, b, b1: the reverse hears.
  Node* a = addNode(scene, "a");
  Node* b = addNode(scene, "b", 1);
  listen(addNode(a, "a1", -1), false);
  listen(addNode(a, "a2"), false);
  listen(a, false);
  listen(b, false);
  listen(addNode(b, "b1"), false);
  for (int priority : {1, -1}) {
    auto* fixed = EventListenerTouchOneByOne::create();
    fixed->onTouchBegan = [this, priority](Touch*, Event*) {
      heard.push_back("fixed" + std::to_string(priority));
      return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(fixed, priority);
  }
  driver.touchDown({5, 5});
  EXPECT_EQ(heard, (std::vector<std::string>{"fixed-1", "b1:began0", "b:began0", "a2:began0", "a:began0",
                                             "a1:began0", "fixed1"}));
}

TEST_F(DispatchTest, SwallowedTouchReachesOnlyItsClaimant) {
  Node* below = addNode(scene, "below");
  Node* above = addNode(scene, "above", 1);
  listen(below);
  listen(above, true, true);
  int allAtOnce = 0;
  auto* all = EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++allAtOnce; };
  dispatcher()->addEventListenerWithSceneGraphPriority(all, below);
  driver.touchDown({5, 5});
  driver.touchMove({6, 6});
  driver.touchUp({6, 6});
  EXPECT_EQ(heard, (std::vector<std::string>{"above:began0", "above:moved0", "above:ended0"}));
  EXPECT_EQ(allAtOnce, 0);
}

TEST_F(DispatchTest, OnlyClaimantsHearTheRestOfATouch) {
  listen(addNode(scene, "claims"));
  listen(addNode(scene, "declines", 1), false);
  driver.touchDown({5, 5});
  driver.touchMove({6, 6});
  driver.touchCancel({6, 6});
  EXPECT_EQ(heard, (std::vector<std::string>{"declines:began0", "claims:began0", "claims:moved0", "claims:cancelled"}));
}

TEST_F(DispatchTest, ListenersOfNodesNotRunningHearNothing) {
  Node* loose = Node::create();
  loose->setName("loose");
  listen(loose);
  // A node of the scene covered by a pushed one.
  listen(addNode(scene, "covered"));
  Scene* top = Scene::create();
  Director::getInstance()->pushScene(top);
  driver.step();
  listen(addNode(top, "top"));
  driver.tap({5, 5});
  EXPECT_EQ(heard, (std::vector<std::string>{"top:began0", "top:ended0"}));

  heard.clear();
  Director::getInstance()->popScene();
  driver.step();
  driver.tap({5, 5});
  EXPECT_EQ(heard, (std::vector<std::string>{"covered:began0", "covered:ended0"}));
}

TEST_F(DispatchTest, SeveralFingersAtOnce) {
  Node* left = addNode(scene, "left");
  left->setContentSize(Size(100, 720));
  listen(left, true, false);
  // Swallows finger 1 only.
  auto* picky = EventListenerTouchOneByOne::create();
  picky->setSwallowTouches(true);
  picky->onTouchBegan = [](Touch* t, Event*) { return t->getID() == 1; };
  dispatcher()->addEventListenerWithFixedPriority(picky, -1);
  std::vector<std::vector<int>> allIds;
  auto* all = EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
    std::vector<int> ids;
    for (Touch* t : ts) ids.push_back(t->getID());
    allIds.push_back(ids);
  };
  dispatcher()->addEventListenerWithFixedPriority(all, 1);

  driver.touchesDown({0, 1, 2}, {{10, 10}, {20, 20}, {30, 30}});
  EXPECT_EQ(heard, (std::vector<std::string>{"left:began0", "left:began2"}));
  EXPECT_EQ(allIds, (std::vector<std::vector<int>>{{0, 2}}));
  heard.clear();
  driver.touchesUp({2, 0}, {{30, 30}, {10, 10}});
  EXPECT_EQ(heard, (std::vector<std::string>{"left:ended2", "left:ended0"}));
  EXPECT_EQ(driver.view()->getActiveTouchCount(), 1u);
}

TEST(TouchLocation, IsInPointsWithPreviousStartAndDelta) {
  ge::testing::HeadlessDriver driver(Size(1920, 1080));
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  driver.step();
  Vec2 start, previous, location, delta;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](Touch*, Event*) { return true; };
  l->onTouchMoved = [&](Touch* t, Event*) {
    start = t->getStartLocation();
    previous = t->getPreviousLocation();
    location = t->getLocation();
    delta = t->getDelta();
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
  driver.touchDown({0, 1080});
  driver.touchMove({150, 1050});
  driver.touchMove({300, 900});
  EXPECT_EQ(start, Vec2(0, 0));
  EXPECT_EQ(previous, Vec2(100, 20));
  EXPECT_EQ(location, Vec2(200, 120));
  EXPECT_EQ(delta, Vec2(100, 100));
}

TEST_F(DispatchTest, ListenersChangedDuringDispatchTakeEffectSafely) {
  Node* front = addNode(scene, "front", 1);
  Node* back = addNode(scene, "back");
  EventListenerTouchOneByOne* backListener = listen(back, false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&, this](Touch*, Event*) {
    heard.push_back("front:began");
    if (backListener) dispatcher()->removeEventListener(backListener);
    backListener = nullptr;
    listen(addNode(scene, "late", 2), false);
    return false;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
  driver.touchDown({5, 5}, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"front:began"}));
  driver.touchDown({5, 5}, 1);
  EXPECT_EQ(heard[1], "late:began1");
}

TEST_F(DispatchTest, ListenerMayRemoveItsOwnNode) {
  Node* doomed = addNode(scene, "doomed", 1);
  listen(addNode(scene, "under"), false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [doomed](Touch*, Event*) {
    doomed->removeFromParent();
    return true;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, doomed);
  driver.step();  // the pool lets go: the scene holds the only reference
  driver.tap({5, 5});
  EXPECT_EQ(heard, (std::vector<std::string>{"under:began0"}));
}

TEST_F(DispatchTest, StopPropagationEndsTheEvent) {
  Node* front = addNode(scene, "front", 1);
  listen(addNode(scene, "back"), false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](Touch*, Event* e) {
    e->stopPropagation();
    return false;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
  driver.touchDown({5, 5});
  EXPECT_TRUE(heard.empty());
}

TEST_F(DispatchTest, StoppedAnimationDropsNewInputButDeliversTheEndOfATouch) {
  listen(addNode(scene, "n"));
  int keys = 0;
  auto* k = EventListenerKeyboard::create();
  k->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
  dispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
  driver.touchDown({5, 5}, 0);
  Director::getInstance()->stopAnimation();
  driver.touchDown({5, 5}, 1);
  driver.touchMove({6, 6}, 0);
  driver.pressKey(EventKeyboard::KeyCode::KEY_BACK);
  driver.touchUp({6, 6}, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"n:began0", "n:ended0"}));
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(driver.view()->getActiveTouchCount(), 0u);
}

TEST_F(DispatchTest, BackKeyHasCodeSixAndReachesKeyboardListeners) {
  static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK) == 6);
  std::vector<std::pair<int, bool>> keys;
  auto* k = EventListenerKeyboard::create();
  k->onKeyPressed = [&](EventKeyboard::KeyCode c, Event*) { keys.emplace_back(static_cast<int>(c), true); };
  k->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) { keys.emplace_back(static_cast<int>(c), false); };
  Layer* layer = Layer::create();
  scene->addChild(layer);
  dispatcher()->addEventListenerWithSceneGraphPriority(k, layer);
  driver.pressKey(EventKeyboard::KeyCode::KEY_BACK);
  driver.view()->handleKey(6, true);
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}, {6, true}}));
}

// --- input that arrives once a scene change is queued ---------------------------------

// A screen with a claiming one-by-one listener, an all-at-once listener and a
// key listener, a fixed-priority key listener beside it, and finger 1 already
// down (claimed) when the frame begins.
class HeldInputTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    freshScreen();
  }
  // From outside the frame, so the replacement is not held back by anything.
  void freshScreen() {
    driver.touchesUp({1, 2}, {{5, 5}, {5, 5}});
    dispatcher()->removeAllEventListeners();
    scene = Scene::create();
    Director::getInstance()->replaceScene(scene);
    driver.step();
    Node* screen = addNode(scene, "one");
    listen(screen);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { heard.push_back("all:began"); };
    all->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) { heard.push_back("all:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, screen);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { heard.push_back("key:pressed"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, screen);
    auto* fixed = EventListenerKeyboard::create();
    fixed->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { heard.push_back("fixed:pressed"); };
    dispatcher()->addEventListenerWithFixedPriority(fixed, 1);
    driver.touchDown({5, 5}, 1);
    driver.step();
    heard.clear();
    lines.take();
  }
  coretest::LogCapture lines{"INPUT:"};
};

TEST_F(HeldInputTest, TheRunningSceneHearsNoNewInputOnceAChangeIsQueued) {
  struct Case {
    const char* what;
    std::function<void(ge::testing::HeadlessDriver&)> input;
    std::vector<std::string> heard;
    std::vector<std::string> lines;
  };
  // The scene is named after its first child, the plain node "one".
  const std::string why = " withheld from Node: a scene change is queued";
  const Case cases[] = {
      {"the back key", [](auto& d) { d.keyDown(EventKeyboard::KeyCode::KEY_BACK); }, {"fixed:pressed"},
       {"INPUT: key 6 pressed" + why}},
      {"a new finger", [](auto& d) { d.touchDown({5, 5}, 2); }, {}, {"INPUT: touch 2 began" + why}},
      {"the claimed finger moving", [](auto& d) { d.touchMove({6, 6}, 1); }, {"one:cancelled"},
       {"INPUT: touch 1 moved" + why}},
      {"the claimed finger lifted", [](auto& d) { d.touchUp({6, 6}, 1); }, {"one:cancelled"},
       {"INPUT: touch 1 ended" + why}},
      // A cancel is what the claimant gets anyway: nothing is lost, nothing logged.
      {"the claimed finger cancelled", [](auto& d) { d.touchCancel({6, 6}, 1); }, {"one:cancelled"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshScreen();
    Director::getInstance()->pushScene(Scene::create());
    c.input(driver);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(lines.take(), c.lines);
  }
}

TEST_F(HeldInputTest, TheInputThatQueuedTheChangeIsHeardByEveryListenerMeantForIt) {
  // A claimant pushes as finger 2 lifts; the other claimant and the
  // all-at-once listener of the same screen still hear that lift, as they
  // would had nothing been queued.
  auto* pusher = EventListenerTouchOneByOne::create();
  pusher->onTouchBegan = [](Touch*, Event*) { return true; };
  pusher->onTouchEnded = [this](Touch*, Event*) {
    heard.push_back("pusher:ended");
    Director::getInstance()->pushScene(Scene::create());
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(pusher, addNode(scene, "pusher", 1));
  driver.touchDown({5, 5}, 2);
  heard.clear();
  driver.touchUp({5, 5}, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"pusher:ended", "one:ended2", "all:ended"}));
  EXPECT_TRUE(lines.take().empty());
  driver.step();
  driver.keyDown(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(heard.back(), "fixed:pressed") << "the pushed scene is on top and hears again";
}

TEST_F(HeldInputTest, OfTwoFingersLiftedInOneEventOnlyTheFirstActs) {
  // Each touch of the one-by-one pass is one input: two buttons released
  // together must not both act.
  for (const char* name : {"left", "right"}) {
    Node* button = addNode(scene, name, 1);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [button](Touch* t, Event*) {
      return button->getName() == (t->getID() == 2 ? "left" : "right");
    };
    l->onTouchEnded = [this, name](Touch*, Event*) {
      heard.push_back(std::string(name) + ":ended");
      Director::getInstance()->pushScene(Scene::create());
    };
    l->onTouchCancelled = [this, name](Touch*, Event*) { heard.push_back(std::string(name) + ":cancelled"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
  }
  driver.touchesDown({2, 3}, {{5, 5}, {9, 9}});
  heard.clear();
  driver.touchesUp({2, 3}, {{5, 5}, {9, 9}});
  EXPECT_EQ(heard, (std::vector<std::string>{"left:ended", "right:cancelled"}));
  EXPECT_EQ(lines.take(), std::vector<std::string>{"INPUT: touch 3 ended withheld from Node: a scene change is queued"});
}

}  // namespace
}  // namespace ge
