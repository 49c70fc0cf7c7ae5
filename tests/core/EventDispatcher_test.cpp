/*
 * Sends synthetic touches and keys through a headless driver into the event dispatcher and
 * compares what the listeners recorded with an exact expected sequence. A shared fixture builds
 * named nodes and attaches listeners that append to one list, so both who heard an input and in
 * which order are checked. Later fixtures build on it: one holds a finger down while a scene
 * change is queued, the other keeps a small tree whose hearing order is measured before and after
 * a change. A pushed, popped or replaced scene takes over at the next driver step, so the tests
 * step before they expect the new scene to hear anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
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

  // The pointer returned is not an owning one: after the autorelease pool is drained, the parent's
  // reference keeps the node alive. A test that takes a node out of the tree and still needs it
  // must hold a RefPtr.
  Node* addNode(Node* parent, const char* name, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
  }
  // A one-by-one listener on `node` that records "<name>:<phase>".
  EventListenerTouchOneByOne* listen(Node* node, bool claim = true, bool swallow = false) {
    // The name is copied into the callbacks here, so a node has to be named before it is passed
    // in, and a record can still be written whatever later happens to the node. With claim false
    // the listener hears the beginning of a touch and nothing after it, which leaves the touch
    // open to the listeners behind.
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
  // Shared by all callbacks of a test, in call order. Tests clear it after their setup touches so
  // that the comparison covers the input under test alone.
  std::vector<std::string> heard;
};

// Listeners with a negative fixed priority hear before those tied to nodes, and positive ones
// after. Among the nodes, a child with z below 0 is drawn before its parent and so hears after it:
// a1 comes after a, while a2 with z 0 comes before a. All of them decline, so the touch travels
// the whole chain.
TEST_F(DispatchTest, TopmostDrawnNodeHearsFirstBetweenTheFixedPriorities) {
  // Drawing order: a1 (z -1), a, a2, b, b1: the reverse hears.
  Node* a = addNode(scene, "a");
  Node* b = addNode(scene, "b", 1);
  listen(addNode(a, "a1", -1), false);
  listen(addNode(a, "a2"), false);
  listen(a, false);
  listen(b, false);
  listen(addNode(b, "b1"), false);
  // Registered with 1 before -1, the opposite of the expected order, so that the result cannot
  // come from the order of registration.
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

// The upper node claims and swallows, so the touch is gone before the lower node or the
// all-at-once pass gets to it. The counter stays at 0 because swallowing takes the touch out of
// the all-at-once list too, and a list left empty is not delivered.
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
  // This node is on top and hears the beginning first, yet its false answer neither stops the
  // touch nor earns it the move and the cancel.
  listen(addNode(scene, "declines", 1), false);
  driver.touchDown({5, 5});
  driver.touchMove({6, 6});
  driver.touchCancel({6, 6});
  EXPECT_EQ(heard, (std::vector<std::string>{"declines:began0", "claims:began0", "claims:moved0", "claims:cancelled"}));
}

// Two ways of not running are covered: a node that was never added to a scene, and one whose scene
// lies under a pushed scene. The second half pops the scene and shows that the covered listener
// hears again without being added anew.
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

// Claiming and swallowing are decided per finger, even when three go down in one event. The fixed
// listener at -1 is asked first and takes finger 1, so the node hears 0 and 2, and the all-at-once
// listener gets one call with {0, 2}. Fingers 2 and 0 are then lifted in that order and reported
// in that order, which leaves finger 1 as the one active touch.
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

// The frame is 1.5 times the design size, and y is turned round to count from the bottom. Pixel
// (150, 1050) becomes (150 / 1.5, (1080 - 1050) / 1.5) = (100, 20), and (300, 900) becomes (200,
// 120). After the second move the previous location is that of the first move, not the start, so
// the delta is (100, 100).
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

// A listener removed during a touch must not hear that touch even if its turn was still to come,
// and one added during it has to wait for the next. So the first touch reaches the front listener
// alone. At the second, the node added at z 2 is on top and hears first, which puts it at index 1
// behind the one record of the first touch.
TEST_F(DispatchTest, ListenersChangedDuringDispatchTakeEffectSafely) {
  Node* front = addNode(scene, "front", 1);
  Node* back = addNode(scene, "back");
  EventListenerTouchOneByOne* backListener = listen(back, false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&, this](Touch*, Event*) {
    heard.push_back("front:began");
    if (backListener) dispatcher()->removeEventListener(backListener);
    // The callback runs again for the second touch, so the pointer is cleared to keep the removed
    // listener from being used twice.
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
  // Removing the node here drops its last reference while its own callback is still running, so
  // the dispatcher must keep what it needs alive until the call returns. The claim has no sequel:
  // the listener left with its node, and the end of the tap finds nobody. The node below still
  // hears the beginning, since nothing was swallowed.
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
  // The listener declines, which alone would pass the touch on to the node behind. The silence
  // that follows is therefore due to the stopped event and not to a claim.
  l->onTouchBegan = [](Touch*, Event* e) {
    e->stopPropagation();
    return false;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
  driver.touchDown({5, 5});
  EXPECT_TRUE(heard.empty());
}

// While the animation is stopped, a new finger, a move and a key are dropped, but the lift of
// finger 0 gets through so that its claimant is not left with a touch that never ends. The final
// count of 0 also shows that finger 1, dropped at its beginning, was not recorded as down.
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
  // The driver's key press sends a press and a release, while the raw call after it sends only a
  // press, using the number 6 in place of the enum. That makes three records, the last of them a
  // press.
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
    // A previous case may have left finger 1 or 2 down. They are lifted before the listeners go,
    // so that finger 1 can begin afresh further down; a finger that is still down cannot begin
    // again.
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
    // Putting finger 1 down has itself been recorded by the claimant and the all-at-once listener.
    // Both the records and the captured log lines are emptied, so a test sees only what happens
    // after this point.
    heard.clear();
    lines.take();
  }
  coretest::LogCapture lines{"INPUT:"};
};

// Each case starts with a fresh screen, queues a push without stepping, and sends one input. The
// old scene is still running then, but its listeners get nothing new; the fixed-priority key
// listener belongs to no scene and still hears. A finger already claimed is not dropped in
// silence: its claimant gets a cancel in place of the move or the lift.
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

// Whether a change is queued is judged when an input starts its round, not before each listener.
// Otherwise the push made in the first callback would turn the other claimant's end into a cancel
// and keep the lift from the all-at-once listener.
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
    // Swallowing keeps fingers 2 and 3 from the screen's own listeners, so the records hold
    // nothing but the two buttons.
    l->setSwallowTouches(true);
    // Each button claims one finger whatever the position: "left" takes finger 2 and "right"
    // finger 3. Lifting 2 pushes a scene, so by the time 3 is handled a change is queued and its
    // claimant gets a cancel, with one log line for the withheld end.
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

// The order is kept between touches: these check that every change that can
// reorder listeners is seen, after the order has been used once.
class ListenerOrderTest : public DispatchTest {
 public:
  // scene: h (z 2, no listener) { h1 }, b (z 1) { b1 }, a (z 0) { a1 (z -1), a2 }
  void buildTree() {
    // Clearing the scene takes the nodes of the previous case away together with their listeners,
    // so each case starts from the same seven nodes. The pointers and the map entries of an
    // earlier build must not be used after this.
    scene->removeAllChildren();
    a = addNode(scene, "a");
    b = addNode(scene, "b", 1);
    h = addNode(scene, "h", 2);
    a1 = addNode(a, "a1", -1);
    a2 = addNode(a, "a2");
    b1 = addNode(b, "b1");
    h1 = addNode(h, "h1");
    for (Node* n : {a, b, a1, a2, b1, h1}) listeners[n] = listen(n, false);
  }
  // The names that hear one new touch, in order.
  std::vector<std::string> touchOrder() {
    heard.clear();
    // Each call uses a new touch id, and the tap lifts the finger again, so calls do not affect
    // one another. The listeners decline, so each hears the beginning once and nothing else; the
    // part before the colon is its name. Earlier records are lost, because the list is cleared
    // first.
    driver.tap({5, 5}, nextTouch++);
    std::vector<std::string> names;
    for (const std::string& line : heard) names.push_back(line.substr(0, line.find(':')));
    return names;
  }
  Node *a = nullptr, *b = nullptr, *h = nullptr, *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *h1 = nullptr;
  std::map<Node*, EventListenerTouchOneByOne*> listeners;
  int nextTouch = 0;
};

TEST_F(ListenerOrderTest, FollowsEveryChangeOfTheTreeAndTheListeners) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void()> change;
    Names after;
  };
  const Case cases[] = {
      {"nothing changes", [] {}, {"h1", "b1", "b", "a2", "a", "a1"}},
      {"a node with listeners goes on top", [this] { a->setLocalZOrder(3); },
       {"a2", "a", "a1", "h1", "b1", "b"}},
      {"an ancestor without listeners goes below", [this] { h->setLocalZOrder(-1); },
       {"b1", "b", "a2", "a", "a1", "h1"}},
      {"a child goes below its parent", [this] { a2->setLocalZOrder(-2); },
       {"h1", "b1", "b", "a", "a1", "a2"}},
      {"a tie in z-order is settled by the order of arrival",
       [this] {
         // With b and a both at z 0, the lower arrival number is drawn first and therefore hears
         // last, which moves b and its child behind the whole of a.
         b->setLocalZOrder(0);
         b->setOrderOfArrival(0);
       },
       {"h1", "a2", "a", "a1", "b1", "b"}},
      {"a subtree with listeners moves under another parent",
       [this] {
         // Leaving the parent drops a reference, so the node is held until it has a new parent.
         // Passing false keeps the listeners, which then have to be found at the new place: under
         // a1, whose z of -1 puts the whole branch behind a.
         RefPtr<Node> keep(b);
         b->removeFromParentAndCleanup(false);
         a1->addChild(b);
       },
       {"h1", "a2", "a", "b1", "b", "a1"}},
      {"a node with a listener leaves", [this] { a2->removeFromParent(); }, {"h1", "b1", "b", "a", "a1"}},
      {"a subtree with listeners leaves", [this] { b->removeFromParent(); }, {"h1", "a2", "a", "a1"}},
      {"a node with a listener joins", [this] { listen(addNode(scene, "c", 3), false); },
       {"c", "h1", "b1", "b", "a2", "a", "a1"}},
      {"a node that already has a listener joins",
       [this] {
         // The listener is added while the node is outside the tree, so it is the joining, not the
         // adding, that has to update the order. At z -1 the node is drawn before b1 and hears
         // right after it.
         RefPtr<Node> c(Node::create());
         c->setName("c");
         listen(c.get(), false);
         b1->addChild(c.get(), -1);
       },
       {"h1", "b1", "c", "b", "a2", "a", "a1"}},
      {"a listener joins a node that had none", [this] { listen(h, false); },
       {"h1", "h", "b1", "b", "a2", "a", "a1"}},
      {"a second listener on a node hears after its first",
       [this] {
         auto* second = EventListenerTouchOneByOne::create();
         second->onTouchBegan = [this](Touch*, Event*) {
           heard.push_back("b second:began");
           return false;
         };
         dispatcher()->addEventListenerWithSceneGraphPriority(second, b);
       },
       {"h1", "b1", "b", "b second", "a2", "a", "a1"}},
      {"a listener leaves", [this] { dispatcher()->removeEventListener(listeners[b]); },
       {"h1", "b1", "a2", "a", "a1"}},
      {"a node is paused", [this] { b->pause(); }, {"h1", "b1", "a2", "a", "a1"}},
      {"a node is paused and resumed",
       [this] {
         b->pause();
         // A touch in between makes the dispatcher settle on an order without b, so the resume has
         // to bring b back into an order already in use.
         touchOrder();
         b->resume();
       },
       {"h1", "b1", "b", "a2", "a", "a1"}},
      {"nodes without listeners come, move and go",
       [this] {
         std::vector<Node*> plain;
         // The z values run through -1, 0 and 1, so these nodes land on both sides of h and around
         // h1. Having no listeners, they must leave the hearing order as it was.
         for (int i = 0; i < 20; ++i) plain.push_back(addNode(h, "plain", i % 3 - 1));
         plain[3]->setLocalZOrder(5);
         plain[7]->removeFromParent();
       },
       {"h1", "b1", "b", "a2", "a", "a1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buildTree();
    // Besides checking the starting order, this touch makes the dispatcher work it out once.
    // Without it, the change would come before any order was kept, and a stale one could not show.
    ASSERT_EQ(touchOrder(), (Names{"h1", "b1", "b", "a2", "a", "a1"}));
    c.change();
    EXPECT_EQ(touchOrder(), c.after);
  }
}

TEST_F(ListenerOrderTest, AnotherRunningSceneHasItsOwnOrder) {
  buildTree();
  ASSERT_EQ(touchOrder().size(), 6u);
  Scene* over = Scene::create();
  listen(addNode(over, "over"), false);
  Director::getInstance()->pushScene(over);
  driver.step();
  EXPECT_EQ(touchOrder(), (std::vector<std::string>{"over"}));
  Director::getInstance()->popScene();
  driver.step();
  EXPECT_EQ(touchOrder(), (std::vector<std::string>{"h1", "b1", "b", "a2", "a", "a1"}));
}

// At the first touch q is in front with z 1 and drops to -1 in its own callback. The one-by-one
// pass goes on as q, p, while the all-at-once pass already runs as p, q. The second touch uses the
// new order for both.
TEST_F(ListenerOrderTest, ReorderingDuringATouchAppliesFromTheListsMadeAfterIt) {
  // One-by-one listeners hear from the list made when the touch came in; the
  // all-at-once ones from a list made after them, so they already see it.
  Node* p = addNode(scene, "p");
  Node* q = addNode(scene, "q", 1);
  for (Node* n : {p, q}) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, n](Touch*, Event*) {
      heard.push_back(n->getName() + ":one");
      if (n->getName() == "q" && n->getLocalZOrder() > 0) n->setLocalZOrder(-1);
      return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this, n](const std::vector<Touch*>&, Event*) { heard.push_back(n->getName() + ":all"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, n);
  }
  driver.touchDown({5, 5}, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"q:one", "p:one", "p:all", "q:all"}));
  heard.clear();
  driver.touchDown({5, 5}, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"p:one", "q:one", "p:all", "q:all"}));
}

// Random changes against the rule itself, worked out from the tree each time:
// reverse drawing order, a node's own listeners in the order they were added,
// paused ones left out (a listener starts unpaused; pause, resume, leaving and
// entering the running scene pause or resume all of a node's listeners).
TEST_F(ListenerOrderTest, StaysTheDrawingOrderThroughRandomChanges) {
  // A fixed seed and a plain remainder give the same run on each platform, since the standard
  // fixes this generator's output but not that of its distributions. A failing round can thus be
  // repeated.
  std::mt19937 random(1234);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // These references keep nodes alive after they leave the tree, so that the raw pointers used as
  // map keys stay valid and a removed node can still be picked.
  std::vector<RefPtr<Node>> nodes{RefPtr<Node>(scene)};
  std::map<Node*, std::vector<std::string>> own;  // listener names in the order added
  std::map<Node*, std::vector<EventListenerTouchOneByOne*>> byNode;
  std::set<std::string> paused;
  std::map<Node*, bool> wasRunning;
  auto setPaused = [&](Node* n, bool on) {
    for (const std::string& name : own[n]) on ? (void)paused.insert(name) : (void)paused.erase(name);
  };
  int made = 0;
  std::function<void(Node*, std::vector<std::string>&)> expectedFrom = [&](Node* n, std::vector<std::string>& out) {
    // A copy is sorted, so working out the expectation does not disturb the tree. The walk then
    // goes from the top down: children at z 0 or above, the node's own listeners, and children
    // below 0. With children at -1, 0 and 2 the order is 2, 0, the node, -1.
    std::vector<Node*> kids = n->getChildren();
    std::stable_sort(kids.begin(), kids.end(), [](Node* l, Node* r) {
      if (l->getLocalZOrder() != r->getLocalZOrder()) return l->getLocalZOrder() < r->getLocalZOrder();
      return l->getOrderOfArrival() < r->getOrderOfArrival();
    });
    auto k = kids.rbegin();
    for (; k != kids.rend() && (*k)->getLocalZOrder() >= 0; ++k) expectedFrom(*k, out);
    for (const std::string& name : own[n]) {
      if (!paused.count(name)) out.push_back(name);
    }
    for (; k != kids.rend(); ++k) expectedFrom(*k, out);
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Node* n = nodes[pick(nodes.size())].get();
    switch (pick(7)) {
      case 0: {  // a new node, with or without a listener
        Node* child = Node::create();
        child->setName("n" + std::to_string(made++));
        n->addChild(child, static_cast<int>(pick(5)) - 2);
        nodes.emplace_back(child);
        break;
      }
      case 1: {
        const std::string name = n->getName() + "/" + std::to_string(made++);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
          heard.push_back(name + ":began");
          return false;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        own[n].push_back(name);
        byNode[n].push_back(l);
        break;
      }
      case 2:
        if (!byNode[n].empty()) {
          const size_t i = pick(byNode[n].size());
          dispatcher()->removeEventListener(byNode[n][i]);
          // The two lists run in parallel, so index i must be erased from both; otherwise later
          // removals would take away one listener and forget the name of another.
          byNode[n].erase(byNode[n].begin() + static_cast<long>(i));
          own[n].erase(own[n].begin() + static_cast<long>(i));
        }
        break;
      case 3:
        n->setLocalZOrder(static_cast<int>(pick(5)) - 2);
        break;
      case 4:  // out of the tree, listeners kept, maybe back elsewhere
        if (n != scene && n->getParent()) {
          RefPtr<Node> keep(n);
          n->removeFromParentAndCleanup(false);
          Node* to = nodes[pick(nodes.size())].get();
          bool underItself = false;
          // The walk starts at the target itself, so it catches both the node and anything below
          // it; adding the node there would close a loop in the tree. A node without a parent is
          // passed over by this case, so a branch left outside stays outside, though nodes within
          // it may still be picked and moved back.
          for (Node* p = to; p; p = p->getParent()) underItself = underItself || p == n;
          if (!underItself && pick(2) == 0) to->addChild(n, n->getLocalZOrder());
        }
        break;
      case 5:
        if (n->isRunning()) {
          if (pick(2) == 0) {
            n->pause();
            setPaused(n, true);
          } else {
            n->resume();
            setPaused(n, false);
          }
        }
        break;
      case 6:
        if (n != scene && n->getParent()) n->setOrderOfArrival(static_cast<unsigned>(pick(3)));
        break;
    }
    for (const RefPtr<Node>& node : nodes) {
      // A node seen for the first time is entered with its present state, so it counts as
      // unchanged. For the others, a difference from the last round means that the node left or
      // entered the running scene, and its names are paused or freed to match.
      bool& was = wasRunning.try_emplace(node.get(), node->isRunning()).first->second;
      if (was != node->isRunning()) setPaused(node.get(), !node->isRunning());
      was = node->isRunning();
    }
    if (pick(2) == 0) continue;  // several changes between some touches
    std::vector<std::string> expected;
    expectedFrom(scene, expected);
    EXPECT_EQ(touchOrder(), expected);
  }
}

}  // namespace
}  // namespace ge
