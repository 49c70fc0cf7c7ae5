// The rocket launcher's screen built from its generated layout and driven by
// scripted touches through the headless engine: the drag of the rocket and
// its grip, the load, the launch and the reset, and what goes out to the
// Java side on the way.

#include "GunRocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GunBullet.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "RangeTestSupport.h"
#include "widgets/ControlButton.h"
#include "widgets/Menu.h"
#include "widgets/Sprite.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// Tests wait half of this to look at the rocket on its way, and slightly more than all of it
// before they expect it to be loaded.
constexpr double kSlideSeconds = 0.2;
// The firing timeline of the generated layout lasts one second.
constexpr double kFiringSeconds = 1.0;
// The panel's settings item, top right (its layout puts it 64 points in from the corner).
const Vec2 kSettingsItem{1280 - 64, 720 - 64};
// This is the point (140, 60), away from the rocket. Tests use it both for touches that must not
// start a drag and for shots, so a layout that puts the rocket there would upset them.
const Vec2 kEmptyFloor{-500 + 640, 60};

class RocketTest : public rangetest::GunScreenTest {
 protected:
  // Pushes the scene the gun cell would push, over a stand-in browser.
  GunRocket* openRocket(DataGunInfo* gun) {
    // The first call in a test needs a scene to run beneath the launcher, so that popping the
    // launcher has somewhere to return to. Later calls in the same test push over whatever is
    // running.
    ge::Director* director = ge::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(ge::Scene::create());
      driver->step(1, 0);
    }
    director->pushScene(GunRocket::createScene(gun));
    driver->step(1, 0);
    return runningRocket();
  }
  GunRocket* openRocket() { return openRocket(catalogueGun("08", "01")); }

  static GunRocket* runningRocket() {
    // The launcher is expected as the scene's first child. An empty scene, which createScene gives
    // for other guns, or a first child of another type yields null.
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<GunRocket*>(scene->getChildren().front());
  }

  void moveFinger(Vec2 design) {
    driver->touchMove(windowPixels(design));
    run(kFrame);
  }
  // Presses on `from` and moves the finger by `by` in `steps` moves; the finger stays down.
  void dragBy(Vec2 from, Vec2 by, int steps) {
    press(from);
    run(kFrame);
    // The moves are evenly spaced and the last one lands exactly on the target: with 12 steps the
    // third is a quarter of the way. Passing through points between matters, because the grip may
    // meet the load zone before the final move.
    for (int i = 1; i <= steps; ++i) moveFinger(from + by * (static_cast<float>(i) / steps));
  }
  // How far the rocket must travel for its grip to sit on the load zone.
  static Vec2 gripToLoadZone(GunRocket* rocket) {
    // This is measured from where the grip is now, so it shrinks as the rocket is dragged. The
    // whole distance is had only while the rocket is at rest.
    return centreOf(rocket->getLoadZone()) - centreOf(rocket->getGrip());
  }
  // Drags the rocket onto the launcher, lets go and waits for the slide.
  void load(GunRocket* rocket) {
    const Vec2 start = centreOf(rocket->getRocket());
    dragBy(start, gripToLoadZone(rocket), 12);
    // Meeting the load zone has already ended the drag, so the place where the finger lifts does
    // not affect the load.
    lift(start + gripToLoadZone(rocket));
    // The slide runs on after the finger is gone, and the rocket counts as loaded only at its end,
    // so the wait goes 0.05 seconds past it.
    run(kSlideSeconds + 0.05);
    ASSERT_TRUE(rocket->isLoaded());
  }
  static size_t flyingRockets(GunRocket* rocket) {
    size_t n = 0;
    // Flying rockets are siblings of the launch point node, so its parent's children are searched,
    // and each one of the bullet type adds 1 to the count.
    for (ge::Node* child : rocket->getBulletAnimNode()->getParent()->getChildren()) {
      n += dynamic_cast<GunBullet*>(child) != nullptr;
    }
    return n;
  }
  static ge::Sprite* flashOf(GunFire* flash) { return member<ge::Sprite>(flash, "sp_fire"); }
};

// --- the screen and its gun ---------------------------------------------------------

