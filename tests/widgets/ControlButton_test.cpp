// ControlButton: the control events a finger produces, disabled buttons,
// backgrounds per state, titles and the zoom while pressed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Scene.h"
#include "resources/Image.h"
#include "resources/SpriteFrame.h"
#include "resources/Texture2D.h"
#include "testing/HeadlessDriver.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/Scale9Sprite.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

using E = Control::EventType;
using State = Control::State;

constexpr float kHeight = 720;
// The button spans x 540 to 740 and y 310 to 410. This is its centre, kInsideToo is another point
// within it, and kOutside lies beyond it both ways.
const Vec2 kInside{640, 360};
const Vec2 kInsideToo{680, 380};
const Vec2 kOutside{900, 600};

// The tests tell frames apart by pointer, so the pixels do not matter. Each key names a texture of
// its own.
SpriteFrame* makeFrame(int w, int h, const std::string& key) {
  return SpriteFrame::createWithTexture(Texture2D::createWithImage(Image(makeRGBA32Surface(w, h)), key));
}

// A 200 x 100 button centred on a running 1280 x 720 scene, over a layer that
// hears every touch nobody swallowed.
class ControlButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is held in an optional so that it starts here and ends in TearDown, which lets a
    // test rebuild the whole scene halfway.
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    Layer* below = Layer::create();
    // A lower z order than the button puts this layer behind it, so a touch gets here only if the
    // button let it pass.
    scene->addChild(below, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
      ++belowTouches;
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    normalFrame = makeFrame(200, 100, "normal");
    background = Scale9Sprite::createWithSpriteFrame(normalFrame);
    button = ControlButton::create(background);
    button->setPosition(Vec2(640, 360));
    // Subscribes to the eight events in the mask and logs them in order of arrival, so tests can
    // compare whole sequences.
    button->addTargetWithActionForControlEvents(
        [this](Ref* sender, E event) {
          EXPECT_EQ(sender, button);
          events.push_back(event);
        },
        E::TOUCH_DOWN | E::DRAG_INSIDE | E::DRAG_OUTSIDE | E::DRAG_ENTER | E::DRAG_EXIT | E::TOUCH_UP_INSIDE |
            E::TOUCH_UP_OUTSIDE | E::TOUCH_CANCEL);
    scene->addChild(button);
    step();
  }
  // Ending the driver empties the engine, which leaves the raw pointers below dangling until SetUp
  // assigns them again.
  void TearDown() override { driver.reset(); }

  void step(int frames = 1) { driver->step(frames); }
  // Turns a point with y up into a window pixel with y down: kOutside (900,600) becomes (900,120).
  // x is unchanged, as a point is one pixel here.
  static Vec2 px(Vec2 p) { return Vec2(p.x, kHeight - p.y); }
  void down(Vec2 p) { driver->touchDown(px(p)); }
  void move(Vec2 p) { driver->touchMove(px(p)); }
  void up(Vec2 p) { driver->touchUp(px(p)); }
  void cancel(Vec2 p) { driver->touchCancel(px(p)); }

  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
  SpriteFrame* normalFrame = nullptr;
  Scale9Sprite* background = nullptr;
  ControlButton* button = nullptr;
  std::vector<E> events;
  int belowTouches = 0;
};

struct Gesture {
  std::string name;
  std::vector<Vec2> path;  // down, moves, then the end point
  bool cancelled;
  std::vector<E> expected;
};

