// The bomb's screen built from its generated layout and driven by scripted
// touches through the headless engine: pulling the ring, the bomb going off,
// the ring coming back, and what goes out to the Java side on the way.

#include "GunBomb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GunPlaySetting.h"
#include "Gun_07_02.h"
#include "RangeTestSupport.h"
#include "widgets/ControlButton.h"
#include "widgets/Menu.h"
#include "widgets/Sprite.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

// The length of one driver frame in seconds, used both to advance time and as the unit of the
// timing tolerances.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// The "delay" timeline of the generated layout: the fuse, then the blast.
constexpr double kDelaySeconds = 2.4;
// The blast sound is due halfway through the timeline, at 1.2 of its 2.4 seconds.
constexpr double kFuseSeconds = 1.2;
// In design points, with y growing upwards: (1216, 656), 64 points in from the top right corner.
const Vec2 kSettingsItem{1280 - 64, 720 - 64};
const Vec2 kEmptyFloor{140, 60};

class BombTest : public rangetest::GunScreenTest {
 protected:
  Gun_07_02* openBomb(DataGunInfo* gun) {
    ge::Director* director = ge::Director::getInstance();
    // A plain scene must lie under the bomb, so that popping the bomb has something to go back to.
    // It has no children, which is why runningBomb() gives null after a pop. Later calls in the
    // same test find it running and skip this.
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(ge::Scene::create());
      driver->step(1, 0);
    }
    director->pushScene(GunBomb::createScene(gun));
    // The director changes scenes on a frame, so the pushed scene becomes the running one only
    // after this step.
    driver->step(1, 0);
    return runningBomb();
  }
  Gun_07_02* openBomb() { return openBomb(catalogueGun("08", "02")); }

  // Looks only at the first child of the running scene. With no scene, an empty one or a child of
  // another type the result is null, so tests use it both to find the bomb and to see that it has
  // gone.
  static Gun_07_02* runningBomb() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Gun_07_02*>(scene->getChildren().front());
  }

  // Takes design points, while the driver wants window pixels. The frame afterwards lets the
  // screen handle the move before the caller checks anything.
  void moveFinger(Vec2 design) {
    driver->touchMove(windowPixels(design));
    run(kFrame);
  }
  // Presses on `from`, then moves the finger through the offsets from there; the finger stays down.
  Vec2 pull(Vec2 from, const std::vector<Vec2>& offsets) {
    press(from);
    run(kFrame);
    Vec2 at = from;
    // Each offset counts from the starting point and not from the previous one: {50, 0} followed
    // by {20, 0} is a move of 50 to the right and then 30 back. The last point is returned so that
    // the caller can lift the finger there.
    for (const Vec2& offset : offsets) moveFinger(at = from + offset);
    return at;
  }
  // How far right the ring must go before its box stops touching the start zone.
  static float clearance(Gun_07_02* bomb) {
    // The right edge of the zone minus the left edge of the ring, for where the ring is now. With
    // edges at 500 and 380 it would be 120. It shrinks as the ring is pulled, so it has to be
    // measured before the pull it is meant for.
    return bomb->getStartZone()->getBoundingBox().getMaxX() - bomb->getRing()->getBoundingBox().getMinX();
  }
  static bool ringInZone(Gun_07_02* bomb) {
    return bomb->getRing()->getBoundingBox().intersectsRect(bomb->getStartZone()->getBoundingBox());
  }
  // Pulls the ring right in 10-point moves until the bomb goes off.
  void setOff(Gun_07_02* bomb) {
    const Vec2 start = centreOf(bomb->getRing());
    press(start);
    run(kFrame);
    // Ends the loop if the bomb never goes off. Twice the distance plus two moves is well past the
    // point where it should.
    const float limit = 2 * clearance(bomb) + 20;
    for (float dx = 10; !bomb->isExploding() && dx < limit; dx += 10) moveFinger(start + Vec2(dx, 0));
    lift(start);
    // An ASSERT in a helper leaves only the helper, so after a failure here the calling test
    // carries on.
    ASSERT_TRUE(bomb->isExploding());
  }
};

// --- the screen and its gun ---------------------------------------------------------

