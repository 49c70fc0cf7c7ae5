// Menu items: which picture each state shows, image items made from sprite
// frames, the touch shield, and the toggle's index and callback.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "resources/Image.h"
#include "resources/SpriteFrame.h"
#include "resources/SpriteFrameCache.h"
#include "resources/Texture2D.h"
#include "testing/HeadlessDriver.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

// Runs menu items inside a headless scene and checks which child picture they show, what size they
// take and what their callbacks see. Picture tests change an item's state directly, while the
// shield and toggle tests send taps through the driver. The fixture starts the driver, runs a
// scene and steps one frame before the test body begins. The toggle fixture builds on that and
// records the index seen by each callback.
constexpr float kHeight = 720;

class MenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is set up before the Director is asked to run a scene, and the step afterwards
    // lets that scene become the running one.
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    step();
  }
  void TearDown() override {
    // A test's sink may capture its local variables, which are gone by now. It is removed first so
    // that messages logged while the driver shuts down can't reach them.
    setLogSink(nullptr);
    driver.reset();
    SpriteFrameCache::resetForTests();
  }
  void step() { driver->step(); }
  void tap(Vec2 p) {
    // The driver takes y from the top and the tests use y from the bottom, so (2, 2) is sent as
    // (2, 718).
    driver->touchDown(Vec2(p.x, kHeight - p.y));
    driver->touchUp(Vec2(p.x, kHeight - p.y));
  }
  // A frame of w x h transparent pixels under `name` in the sprite-frame cache.
  static SpriteFrame* addFrame(const std::string& name, int w, int h) {
    Texture2D* texture = Texture2D::createWithImage(Image(makeRGBA32Surface(w, h)), name);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture);
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    return frame;
  }
  static Node* box(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
  }

  // Optional, so that SetUp and TearDown decide when the driver starts and ends instead of the
  // fixture's constructor and destructor.
  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
};

enum class Pose { Normal, Pressed, Disabled };

struct ShownCase {
  std::string name;
  bool withSelected, withDisabled;
  Pose pose;
  const char* expected;  // "normal", "selected" or "disabled"
};

TEST_F(MenuItemTest, SpriteItemShowsThePictureOfItsState) {
  const std::vector<ShownCase> cases = {
      {"idle", true, true, Pose::Normal, "normal"},
      {"pressed", true, true, Pose::Pressed, "selected"},
      {"disabled", true, true, Pose::Disabled, "disabled"},
      {"pressed without a selected picture", false, true, Pose::Pressed, "normal"},
      {"disabled without a disabled picture", true, false, Pose::Disabled, "normal"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* normal = box(40, 30);
    Node* selected = c.withSelected ? box(40, 30) : nullptr;
    Node* disabled = c.withDisabled ? box(40, 30) : nullptr;
    auto* item = MenuItemSprite::create(normal, selected, disabled);
    if (c.pose == Pose::Pressed) item->selected();
    if (c.pose == Pose::Disabled) item->setEnabled(false);
    const std::string expected = c.expected;
    // Where a state has no picture of its own, its case names "normal", so this never picks a null
    // pointer.
    Node* want = expected == "selected" ? selected : expected == "disabled" ? disabled : normal;
    EXPECT_EQ(item->getShownImage(), want);
    // Exactly the expected picture may be visible; the others stay attached but hidden. Missing
    // pictures are skipped.
    for (Node* image : {normal, selected, disabled}) {
      if (image) {
        EXPECT_EQ(image->isVisible(), image == want);
      }
    }
    EXPECT_EQ(item->getContentSize(), Size(40, 30));
  }
}

// The back item of the settings menu uses one picture for normal and pressed.
TEST_F(MenuItemTest, OnePictureMayServeSeveralStates) {
  Node* picture = box(50, 50);
  auto* item = MenuItemSprite::create(picture, picture, nullptr);
  // The same node serves two states but is added as a child once.
  EXPECT_EQ(item->getChildrenCount(), 1u);
  item->selected();
  EXPECT_TRUE(picture->isVisible());
  item->unselected();
  EXPECT_TRUE(picture->isVisible());
  // Clearing one state must not detach a node that another state still uses.
  item->setSelectedImage(nullptr);
  EXPECT_EQ(picture->getParent(), item) << "still the normal picture";
  item->setNormalImage(box(10, 10));
  // Now no state uses the old picture, so it leaves the item, and the item's size follows the new
  // normal picture.
  EXPECT_EQ(picture->getParent(), nullptr);
  EXPECT_EQ(item->getContentSize(), Size(10, 10));
}

TEST_F(MenuItemTest, ImageItemFromFrameNames) {
  addFrame("checkbox.png", 32, 24);
  addFrame("checkbox_click.png", 32, 24);
  auto* item = MenuItemImage::createWithSpriteFrameNames("checkbox.png", "checkbox_click.png");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getContentSize(), Size(32, 24));
  auto* normal = dynamic_cast<Sprite*>(item->getNormalImage());
  auto* selected = dynamic_cast<Sprite*>(item->getSelectedImage());
  // The cast gives null both for a missing picture and for one that isn't a sprite; stopping here
  // avoids a null dereference below.
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(normal->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("checkbox.png"));
  EXPECT_EQ(selected->getSpriteFrame(),
            SpriteFrameCache::getInstance()->getSpriteFrameByName("checkbox_click.png"));
  EXPECT_EQ(item->getDisabledImage(), nullptr);
}