// Crossing the edge gives DRAG_EXIT or DRAG_ENTER in place of the plain drag event for that move.
// A touch that began outside is not claimed, so moving it onto the button produces nothing.
TEST_F(ControlButtonTest, FingerProducesTheControlEvents) {
  const std::vector<Gesture> cases = {
      {"tap", {kInside, kInside}, false, {E::TOUCH_DOWN, E::TOUCH_UP_INSIDE}},
      {"drag inside", {kInside, kInsideToo, kInsideToo}, false,
       {E::TOUCH_DOWN, E::DRAG_INSIDE, E::TOUCH_UP_INSIDE}},
      {"out and back", {kInside, kOutside, kOutside, kInside, kInside}, false,
       {E::TOUCH_DOWN, E::DRAG_EXIT, E::DRAG_OUTSIDE, E::DRAG_ENTER, E::TOUCH_UP_INSIDE}},
      {"released outside", {kInside, kOutside, kOutside}, false,
       {E::TOUCH_DOWN, E::DRAG_EXIT, E::TOUCH_UP_OUTSIDE}},
      {"lifted outside without a move", {kInside, kOutside}, false, {E::TOUCH_DOWN, E::TOUCH_UP_OUTSIDE}},
      {"cancelled", {kInside, kInside}, true, {E::TOUCH_DOWN, E::TOUCH_CANCEL}},
      {"began outside", {kOutside, kInside, kInside}, false, {}},
  };
  for (const Gesture& g : cases) {
    SCOPED_TRACE(g.name);
    events.clear();
    down(g.path.front());
    // Sends only the points between the first and the last. A path of two points gives no move,
    // and writing i + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < g.path.size(); ++i) move(g.path[i]);
    g.cancelled ? cancel(g.path.back()) : up(g.path.back());
    EXPECT_EQ(events, g.expected);
    // However a gesture ends, the button must be back at rest, or the next case would start from a
    // pressed one.
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isPushed());
  }
}

TEST_F(ControlButtonTest, HandlerHearsOnlyItsEvents) {
  int upInside = 0;
  button->addTargetWithActionForControlEvents([&](Ref*, E e) {
    EXPECT_EQ(e, E::TOUCH_UP_INSIDE);
    ++upInside;
  }, E::TOUCH_UP_INSIDE);
  down(kInside);
  move(kInsideToo);
  up(kInsideToo);
  // This press ends outside, so it gives TOUCH_UP_OUTSIDE and must not reach the handler.
  down(kInside);
  up(kOutside);
  EXPECT_EQ(upInside, 1);
}

TEST_F(ControlButtonTest, SwallowsTheTouchesItClaims) {
  down(kInside);
  up(kInside);
  EXPECT_EQ(belowTouches, 0);
  down(kOutside);
  up(kOutside);
  // Still just one after both taps: the first was swallowed by the button, the second began
  // outside it.
  EXPECT_EQ(belowTouches, 1);
}

TEST_F(ControlButtonTest, DisabledOrHiddenButtonIsSilentAndLetsTouchesThrough) {
  Node* holder = Node::create();
  scene->addChild(holder);
  // The lambdas capture holder and this by reference or pointer, so they act on the scene rebuilt
  // in the loop, not on the objects alive when the list is made.
  const std::vector<std::pair<std::string, std::function<void()>>> silencers = {
      {"disabled", [&] { button->setEnabled(false); }},
      {"hidden", [&] { button->setVisible(false); }},
      {"ancestor hidden",
       [&] {
         // Leaving the parent may drop the last reference, so the button is kept alive until
         // holder owns it. Passing false moves it without the cleanup meant for nodes that are
         // going away.
         RefPtr<ControlButton> keep(button);
         button->removeFromParentAndCleanup(false);
         holder->addChild(button);
         holder->setVisible(false);
       }},
  };
  for (const auto& [name, silence] : silencers) {
    SCOPED_TRACE(name);
    // Rebuilds everything by hand, so that one case's disabled or hidden button does not carry
    // over to the next.
    TearDown();
    SetUp();
    holder = Node::create();
    scene->addChild(holder);
    silence();
    step();
    events.clear();
    // SetUp does not zero this member, so touches counted in an earlier case would remain.
    belowTouches = 0;
    down(kInside);
    up(kInside);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(belowTouches, 1);
  }
}

TEST_F(ControlButtonTest, DisabledWhilePressedStaysSilentOnRelease) {
  down(kInside);
  button->setEnabled(false);
  move(kInsideToo);
  up(kInsideToo);
  // Disabling does not send TOUCH_CANCEL either; a handler that heard TOUCH_DOWN hears nothing
  // further of this press.
  EXPECT_EQ(events, (std::vector<E>{E::TOUCH_DOWN}));
}