TEST_F(BombTest, TheSceneHoldsTheBombOnlyForGun02OfCategory08) {
  DataGunType* explosives = makeFullCategory("08", {{"01"}, {"02"}, {"03"}});
  struct Case {
    DataGunInfo* gun;
    bool bomb;
  };
  // Pairs a gun with whether its scene should hold a bomb. The gun built in memory with codes 08
  // and 02 counts as much as the one from the catalogue, so the choice rests on the codes. Sharing
  // only the category or only the index is not enough.
  const Case cases[] = {{catalogueGun("08", "02"), true},
                        {explosives->getGuns()[1], true},
                        {explosives->getGuns()[0], false},
                        {explosives->getGuns()[2], false},
                        {catalogueGun("01", "02"), false},
                        {catalogueGun("02", "01"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gun->getGunType()->getType() + ":" + c.gun->getIndex());
    ge::Scene* scene = GunBomb::createScene(c.gun);
    ASSERT_NE(scene, nullptr);
    // A gun that does not fit still gives a scene, but one without children.
    if (!c.bomb) {
      EXPECT_TRUE(scene->getChildren().empty());
      continue;
    }
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* bomb = dynamic_cast<Gun_07_02*>(scene->getChildren().front());
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->getGunInfo(), c.gun);
  }
  // Building scenes without running them must not send anything to the Java side.
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

// --- pulling the ring -----------------------------------------------------------------

TEST_F(BombTest, ATouchThatDoesNotBeginOnTheRingDoesNothing) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  forgetOutput();
  // Twice the distance needed, so the bomb would go off if the touch had hold of the ring.
  const Vec2 far(2 * clearance(bomb), 0);
  const Vec2 ring = centreOf(bomb->getRing());
  // The floor, a point 120 to the left of the ring and one 150 below it.
  for (const Vec2& from : {kEmptyFloor, ring + Vec2(-120, 0), ring + Vec2(0, -150)}) {
    SCOPED_TRACE(::testing::Message() << from.x << "," << from.y);
    lift(pull(from, {far * 0.5f, far}));
    run(0.2);
    EXPECT_FALSE(bomb->isPulling());
    EXPECT_FALSE(bomb->isExploding());
    EXPECT_EQ(bomb->getRing()->getPosition(), bomb->getRingHome());
  }
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(BombTest, TheRingFollowsOnlyRightwardMovesAndNeverGoesLeftOfHome) {
  struct Case {
    const char* what;
    std::vector<Vec2> moves;  // finger offsets from where it went down
    float x;                  // the ring's x offset from home afterwards
  };
  // The ring takes the change in x from each move and stops at home. Moving 50 right and then to
  // -70 is a step of -120, which ends at 0 and not at -70. In the last case the move to -50 leaves
  // the ring at home, and the step from there to -20 carries it 30 to the right, although the
  // finger is still left of where it went down.
  const Case cases[] = {
      {"left", {{-40, 0}, {-80, 0}}, 0},
      {"up", {{0, 60}, {0, 120}}, 0},
      {"down", {{0, -60}, {0, -120}}, 0},
      {"right and down", {{30, -45}, {60, -90}}, 60},
      {"right, then back past home", {{50, 0}, {-70, 0}}, 0},
      {"right, then back a little", {{50, 0}, {20, 0}}, 20},
      {"left first, then right", {{-50, 0}, {-20, 0}}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gun_07_02* bomb = openBomb();
    ASSERT_NE(bomb, nullptr);
    ASSERT_GT(clearance(bomb), 60) << "every case stays inside the start zone";
    const Vec2 home = bomb->getRingHome();
    const Vec2 at = pull(centreOf(bomb->getRing()), c.moves);
    EXPECT_TRUE(bomb->isPulling());
    // Sums of float moves may be off by a little, hence the tolerance. The y value is not changed
    // by a pull and is compared exactly.
    EXPECT_NEAR(bomb->getRing()->getPositionX(), home.x + c.x, 1e-3);
    EXPECT_EQ(bomb->getRing()->getPositionY(), home.y);
    lift(at);
    run(0.2);
    EXPECT_NEAR(bomb->getRing()->getPositionX(), home.x + c.x, 1e-3) << "let go inside the zone, it stays";
    EXPECT_FALSE(bomb->isExploding());
    EXPECT_TRUE(bomb->getRing()->isVisible());
    // Each case gets a new bomb. The frame after the pop lets the scene below become the running
    // one before the next bomb is pushed.
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
  EXPECT_TRUE(events().empty());
}

TEST_F(BombTest, TheBombGoesOffDuringThePullTheMomentTheRingClearsTheStartZone) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  forgetOutput();
  const Vec2 start = centreOf(bomb->getRing());
  // Measured while the ring is at home, so it can be compared with the whole distance pulled.
  const float needed = clearance(bomb);
  press(start);
  run(kFrame);
  float dx = 0;
  while (!bomb->isExploding() && dx < 1000) {
    // Holds before each move: as long as the bomb has not gone off, the ring still touches the
    // zone and no ad position has been sent.
    EXPECT_TRUE(ringInZone(bomb));
    EXPECT_TRUE(adPositions().empty());
    // dx grows inside the call, so after the loop it holds the distance of the last move made.
    moveFinger(start + Vec2(dx += 10, 0));
  }
  ASSERT_TRUE(bomb->isExploding());
  EXPECT_FALSE(ringInZone(bomb));
  // With a needed distance of 125, the ring would still touch at 120 and be clear at 130, which is
  // more than 125 and no more than 135.
  EXPECT_GT(dx, needed) << "not before the ring has left";
  EXPECT_LE(dx, needed + 10) << "but on the first move that takes it out";
  EXPECT_FALSE(bomb->getRing()->isVisible()) << "the ring disappears at once";
  EXPECT_EQ(adPositions(), Strings{"5"});
  EXPECT_EQ(events(), Strings{"bomb"});
  EXPECT_EQ(playedFiles(), Strings{"pin_pull.ogg"}) << "the timeline's sound, and no sound of the screen's own";

  // The ring is hidden but keeps its place during the blast, so a move that still reached it would
  // show here.
  const Vec2 ringAtBlast = bomb->getRing()->getPosition();
  moveFinger(start + Vec2(dx + 100, 0));
  lift(start + Vec2(dx + 100, 0));
  EXPECT_EQ(bomb->getRing()->getPosition(), ringAtBlast) << "moves during the blast change nothing";
  EXPECT_EQ(adPositions(), Strings{"5"}) << "and the release does not set it off twice";
  EXPECT_EQ(events(), Strings{"bomb"});
}

TEST_F(BombTest, ARingLetGoInsideTheZoneStaysThereAndTheNextPullGoesOnFromThere) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  // Stops 20 points short of leaving the zone.
  const float shortOf = clearance(bomb) - 20;
  lift(pull(centreOf(bomb->getRing()), {{shortOf / 2, 0}, {shortOf, 0}}));
  run(0.5);
  EXPECT_FALSE(bomb->isExploding());
  EXPECT_NEAR(bomb->getRing()->getPositionX(), bomb->getRingHome().x + shortOf, 1e-3);
  forgetOutput();

  // The press is on the ring where it now rests. Only 20 points are left, so a move of 30 takes it
  // 10 points clear; had the ring gone home, 30 would not be enough.
  pull(centreOf(bomb->getRing()), {{30, 0}});
  EXPECT_TRUE(bomb->isExploding()) << "30 more points are enough";
  EXPECT_EQ(adPositions(), Strings{"5"});
}

// A pull is normally set off by its moves; the release checks again for a
// ring that lies outside the zone without a move having taken it there.
TEST_F(BombTest, AReleaseWithTheRingOutsideTheStartZoneSetsTheBombOff) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  // Sets the position directly, 5 points clear of the zone, so no touch move gets the chance to
  // set the bomb off.
  bomb->getRing()->setPositionX(bomb->getRingHome().x + clearance(bomb) + 5);
  ASSERT_FALSE(ringInZone(bomb));
  forgetOutput();
  press(centreOf(bomb->getRing()));
  run(kFrame);
  // The press alone only takes hold of the ring; the check belongs to the release.
  EXPECT_FALSE(bomb->isExploding());
  lift(centreOf(bomb->getRing()));
  EXPECT_TRUE(bomb->isExploding());
  EXPECT_FALSE(bomb->getRing()->isVisible());
  EXPECT_EQ(adPositions(), Strings{"5"});
  EXPECT_EQ(events(), Strings{"bomb"});
}