TEST_F(RocketTest, TheSceneHoldsTheLauncherOnlyForGun01OfCategory08) {
  DataGunType* explosives = makeFullCategory("08", {{"01"}, {"02"}, {"03"}});
  struct Case {
    DataGunInfo* gun;
    bool launcher;
  };
  // Neither part of the rule is enough alone: guns 02 and 03 of category 08 fail on the index, and
  // gun 01 of categories 01 and 02 fails on the category.
  const Case cases[] = {{catalogueGun("08", "01"), true},
                        {explosives->getGuns()[0], true},
                        {explosives->getGuns()[1], false},
                        {explosives->getGuns()[2], false},
                        {catalogueGun("01", "01"), false},
                        {catalogueGun("02", "01"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gun->getGunType()->getType() + ":" + c.gun->getIndex());
    ge::Scene* scene = GunRocket::createScene(c.gun);
    ASSERT_NE(scene, nullptr);
    // For a gun that is not the launcher the scene still exists but is empty, so callers get a
    // valid scene in either case.
    if (!c.launcher) {
      EXPECT_TRUE(scene->getChildren().empty());
      continue;
    }
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* rocket = dynamic_cast<GunRocket*>(scene->getChildren().front());
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->getGunInfo(), c.gun);
  }
  // The scenes were built but not pushed, and building them must send nothing out.
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

// --- dragging and loading -------------------------------------------------------------

TEST_F(RocketTest, ATouchThatDoesNotBeginOnTheRocketDoesNothing) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  forgetOutput();
  const Vec2 home = rocket->getRocketHome();
  // The three starting points are the launch point, the bare floor and a spot 120 points above the
  // rocket's centre, which is close to it but already outside.
  const Vec2 offRocket[] = {centreOf(rocket->getBulletAnimNode()), kEmptyFloor,
                            centreOf(rocket->getRocket()) + Vec2(0, 120)};
  for (const Vec2& from : offRocket) {
    SCOPED_TRACE(::testing::Message() << from.x << "," << from.y);
    // This is the same travel that would load the launcher had it begun on the rocket, so only the
    // starting point can make the difference.
    dragBy(from, gripToLoadZone(rocket), 8);
    EXPECT_FALSE(rocket->isDragging());
    lift(from + gripToLoadZone(rocket));
    run(0.3);
    EXPECT_EQ(rocket->getRocket()->getPosition(), home);
    EXPECT_EQ(rocket->getGrip()->getPosition(), rocket->getGripHome());
    EXPECT_FALSE(rocket->isLoaded());
    EXPECT_FALSE(rocket->isFiring());
  }
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(RocketTest, TheRocketAndItsGripFollowTheFingerAndGoHomeWhenReleasedShortOfTheLoadZone) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  forgetOutput();
  const Vec2 start = centreOf(rocket->getRocket());
  // The distance is taken while the grip is still at rest and kept, because asking again during
  // the drag would give a smaller one.
  const Vec2 halfWay = gripToLoadZone(rocket) * 0.5f;

  dragBy(start, halfWay, 5);
  EXPECT_TRUE(rocket->isDragging());
  // Both parts move by exactly what the finger moved, measured from their homes, so the gap
  // between rocket and grip stays the same.
  EXPECT_EQ(rocket->getRocket()->getPosition(), rocket->getRocketHome() + halfWay);
  EXPECT_EQ(rocket->getGrip()->getPosition(), rocket->getGripHome() + halfWay);

  lift(start + halfWay);
  // No frame is run between the release and these checks, so the return is a jump and not a slide.
  EXPECT_EQ(rocket->getRocket()->getPosition(), rocket->getRocketHome());
  EXPECT_EQ(rocket->getGrip()->getPosition(), rocket->getGripHome());
  // Half a second is longer than the slide, so a load wrongly started by the release would have
  // finished and would be seen.
  run(0.5);
  EXPECT_FALSE(rocket->isLoaded());
  EXPECT_TRUE(adPositions().empty());
}

