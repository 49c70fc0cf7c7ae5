// Menu touch semantics: which touches a menu claims, swallows and turns into
// activations.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

namespace ge {
namespace {

// Sends touches through a headless driver to a menu holding one item and counts two outcomes:
// activations of the item, and touches that reach a background layer below. A touch the menu
// claims is swallowed, so the background counter shows what it let through. The helpers down,
// move, up and cancel take a touch id and points with y up, which px converts for the driver.
constexpr float kHeight = 720;

// A running scene on a 1280 x 720 headless view; touches in design points.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp can run more than once on the same fixture object, so the counters are cleared here
    // and not just by their initialisers.
    activations = backgroundTouches = 0;
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    // Below the menu: hears every touch nobody swallowed.
    background = Layer::create();
    scene->addChild(background, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
      ++backgroundTouches;
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                         background);
    // A 100 x 100 item centred on the screen (the menu's origin).
    item = MenuItem::create([this](Ref* sender) {
      ++activations;
      lastSender = sender;
    });
    item->setContentSize(Size(100, 100));
    menu = Menu::create({item});
    scene->addChild(menu);
    step();
  }
  void TearDown() override { driver.reset(); }

  void step(int frames = 1) { driver->step(frames); }
  // Flips y, as the driver counts from the top: y 600 becomes 120.
  static Vec2 px(Vec2 p) { return Vec2(p.x, kHeight - p.y); }
  void down(Vec2 p, int id = 0) { driver->touchDown(px(p), id); }
  void move(Vec2 p, int id = 0) { driver->touchMove(px(p), id); }
  void up(Vec2 p, int id = 0) { driver->touchUp(px(p), id); }
  void cancel(Vec2 p, int id = 0) { driver->touchCancel(px(p), id); }

  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
  Layer* background = nullptr;
  Menu* menu = nullptr;
  MenuItem* item = nullptr;
  int activations = 0;
  int backgroundTouches = 0;
  Ref* lastSender = nullptr;
};

// The item covers x 590 to 690 and y 310 to 410, so the first two points are inside it and the
// third is outside.
const Vec2 kOnItem{640, 360};
const Vec2 kOnItemEdge{685, 400};
const Vec2 kOffItem{900, 600};

struct Gesture {
  std::string name;
  std::vector<Vec2> path;  // down at the first point, moves, up at the last
  bool cancelled;
  int activations;
};

TEST_F(MenuTest, ActivatesOnlyWhenReleasedOnTheItem) {
  const std::vector<Gesture> cases = {
      {"tap", {kOnItem, kOnItem}, false, 1},
      {"slide within the item", {kOnItem, kOnItemEdge, kOnItemEdge}, false, 1},
      {"released outside", {kOnItem, kOffItem, kOffItem}, false, 0},
      {"out and back in", {kOnItem, kOffItem, kOnItem, kOnItem}, false, 1},
      {"lifted elsewhere without a move", {kOnItem, kOffItem}, false, 0},
      {"cancelled on the item", {kOnItem, kOnItem}, true, 0},
      {"began outside, ended on it", {kOffItem, kOnItem, kOnItem}, false, 0},
  };
  for (const Gesture& g : cases) {
    SCOPED_TRACE(g.name);
    activations = 0;
    down(g.path.front());
    // Sends only the points between first and last. A path of two points has no move, so the
    // release position alone must decide whether the item activates.
    for (size_t i = 1; i + 1 < g.path.size(); ++i) move(g.path[i]);
    if (g.cancelled) {
      cancel(g.path.back());
    } else {
      up(g.path.back());
    }
    step();
    EXPECT_EQ(activations, g.activations);
    // However the gesture ended, no selection may be left over for the next one.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(item->isSelected());
  }
  EXPECT_EQ(lastSender, item);
}

TEST_F(MenuTest, SwallowsTouchesOnItemsOnly) {
  down(kOnItem);
  up(kOnItem);
  EXPECT_EQ(backgroundTouches, 0);
  down(kOffItem);
  up(kOffItem);
  EXPECT_EQ(backgroundTouches, 1);
}