TEST_F(BombTest, TouchesDuringTheExplosionAreIgnored) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  setOff(bomb);
  forgetOutput();
  // The hidden ring still has a position, so this touch begins exactly where a pull would start if
  // the bomb were not exploding.
  const Vec2 hiddenRing = centreOf(bomb->getRing());
  const float x = bomb->getRing()->getPositionX();
  lift(pull(hiddenRing, {{-40, 0}, {200, 0}}));
  EXPECT_FALSE(bomb->isPulling());
  EXPECT_EQ(bomb->getRing()->getPositionX(), x);
  EXPECT_TRUE(bomb->isExploding());
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(BombTest, WhenTheDelayTimelineEndsTheRingIsBackAtRestAndTheBombCanGoOffAgain) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  forgetOutput();
  setOff(bomb);
  // Taken right after the bomb was set off. The move that did it and the release lie just before
  // this moment, which the tolerance of two frames below allows for.
  const double start = elapsed;

  // Gives the seconds that passed until the bomb was at rest, and gives up after 4.8.
  const double took = runUntil([&] { return !bomb->isExploding(); }, 2 * kDelaySeconds);
  EXPECT_NEAR(took, kDelaySeconds, 2 * kFrame);
  EXPECT_TRUE(bomb->getRing()->isVisible());
  EXPECT_EQ(bomb->getRing()->getPosition(), bomb->getRingHome());
  const std::vector<double> blasts = playTimes("explosion_big.ogg");
  ASSERT_EQ(blasts.size(), 1u);
  // Play times are on the same clock as start, so the difference is the length of the fuse.
  EXPECT_NEAR(blasts[0] - start, kFuseSeconds, 2 * kFrame);

  setOff(bomb);
  // The output was last forgotten before the first blast, so both blasts are in these lists.
  EXPECT_EQ(adPositions(), (Strings{"5", "5"}));
  EXPECT_EQ(events(), (Strings{"bomb", "bomb"}));
}