TEST_F(RocketTest, TheGripMeetingTheLoadZoneSlidesTheRocketOntoTheLaunchPointIn0_2sThenItIsLoaded) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  forgetOutput();
  const Vec2 start = centreOf(rocket->getRocket());
  const Vec2 launchPoint = rocket->getBulletAnimNode()->getPosition();

  dragBy(start, gripToLoadZone(rocket), 12);
  EXPECT_FALSE(rocket->isDragging()) << "the meeting ends the drag";
  // The grip's place is noted after the meeting. The finger then moves 200 points left and 150
  // down, and the grip must stay where it is.
  const Vec2 gripAtMeeting = rocket->getGrip()->getPosition();
  moveFinger(start + gripToLoadZone(rocket) + Vec2(-200, -150));
  EXPECT_EQ(rocket->getGrip()->getPosition(), gripAtMeeting) << "the rest of the drag moves nothing";
  lift(start + gripToLoadZone(rocket) + Vec2(-200, -150));
  EXPECT_NE(rocket->getRocket()->getPosition(), rocket->getRocketHome()) << "letting go does not send it home";

  run(kSlideSeconds / 2);
  EXPECT_FALSE(rocket->isLoaded());
  EXPECT_NE(rocket->getRocket()->getPosition(), launchPoint);
  EXPECT_TRUE(adPositions().empty());

  // The second half of the slide gets two spare frames, as its end is noticed only on a frame.
  // Position 6 belongs to this moment: it was not yet requested halfway.
  run(kSlideSeconds / 2 + 2 * kFrame);
  EXPECT_TRUE(rocket->isLoaded());
  EXPECT_FALSE(rocket->isFiring());
  EXPECT_EQ(rocket->getRocket()->getPosition(), launchPoint);
  EXPECT_TRUE(rocket->getRocket()->isVisible());
  EXPECT_EQ(adPositions(), Strings{"6"});
  EXPECT_TRUE(events().empty());
}

// --- firing -----------------------------------------------------------------------------

TEST_F(RocketTest, ALoadedLauncherFiresOnATouchAnywhereOnTheScreen) {
  // The points lie near two corners, near the top edge and on the floor, all away from the rocket,
  // since aiming at it is not needed once it is loaded.
  const Vec2 anywhere[] = {{20, 20}, {1260, 20}, {640, 700}, kEmptyFloor};
  for (const Vec2& at : anywhere) {
    SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
    GunRocket* rocket = openRocket();
    ASSERT_NE(rocket, nullptr);
    load(rocket);
    forgetOutput();
    tapAt(at);
    EXPECT_TRUE(rocket->isFiring());
    EXPECT_EQ(adPositions(), Strings{"5"});
    // Each pass leaves its launcher, so the next one opens a fresh one that has not been loaded or
    // fired.
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

TEST_F(RocketTest, FiringRunsTheTimelineBothFlashesAndAFlyingRocketThenAsksFor5AndCountsIt) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  load(rocket);
  forgetOutput();

  tapAt(kEmptyFloor);
  EXPECT_TRUE(rocket->isFiring());
  // The loaded rocket is hidden at the same moment as a separate bullet node appears at the launch
  // point, so the player sees one rocket leave.
  EXPECT_FALSE(rocket->getRocket()->isVisible());
  EXPECT_TRUE(flashOf(rocket->getFireHead())->isVisible());
  EXPECT_TRUE(flashOf(rocket->getFireTail())->isVisible());
  EXPECT_EQ(playedFiles(), Strings{"rocket_fire.ogg"}) << "the timeline's sound, and no sound of the screen's own";

  ge::Node* launcherNode = rocket->getBulletAnimNode()->getParent();
  ASSERT_EQ(flyingRockets(rocket), 1u);
  for (ge::Node* child : launcherNode->getChildren()) {
    if (dynamic_cast<GunBullet*>(child) == nullptr) continue;
    EXPECT_EQ(child->getPosition(), rocket->getBulletAnimNode()->getPosition());
    // A local order of -1 puts the flying rocket beneath siblings of order 0, so it comes out from
    // behind the launcher's parts.
    EXPECT_EQ(child->getLocalZOrder(), -1);
  }
  EXPECT_EQ(adPositions(), Strings{"5"});
  EXPECT_EQ(events(), Strings{"rocketFire"});

  // This is half of the one-second firing timeline, so the flashes are gone well before the
  // launcher resets.
  run(0.5);
  EXPECT_FALSE(flashOf(rocket->getFireHead())->isVisible()) << "each flash's own timeline hides it";
  EXPECT_FALSE(flashOf(rocket->getFireTail())->isVisible());
}

TEST_F(RocketTest, TouchesDuringTheFiringAnimationAreIgnored) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  load(rocket);
  tapAt(kEmptyFloor);
  forgetOutput();

  tapAt(kEmptyFloor);
  // The launcher still counts as loaded until the timeline ends.
  const Vec2 onHiddenRocket = centreOf(rocket->getRocket());
  dragBy(onHiddenRocket, Vec2(-300, -200), 8);
  EXPECT_FALSE(rocket->isDragging());
  lift(onHiddenRocket + Vec2(-300, -200));
  // All the time since the shot must stay under the one second of the firing timeline, or the
  // reset would end the state that this test is about.
  run(0.3);
  EXPECT_TRUE(rocket->isFiring());
  EXPECT_FALSE(rocket->getRocket()->isVisible());
  EXPECT_EQ(flyingRockets(rocket), 1u);
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(RocketTest, TheEndOfTheFiringTimelineLaysAFreshRocketAtRestThatMustBeDraggedAgain) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  load(rocket);
  tapAt(kEmptyFloor);

  const double took = runUntil([&] { return !rocket->isFiring(); }, 2 * kFiringSeconds);
  // The wait may last up to 2 seconds, but the reset has to come with the end of the timeline,
  // within two frames of 1 second.
  EXPECT_NEAR(took, kFiringSeconds, 2 * kFrame);
  EXPECT_FALSE(rocket->isLoaded());
  EXPECT_TRUE(rocket->getRocket()->isVisible());
  EXPECT_EQ(rocket->getRocket()->getPosition(), rocket->getRocketHome());
  EXPECT_EQ(rocket->getGrip()->getPosition(), rocket->getGripHome());
  EXPECT_EQ(flyingRockets(rocket), 0u) << "the flying rocket removed itself after its flight";

  forgetOutput();
  tapAt(kEmptyFloor);
  EXPECT_FALSE(rocket->isFiring()) << "an empty launcher does not fire";
  load(rocket);
  tapAt(kEmptyFloor);
  EXPECT_TRUE(rocket->isFiring());
  // The list holds just the 6 of the second load and the 5 of its shot, so the tap on the empty
  // launcher requested nothing.
  EXPECT_EQ(adPositions(), (Strings{"6", "5"}));
}