TEST_F(MenuTest, SelectionFollowsTheFinger) {
  auto* other = MenuItem::create();
  other->setContentSize(Size(100, 100));
  other->setPosition(Vec2(200, 0));  // centred at (840, 360)
  menu->addChild(other);

  down(kOnItem);
  EXPECT_TRUE(item->isSelected());
  move(Vec2(840, 360));
  EXPECT_FALSE(item->isSelected());
  // The selection moves straight from one item to the next within a single touch, without a new
  // press.
  EXPECT_TRUE(other->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), other);
  move(kOffItem);
  EXPECT_FALSE(other->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), nullptr);
  up(kOffItem);
  EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusClaimNothing) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"item disabled", [this] { item->setEnabled(false); }},
      {"item hidden", [this] { item->setVisible(false); }},
      {"menu hidden", [this] { menu->setVisible(false); }},
      {"ancestor hidden",
       [this] {
         // Detaching the menu could release the last reference to it, so this one keeps it alive
         // until its new parent holds it.
         RefPtr<Menu> keep(menu);
         Node* holder = Node::create();
         menu->removeFromParentAndCleanup(false);
         holder->addChild(menu);
         scene->addChild(holder);
         holder->setVisible(false);
       }},
      {"menu disabled", [this] { menu->setEnabled(false); }},
  };
  for (const auto& [name, silence] : cases) {
    SCOPED_TRACE(name);
    // Rebuilds the scene for each case, so that one case's changes don't carry over. The lambdas
    // capture the fixture, not the nodes, and so act on the new item and menu.
    TearDown();
    SetUp();
    silence();
    step();
    down(kOnItem);
    up(kOnItem);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(backgroundTouches, 1) << "the touch goes on to what lies below";
  }
}

TEST_F(MenuTest, TopmostItemWinsWhereItemsOverlap) {
  int topActivations = 0;
  auto* top = MenuItem::create([&](Ref*) { ++topActivations; });
  top->setContentSize(Size(100, 100));
  // Both items cover the same spot; the higher order decides, and the lower item gets nothing.
  menu->addChild(top, 5);
  down(kOnItem);
  up(kOnItem);
  EXPECT_EQ(topActivations, 1);
  EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, OnlyOneTouchIsTrackedAtATime) {
  down(kOnItem, 0);
  down(kOnItemEdge, 1);  // not claimed: goes below
  EXPECT_EQ(backgroundTouches, 1);
  up(kOnItemEdge, 1);
  // Lifting the second finger on the item must not finish the first finger's press.
  EXPECT_EQ(activations, 0);
  up(kOnItem, 0);
  EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, MenuThatLeftMidTouchTakesTouchesAgainWhenBack) {
  RefPtr<Menu> keep(menu);
  down(kOnItem);
  menu->removeFromParentAndCleanup(false);
  up(kOnItem);
  EXPECT_EQ(activations, 0);
  scene->addChild(menu);
  // The touch in progress was dropped when the menu left. If the menu still counted it as tracked,
  // it would refuse this new one.
  down(kOnItem);
  up(kOnItem);
  EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  item->setCallback([this](Ref*) {
    ++activations;
    // The menu is removed while it is still handling the release, so it must survive its own
    // callback.
    menu->removeFromParent();
  });
  down(kOnItem);
  up(kOnItem);
  step();
  EXPECT_EQ(activations, 1);
  // The background layer is the one child left.
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(MenuTest, ItemsAreHitWhereTheyAreDrawn) {
  item->setScale(2.0f);  // 200 x 200 around the centre
  // The scaled item covers x 540 to 740 and y 260 to 460. This point is inside that but outside
  // the unscaled 100 x 100 area, so the hit test has to apply the scale.
  down(Vec2(730, 440));
  up(Vec2(730, 440));
  EXPECT_EQ(activations, 1);
}

}  // namespace
}  // namespace ge