TEST_F(MenuItemTest, UnknownFrameNameLeavesTheStateWithoutAPictureAndLogs) {
  std::vector<std::string> lines;
  // Installed before the item is created, since the message is written during creation.
  setLogSink([&](LogPriority, std::string_view, std::string_view text) { lines.emplace_back(text); });
  auto* item = MenuItemImage::createWithSpriteFrameNames("no-such-frame.png", "");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getNormalImage(), nullptr);
  EXPECT_EQ(item->getContentSize(), Size::ZERO);
  bool logged = false;
  // Matches only at the start of a line, so the tag has to be a prefix.
  for (const std::string& line : lines) logged |= line.find("MENU: ") == 0;
  EXPECT_TRUE(logged);
}

TEST_F(MenuItemTest, SettingAFrameReplacesThePicture) {
  SpriteFrame* a = addFrame("a.png", 10, 10);
  SpriteFrame* b = addFrame("b.png", 20, 20);
  auto* item = MenuItemImage::create();
  item->setNormalSpriteFrame(a);
  item->setDisabledSpriteFrame(b);
  item->setEnabled(false);
  auto* shown = dynamic_cast<Sprite*>(item->getShownImage());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getSpriteFrame(), b);
  // The disabled picture of 20 x 20 is showing, yet the size stays that of the normal picture.
  EXPECT_EQ(item->getContentSize(), Size(10, 10));
  EXPECT_EQ(item->getChildrenCount(), 2u);
}

// A pictureless item sized to the screen takes every touch while shown.
TEST_F(MenuItemTest, PicturelessItemShieldsWhatLiesBelow) {
  Layer* below = Layer::create();
  // Order -1 puts this layer below the shield's layer, which is added with the default order.
  scene->addChild(below, -1);
  int belowTouches = 0;
  auto* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++belowTouches; };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  auto* shield = MenuItemImage::create();
  shield->setContentSize(Director::getInstance()->getVisibleSize());
  auto* shieldLayer = Layer::create();
  shieldLayer->addChild(Menu::create({shield}));
  scene->addChild(shieldLayer);
  // A frame passes before the taps so that the new layers are in place on the running scene.
  step();

  // Two opposite corners and the centre of the 1280 x 720 view show that the shield covers the
  // screen and not just its middle.
  for (Vec2 corner : {Vec2(2, 2), Vec2(1278, 718), Vec2(640, 360)}) tap(corner);
  EXPECT_EQ(belowTouches, 0);
  shieldLayer->setVisible(false);
  tap(Vec2(640, 360));
  // Hiding the shield's parent layer is enough to let touches through; the item itself was not
  // changed.
  EXPECT_EQ(belowTouches, 1);
}

class ToggleTest : public MenuItemTest {
 protected:
  void SetUp() override {
    // The base setup goes first because the menu is added to the scene it creates.
    MenuItemTest::SetUp();
    off = MenuItem::create();
    off->setContentSize(Size(30, 30));
    on = MenuItem::create();
    on->setContentSize(Size(30, 30));
    toggle = MenuItemToggle::createWithCallback(
        [this](Ref* sender) {
          // The index is read inside the callback, so the recorded values show whether the step
          // happened before or after the call.
          seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex());
        },
        off, on);
    scene->addChild(Menu::create({toggle}));
    step();
  }
  MenuItem* off = nullptr;
  MenuItem* on = nullptr;
  MenuItemToggle* toggle = nullptr;
  std::vector<unsigned> seen;
};

TEST_F(ToggleTest, EveryActivationStepsTheIndexThenCallsBack) {
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
  EXPECT_EQ(toggle->getSelectedItem(), off);
  for (int i = 0; i < 3; ++i) {
    tap(Vec2(640, 360));
    step();
  }
  // Starting from 0, three taps step to 1, wrap to 0 and step to 1 again. Calling back before
  // stepping would have recorded 0, 1, 0.
  EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
  EXPECT_EQ(toggle->getSelectedItem(), on);
}

TEST_F(ToggleTest, OnlyTheSelectedSubItemIsShown) {
  EXPECT_EQ(off->getParent(), toggle);
  // The unselected sub-item is detached, not just hidden, so the toggle has one child at a time.
  EXPECT_EQ(on->getParent(), nullptr);
  toggle->setSelectedIndex(1);
  EXPECT_EQ(off->getParent(), nullptr);
  EXPECT_EQ(on->getParent(), toggle);
  EXPECT_EQ(toggle->getChildrenCount(), 1u);
}

TEST_F(ToggleTest, SetSelectedIndexCallsNoCallbackAndIgnoresOutOfRange) {
  toggle->setSelectedIndex(1);
  // Valid indices are 0 and 1; 7 leaves the index at 1 instead of wrapping or clamping to another
  // item.
  toggle->setSelectedIndex(7);
  EXPECT_EQ(toggle->getSelectedIndex(), 1u);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ToggleTest, DisabledToggleNeitherStepsNorCallsBack) {
  toggle->setEnabled(false);
  // Disabling reaches the detached sub-item as well, so a later switch can't show an enabled one.
  EXPECT_FALSE(on->isEnabled());
  tap(Vec2(640, 360));
  // Calling activate directly bypasses the touch path, so the toggle has to check its own enabled
  // state.
  toggle->activate();
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ToggleTest, PressingSelectsTheShownSubItem) {
  toggle->selected();
  EXPECT_TRUE(off->isSelected());
  toggle->unselected();
  toggle->setSelectedIndex(1);
  // The press ended before the switch, so the newly shown sub-item must not start out selected.
  EXPECT_FALSE(on->isSelected());
}

}  // namespace
}  // namespace ge