// --- leaving ------------------------------------------------------------------------------

TEST_F(RocketTest, TheBackKeyPopsAndAsksFor4WhateverTheLauncherIsDoing) {
  enum class State { Empty, Dragging, Loaded, Firing };
  for (State state : {State::Empty, State::Dragging, State::Loaded, State::Firing}) {
    SCOPED_TRACE(static_cast<int>(state));
    GunRocket* rocket = openRocket();
    ASSERT_NE(rocket, nullptr);
    if (state == State::Dragging) dragBy(centreOf(rocket->getRocket()), Vec2(0, 40), 2);
    // Firing is reached through a full load, so it shares this step with the loaded state and adds
    // only the tap.
    if (state == State::Loaded || state == State::Firing) load(rocket);
    if (state == State::Firing) tapAt(kEmptyFloor);
    const size_t depth = ge::Director::getInstance()->getSceneStackDepth();
    forgetOutput();

    driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACKSPACE);
    run(kFrame);
    EXPECT_EQ(runningRocket(), rocket) << "only the back key is heard";

    driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
    run(kFrame);
    EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth - 1);
    EXPECT_EQ(runningRocket(), nullptr);
    EXPECT_EQ(adPositions(), Strings{"4"});
    // The drag was left with the finger down when its scene was popped. Lifting it here keeps that
    // touch from reaching into the next pass.
    if (state == State::Dragging) lift(kEmptyFloor);
  }
}

TEST_F(RocketTest, TheControlPanelOffersOnlyItsSettingsMenuWhoseBackItemPopsAndAsksFor4) {
  GunRocket* rocket = openRocket();
  ASSERT_NE(rocket, nullptr);
  GunPlaySetting* panel = rocket->getPlaySetting();
  // One second is longer than the reload layer's half-second window, so buttons still disabled now
  // show that the window never started here.
  run(1.0);
  EXPECT_FALSE(panel->isReloadLayerVisible());
  for (ge::ControlButton* button : {panel->getReloadButton(), panel->getBackButton(), panel->getNextGunButton()}) {
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_TRUE(adPositions().empty()) << "hiding the reload layer asks for nothing";
  const size_t depth = ge::Director::getInstance()->getSceneStackDepth();

  tapAt(kSettingsItem);
  run(0.3);
  EXPECT_TRUE(panel->isSettingOpened());
  EXPECT_FALSE(rocket->isDragging());
  forgetOutput();
  // The back item is taken as the last child of the menu, and the size check guards that order:
  // another item added at the end would otherwise be tapped in its place.
  const std::vector<ge::Node*>& items = panel->getConfigsMenu()->getChildren();
  ASSERT_EQ(items.size(), 3u);  // sound, vibration, back
  tapNode(items.back());
  run(kFrame);
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth - 1);
  EXPECT_EQ(runningRocket(), nullptr);
  EXPECT_EQ(adPositions(), Strings{"4"});
  EXPECT_TRUE(events().empty());
}

}  // namespace