TEST_F(ControlButtonTest, BackgroundFollowsTheState) {
  SpriteFrame* pressed = makeFrame(200, 100, "pressed");
  SpriteFrame* disabled = makeFrame(200, 100, "disabled");
  button->setBackgroundSpriteFrameForState(pressed, State::HIGH_LIGHTED);
  button->setBackgroundSpriteFrameForState(disabled, State::DISABLED);
  // Returns the frame now drawn, or null if the background is not a Scale9Sprite. It also counts
  // the visible children, so a change of state that showed the new background without hiding the
  // old one would fail.
  auto frameShown = [&] {
    Node* bg = button->getCurrentBackground();
    EXPECT_TRUE(bg && bg->isVisible());
    int visible = 0;
    for (Node* child : button->getChildren()) visible += child->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1) << "one background drawn at a time";
    auto* nine = dynamic_cast<Scale9Sprite*>(bg);
    return nine ? nine->getSpriteFrame() : nullptr;
  };
  EXPECT_EQ(frameShown(), normalFrame);
  down(kInside);
  EXPECT_EQ(frameShown(), pressed);
  up(kInside);
  EXPECT_EQ(frameShown(), normalFrame);
  button->setEnabled(false);
  EXPECT_EQ(frameShown(), disabled);
  button->setEnabled(true);
  EXPECT_EQ(frameShown(), normalFrame);
}

// The reload panel swaps the disabled frame of a button that is disabled now.
TEST_F(ControlButtonTest, SettingTheCurrentStatesFrameSwapsWhatIsDrawn) {
  button->setEnabled(false);
  // A state without a background of its own falls back to the normal one.
  EXPECT_EQ(button->getCurrentBackground(), background) << "no disabled background yet";
  SpriteFrame* first = makeFrame(120, 60, "first");
  SpriteFrame* second = makeFrame(120, 60, "second");
  button->setBackgroundSpriteFrameForState(first, State::DISABLED);
  auto* shown = dynamic_cast<Scale9Sprite*>(button->getCurrentBackground());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getSpriteFrame(), first);
  EXPECT_FALSE(background->isVisible());
  button->setBackgroundSpriteFrameForState(second, State::DISABLED);
  // Fetched again because setting the frame may have replaced the sprite, in which case the
  // earlier pointer would be stale.
  shown = dynamic_cast<Scale9Sprite*>(button->getCurrentBackground());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getSpriteFrame(), second);
  EXPECT_EQ(button->getBackgroundSpriteFrameForState(State::DISABLED), second);
  // The frame is 120 x 60 and the button 200 x 100, so the size comes from the button.
  EXPECT_EQ(shown->getContentSize(), button->getContentSize()) << "stretched to the button";
}

TEST_F(ControlButtonTest, SpriteBackgroundGetsSpriteStateBackgrounds) {
  // Made from a plain Sprite, so the background created for another state must also be a Sprite
  // and not the Scale9Sprite used elsewhere. The button is not in a scene; its state changes do
  // not need one.
  auto* plain = ControlButton::create(Sprite::createWithSpriteFrame(normalFrame));
  SpriteFrame* disabled = makeFrame(200, 100, "disabled");
  plain->setBackgroundSpriteFrameForState(disabled, State::DISABLED);
  plain->setEnabled(false);
  auto* shown = dynamic_cast<Sprite*>(plain->getCurrentBackground());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getSpriteFrame(), disabled);
}

TEST_F(ControlButtonTest, SizeComesFromTheBackgroundOrThePreferredSize) {
  EXPECT_EQ(button->getContentSize(), Size(200, 100));
  button->setPreferredSize(Size(300, 80));
  EXPECT_EQ(button->getContentSize(), Size(300, 80));
  EXPECT_EQ(background->getContentSize(), Size(300, 80));
  // The background is centred again after the resize: half of 300 x 80 is (150,40).
  EXPECT_EQ(background->getPosition(), Vec2(150, 40));
}

