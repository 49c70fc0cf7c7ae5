#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ge
