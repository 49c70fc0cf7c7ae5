/*
 * Exercises the scene-graph node: child order and lookup, conversion between spaces, lifecycle
 * calls, removal with and without cleanup, cascading opacity and colour, and drawing order. The
 * fixture supplies a running scene, so attaching a node to it enters that node at once, while
 * driver.step() advances frames and empties the autorelease pool. Recording nodes append to a
 * shared vector, and the tests compare that vector with the exact sequence expected. Nodes that
 * must outlive a removal or a step without a parent are retained by hand and released at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Action.h"
#include "core/ActionManager.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/NullRenderer.h"
#include "core/Renderer.h"
#include "core/Scheduler.h"

// A game class lives in the global namespace.
class Gun : public ge::Node {};

namespace ge {
namespace {

using coretest::RecordingNode;
using NodeTest = coretest::EngineTest;

// Sorts explicitly, so the result does not depend on a frame having put the children in order
// first.
std::vector<std::string> namesOf(Node& parent) {
  parent.sortAllChildren();
  std::vector<std::string> names;
  for (Node* child : parent.getChildren()) names.push_back(child->getName());
  return names;
}

Node* named(const char* name) {
  Node* n = Node::create();
  n->setName(name);
  return n;
}

// Z-orders -1 and 0 put b and d first; a and c share 1, so a leads because it was added earlier.
TEST_F(NodeTest, ChildrenAreOrderedByZOrderThenArrival) {
  Node* parent = Node::create();
  parent->addChild(named("a"), 1);
  parent->addChild(named("b"), -1);
  parent->addChild(named("c"), 1);
  parent->addChild(named("d"), 0);
  EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"b", "d", "a", "c"}));

  parent->getChildByName("b")->setLocalZOrder(5);
  EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"d", "a", "c", "b"}));

  // An earlier order of arrival puts a node before its equals.
  parent->getChildByName("c")->setOrderOfArrival(1);
  EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"d", "c", "a", "b"}));
}

TEST_F(NodeTest, ChildrenAreFoundByTagAndName) {
  Node* child = Node::create();
  // The third argument is a tag when it is an integer and a name when it is a string.
  scene->addChild(child, 0, 42);
  scene->addChild(Node::create(), 0, "other");
  EXPECT_EQ(scene->getChildByTag(42), child);
  EXPECT_EQ(scene->getChildByTag(7), nullptr);
  ASSERT_NE(scene->getChildByName("other"), nullptr);
  scene->removeChildByName("other");
  EXPECT_EQ(scene->getChildByName("other"), nullptr);
  EXPECT_EQ(child->getScene(), scene);
}

// A parent at (100, 100), turned 90 degrees clockwise and scaled 2; its child
// of 20 x 10 points sits with its centre at (10, 0) of the parent.
class RotatedParentTest : public NodeTest {
 protected:
  // The base SetUp has to run first, since it creates the `scene` that the parent is added to.
  void SetUp() override {
    NodeTest::SetUp();
    parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    parent->setScale(2);
    child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(10, 0);
    parent->addChild(child);
    scene->addChild(parent);
  }
  // Takes the point into the child's own space and tests the plain 20 x 10 rectangle there, so
  // rotation and scale are handled by the conversion alone.
  bool hits(Vec2 world) const {
    const Vec2 local = child->convertToNodeSpace(world);
    return Rect(0, 0, 20, 10).containsPoint(local);
  }
  Node* parent = nullptr;
  Node* child = nullptr;
};

TEST_F(RotatedParentTest, ConvertsBetweenNodeAndWorldSpace) {
  // The child's centre is (10, 0) in the parent: scaled to (20, 0), turned clockwise to (0, -20),
  // moved by (100, 100) to (100, 80).
  const Vec2 centre = child->convertToWorldSpace(Vec2(10, 5));
  EXPECT_NEAR(centre.x, 100, 1e-3f);
  EXPECT_NEAR(centre.y, 80, 1e-3f);
  // The corner is (0, -5) in the parent: scaled to (0, -10), turned to (-10, 0), moved to (90,
  // 100).
  const Vec2 corner = child->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(corner.x, 90, 1e-3f);
  EXPECT_NEAR(corner.y, 100, 1e-3f);
  // The AR variant measures from the anchor point, so the centre comes back as (0, 0) and not as
  // (10, 5).
  const Vec2 back = child->convertToNodeSpaceAR(Vec2(100, 80));
  EXPECT_NEAR(back.x, 0, 1e-3f);
  EXPECT_NEAR(back.y, 0, 1e-3f);
}

// Unrotated, the shape would cover x 100..140, y 90..110, which is why (130, 100) catches a test
// that ignores rotation. The points (91, 61) and (109, 99) lie one unit inside opposite corners.
TEST_F(RotatedParentTest, HitTestFollowsTheRotatedAndScaledShape) {
  // In the world the child covers x 90..110, y 60..100.
  const struct {
    Vec2 world;
    bool hit;
  } cases[] = {
      {{100, 80}, true}, {{91, 61}, true},  {{109, 99}, true},
      {{130, 100}, false},  // inside the shape as it would lie unrotated
      {{100, 55}, false}, {{115, 80}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hits(c.world), c.hit) << "(" << c.world.x << ", " << c.world.y << ")";
  }
}

TEST_F(RotatedParentTest, BoundingBoxIsInTheParentsSpaceAndKeptWhenHidden) {
  // Centre (10, 0) less half the size gives the origin (0, -5); the parent's own rotation and
  // scale play no part.
  EXPECT_EQ(child->getBoundingBox(), Rect(0, -5, 20, 10));
  child->setVisible(false);
  EXPECT_EQ(child->getBoundingBox(), Rect(0, -5, 20, 10));
  // A quarter turn about the centre (10, 0) swaps the sides, giving x 5..15 and y -10..10.
  child->setRotation(90);
  const Rect turned = child->getBoundingBox();
  EXPECT_NEAR(turned.getMinX(), 5, 1e-3f);
  EXPECT_NEAR(turned.getMaxY(), 10, 1e-3f);
  EXPECT_NEAR(turned.size.width, 10, 1e-3f);
  EXPECT_NEAR(turned.size.height, 20, 1e-3f);
}

TEST_F(NodeTest, ClassNameIsTheMostDerivedWithoutNamespace) {
  // Gun only inherits the static Node::create(), which makes a plain Node, so createRef is used.
  auto* gun = createRef<Gun>();
  EXPECT_EQ(Node::create()->getClassName(), "Node");
  EXPECT_EQ(Scene::create()->getClassName(), "Scene");
  EXPECT_EQ(gun->getClassName(), "Gun");
  EXPECT_EQ(RecordingNode::create("r", nullptr)->getClassName(), "RecordingNode");
}

TEST_F(NodeTest, AddingToARunningParentEntersTheSubtree) {
  auto* outer = RecordingNode::create("outer", &log);
  outer->addChild(RecordingNode::create("inner", &log));
  EXPECT_TRUE(log.empty());
  scene->addChild(outer);
  // RecordingNode logs before calling Node::onEnter(), which enters the children, so the outer
  // node comes first.
  EXPECT_EQ(log, (std::vector<std::string>{"outer:enter", "inner:enter"}));
  EXPECT_TRUE(outer->getChildren()[0]->isRunning());
}

TEST_F(NodeTest, RemovingExitsChildrenFirstThenCleansUp) {
  auto* outer = RecordingNode::create("outer", &log);
  outer->addChild(RecordingNode::create("inner", &log));
  scene->addChild(outer);
  log.clear();
  outer->removeFromParent();
  // The order turns round between the calls because RecordingNode logs exit after the base call
  // has handled the children, but cleanup before it.
  EXPECT_EQ(log, (std::vector<std::string>{"inner:exit", "outer:exit", "outer:cleanup", "inner:cleanup"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsTheSubtreesActionsTimersAndListeners) {
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  Node* parent = Node::create();
  Node* leaf = Node::create();
  parent->addChild(leaf);
  scene->addChild(parent);
  leaf->runAction(MoveBy::create(1, Vec2(10, 0)));
  leaf->schedule([](float) {}, "tick");
  dispatcher->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), leaf);
  // Counted with the leaf's listener already registered, so removal must lower it by exactly one.
  const size_t listeners = dispatcher->getListenerCount();

  // Keeps the parent, and through it the leaf, alive so that the leaf can still be queried after
  // the removal.
  parent->retain();
  parent->removeFromParent();
  EXPECT_EQ(leaf->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(leaf->isScheduled("tick"));
  EXPECT_EQ(dispatcher->getListenerCount(), listeners - 1);
  parent->release();
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsActionsStandingStill) {
  Node* n = Node::create();
  // The steps below drop the pool's reference while the node has no parent; without this it would
  // be destroyed midway.
  n->retain();
  scene->addChild(n);
  n->runAction(MoveBy::create(1, Vec2(60, 0)));
  driver.step(11);
  const float x = n->getPositionX();
  // Without cleanup the action stays attached but stops advancing; adding the node to the running
  // scene again sets it moving.
  n->removeFromParentAndCleanup(false);
  driver.step(10);
  EXPECT_EQ(n->getPositionX(), x);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  scene->addChild(n);
  driver.step(10);
  EXPECT_GT(n->getPositionX(), x);
  n->release();
}

TEST_F(NodeTest, DestroyedNodeTakesItsActionsTimersAndListenersAlong) {
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  auto* scheduler = Director::getInstance()->getScheduler();
  const size_t listeners = dispatcher->getListenerCount();
  Node* n = Node::create();
  n->retain();
  n->runAction(RotateBy::create(1, 90));
  n->schedule([](float) {}, "tick");
  dispatcher->addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), n);
  driver.step();  // drops the pool's reference
  // The node never had a parent, so after the step this is the last reference and the release
  // destroys it.
  n->release();
  EXPECT_EQ(dispatcher->getListenerCount(), listeners);
  EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
  // The node no longer exists here; only its address is passed, as the key of the timer.
  EXPECT_FALSE(scheduler->isScheduled("tick", n));
}

TEST_F(NodeTest, CallbacksMayChangeTheTreeWhileItIsWalked) {
  Node* parent = Node::create();
  auto* first = RecordingNode::create("first", &log);
  auto* second = RecordingNode::create("second", &log);
  parent->addChild(first);
  parent->addChild(second);
  // Entering the first child removes the second and adds a newcomer.
  first->onEnterHook = [&] {
    parent->removeChild(second);
    parent->addChild(RecordingNode::create("newcomer", &log));
  };
  scene->addChild(parent);
  driver.step();
  // The second child is removed before its turn, so it gets cleanup but neither enter nor exit.
  // The newcomer enters exactly once, even with a further frame run.
  EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "second:cleanup", "newcomer:enter"}));
  EXPECT_EQ(parent->getChildrenCount(), 2u);
  // The hook captures this test's locals by reference, so it is dropped before they go out of
  // scope.
  first->onEnterHook = nullptr;
  scene->removeAllChildren();
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setOpacity(128);
  parent->setColor(Color3B(255, 0, 0));
  child->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  // Once cascading, the two opacities multiply: 128 * 128 / 255 is about 64. White times red
  // likewise gives red.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
}

// Writes its name and the opacity it is drawn at into `drawn`, in order.
class DrawnNode : public Node {
 public:
  // The node keeps a pointer to `drawn`, so no frame may be drawn after that vector is gone.
  static DrawnNode* create(const char* name, std::vector<std::string>& drawn) {
    auto* n = createRef<DrawnNode>();
    n->setName(name);
    n->_drawn = &drawn;
    return n;
  }
  void draw(Renderer&, const AffineTransform&, uint8_t opacity, Color3B) override {
    _drawn->push_back(getName() + "@" + std::to_string(opacity));
  }

 private:
  std::vector<std::string>* _drawn = nullptr;
};

TEST_F(NodeTest, VisitDrawsChildrenBelowZeroFirstAndSkipsHiddenSubtrees) {
  driver.setRenderer(std::make_shared<NullRenderer>());
  std::vector<std::string> drawn;
  auto node = [&](const char* name) { return DrawnNode::create(name, drawn); };
  DrawnNode* root = node("root");
  root->setOpacity(128);
  root->setCascadeOpacityEnabled(true);
  root->addChild(node("above"), 1);
  root->addChild(node("below"), -1);
  root->addChild(node("level"), 0);
  DrawnNode* hidden = node("hidden");
  hidden->addChild(node("inside-hidden"));
  hidden->setVisible(false);
  root->addChild(hidden, 2);
  scene->addChild(root);
  driver.step();
  // Negative z-orders are drawn before the parent, zero and above after it. "inside-hidden" is
  // itself visible but is missing because its parent is not. The children show 128 through the
  // root's cascade.
  EXPECT_EQ(drawn, (std::vector<std::string>{"below@128", "root@128", "level@128", "above@128"}));
}

}  // namespace
}  // namespace ge