TEST_F(ControlButtonTest, ZoomsWhilePressed) {
  struct Case {
    std::string name;
    bool zoom;
    float restScale;
    float pressedScale;
  };
  const std::vector<Case> cases = {
      {"default", true, 1.0f, 1.1f},
      {"scaled by its layout", true, 0.5f, 0.55f},
      {"zoom switched off", false, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->setZoomOnTouchDown(c.zoom);
    button->setScale(c.restScale);
    down(kInside);
    // The zoom is animated. Ten frames, about a sixth of a second, are enough for it to finish
    // before the scale is read.
    step(10);
    EXPECT_FLOAT_EQ(button->getScale(), c.pressedScale);
    EXPECT_FLOAT_EQ(button->getScaleY(), c.pressedScale);
    up(kInside);
    step(10);
    EXPECT_FLOAT_EQ(button->getScale(), c.restScale);
  }
}

TEST_F(ControlButtonTest, QuickSecondPressZoomsFromTheRestingScale) {
  down(kInside);
  step(10);
  up(kInside);
  step(1);  // zooming back, not there yet
  // This press finds the button partway between 1.1 and 1.0. Were the zoom based on that scale,
  // say 1.08, it would aim at 1.188, and the resting size would creep upwards with quick taps.
  down(kInside);
  step(10);
  EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
  up(kInside);
  step(10);
  EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, TitleFollowsTheState) {
  // The size checks need real glyphs, so this font has to be installed at this path on the machine
  // running the tests.
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  auto* titled = ControlButton::create("Reload", font, 24);
  titled->setTitleForState("Now", State::HIGH_LIGHTED);
  titled->setTitleColorForState(Color3B::RED, State::HIGH_LIGHTED);
  titled->setPosition(Vec2(200, 200));
  scene->addChild(titled);
  step();
  ASSERT_NE(titled->getTitleLabel(), nullptr);
  EXPECT_EQ(titled->getTitleLabel()->getString(), "Reload");
  // The button is wider than its text, as it leaves a margin around the label.
  EXPECT_GT(titled->getContentSize().width, titled->getTitleLabel()->getContentSize().width);

  down(Vec2(200, 200));
  EXPECT_EQ(titled->getCurrentTitle(), "Now");
  EXPECT_EQ(titled->getTitleLabel()->getString(), "Now");
  // The colour is set without alpha and arrives on the label fully opaque.
  EXPECT_EQ(titled->getTitleLabel()->getTextColor(), Color4B(255, 0, 0, 255));
  up(Vec2(200, 200));
  EXPECT_EQ(titled->getTitleLabel()->getString(), "Reload");
  EXPECT_EQ(titled->getTitleForState(State::DISABLED), "Reload") << "falls back to NORMAL";
}

TEST_F(ControlButtonTest, HandlerMayRemoveTheButton) {
  // Runs while the button is still sending its events, so the button and this handler have to
  // outlive the removal until the dispatch ends. Nothing uses the button pointer after that.
  button->addTargetWithActionForControlEvents([&](Ref*, E) { button->removeFromParent(); },
                                              E::TOUCH_UP_INSIDE);
  down(kInside);
  up(kInside);
  step();
  EXPECT_EQ(events.back(), E::TOUCH_UP_INSIDE);
}

TEST_F(ControlButtonTest, ButtonThatLeftMidTouchTakesTouchesAgainWhenBack) {
  // Holds the button while it has no parent, so it can be added again.
  RefPtr<ControlButton> keep(button);
  down(kInside);
  button->removeFromParentAndCleanup(false);
  // The button is off the scene and misses this release. Any memory of the press must be gone when
  // it returns, or it would ignore the next finger.
  up(kInside);
  scene->addChild(button);
  events.clear();
  down(kInside);
  up(kInside);
  EXPECT_EQ(events, (std::vector<E>{E::TOUCH_DOWN, E::TOUCH_UP_INSIDE}));
}

}  // namespace
}  // namespace ge