// --- leaving ------------------------------------------------------------------------------

TEST_F(BombTest, TheBackKeyPopsAndAsksFor4WhateverTheBombIsDoing) {
  enum class State { Armed, Pulling, Exploding };
  for (State state : {State::Armed, State::Pulling, State::Exploding}) {
    SCOPED_TRACE(static_cast<int>(state));
    Gun_07_02* bomb = openBomb();
    ASSERT_NE(bomb, nullptr);
    // A pull of 10 points leaves the finger down and the bomb not yet set off.
    if (state == State::Pulling) pull(centreOf(bomb->getRing()), {{10, 0}});
    if (state == State::Exploding) setOff(bomb);
    // Counted with the bomb on top, so one pop makes it depth - 1.
    const size_t depth = ge::Director::getInstance()->getSceneStackDepth();
    forgetOutput();

    driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACKSPACE);
    run(kFrame);
    EXPECT_EQ(runningBomb(), bomb) << "only the back key is heard";

    driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
    run(kFrame);
    EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth - 1);
    EXPECT_EQ(runningBomb(), nullptr);
    EXPECT_EQ(adPositions(), Strings{"4"});
    // The finger is still down from the pull although its scene has gone. Lifting it keeps the
    // touch from running on into the next round.
    if (state == State::Pulling) lift(kEmptyFloor);
  }
}

TEST_F(BombTest, TheControlPanelOffersOnlyItsSettingsMenuWhoseBackItemPopsAndAsksFor4) {
  Gun_07_02* bomb = openBomb();
  ASSERT_NE(bomb, nullptr);
  GunPlaySetting* panel = bomb->getPlaySetting();
  // Lets a second pass, so that the checks apply to the settled screen and not just to its first
  // frame.
  run(1.0);
  EXPECT_FALSE(panel->isReloadLayerVisible());
  // The bomb has no use for reloading, the panel's own back button or a next gun, so these must
  // not take touches.
  for (ge::ControlButton* button : {panel->getReloadButton(), panel->getBackButton(), panel->getNextGunButton()}) {
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_TRUE(adPositions().empty()) << "hiding the reload layer asks for nothing";
  const size_t depth = ge::Director::getInstance()->getSceneStackDepth();

  tapAt(kSettingsItem);
  // Gives the settings menu time to open before its items are tapped.
  run(0.3);
  EXPECT_TRUE(panel->isSettingOpened());
  forgetOutput();
  const std::vector<ge::Node*>& items = panel->getConfigsMenu()->getChildren();
  // Has to hold before back() is used: the last of the three items is the one that leaves the
  // screen.
  ASSERT_EQ(items.size(), 3u);  // sound, vibration, back
  tapNode(items.back());
  run(kFrame);
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth - 1);
  EXPECT_EQ(runningBomb(), nullptr);
  // Leaving through the menu asks for the same ad position as the back key does.
  EXPECT_EQ(adPositions(), Strings{"4"});
  EXPECT_TRUE(events().empty());
}

}  // namespace
