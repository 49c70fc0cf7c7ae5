// The gun screen built from the generated gun layouts and driven through the
// headless engine: touches in, and out what the player and the Java side
// would see — shot sounds, the magazine, shells, vibrations, requests,
// events and settings writes — on the processor clock the shot gate reads.

#include "Gun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "DataManager.h"
#include "GunBullet.h"
#include "Loading.h"
#include "RangeTestSupport.h"
#include "widgets/ControlButton.h"
#include "widgets/LayerColor.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

// One step of the headless driver: the shortest run that lets a scene change take effect, and the
// unit of the timing tolerances below.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
const Vec2 kBarHome{16, 464};    // where the gun layouts put the unlock display
const ge::Size kBarSize{300, 240};  // its content size

std::string shotSound(const std::string& type) { return "shot_" + type + ".ogg"; }

class GunTest : public rangetest::GunScreenTest {
 protected:
  // A two-round gun of its own category "01" (the demo layouts of that
  // category fit it): quick to empty.
  DataGunInfo* twoRoundGun(int shootMode = 0) {
    // Makes a category of two guns and returns the first, whose magazine holds 2 rounds.
    return makeFullCategory("01", {{"01", shootMode, 300, 2}, {"02", 0, 300, 8, 30}})->getGuns()[0];
  }
  // Taps until no round is left. The 0.3 s between taps outlasts both the gate and the 0.2 s shot
  // timeline, so no tap is lost. Call it with auto-reload off: otherwise the magazine is refilled
  // as it empties and the loop may not end.
  void emptyMagazine(Gun* gun) {
    while (!gun->getLoadBullet()->isBulletEmpty()) {
      tapAt(kOnGun);
      run(0.3);
    }
  }
  // Shells are siblings of the bullet node, not its children, so the node's parent is searched.
  // Each comparison adds 0 or 1.
  size_t shells(Gun* gun) {
    size_t n = 0;
    for (ge::Node* child : gun->getBulletAnimNode()->getParent()->getChildren()) n += dynamic_cast<GunBullet*>(child) != nullptr;
    return n;
  }
  size_t shots(const std::string& type) const { return playTimes(shotSound(type)).size(); }
};

// --- building ---------------------------------------------------------------------

TEST_F(GunTest, EveryOrdinaryGunOfTheCatalogueOpensWiredAndFiresItsShotSound) {
  for (DataGunType* category : ConfigData::getInstance()->getAllTypes()) {
    const std::string type = category->getType();
    // These two are not ordinary categories: the shell layout test leaves them out as well, and
    // the back key test below uses 08 as a special weapon.
    if (type == "02" || type == "08") continue;
    for (DataGunInfo* info : category->getGuns()) {
      SCOPED_TRACE(type + ":" + info->getIndex());
      // Cleared before opening, because the selection event checked below is sent while the range
      // is being opened.
      forgetOutput();
      Gun* gun = openGun(info);
      ASSERT_NE(gun, nullptr);
      EXPECT_NE(gun->getGunLayer(), nullptr);
      EXPECT_NE(gun->getGunFire(), nullptr);
      EXPECT_NE(gun->getBulletAnimNode(), nullptr);
      EXPECT_NE(gun->getPlaySetting(), nullptr);
      EXPECT_NE(gun->getLoadingBarNode(), nullptr);
      // The type appears twice: gun 02 of category 01 gives "01@@@@@@01_02".
      const std::string tag = type + "@@@@@@" + type + "_" + info->getIndex();
      EXPECT_EQ(events(), Strings{"gunSelected GunType@@@@@@GunIndex " + tag});

      tapAt(kOnGun);
      run(0.05);
      EXPECT_EQ(shots(type), 1u);
      EXPECT_EQ(roundsFired(gun), 1);
      // Popped so that the ranges do not pile up on the scene stack; the frame lets the pop take
      // effect before the next gun opens.
      ge::Director::getInstance()->popScene();
      run(kFrame);
    }
  }
}

TEST_F(GunTest, ABuiltRangeIsReadyToShootInNormalMode) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  const Strings lines = log.take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "gun on enter"), lines.end());

  EXPECT_FALSE(gun->getPlaySetting()->isReloadLayerVisible());
  EXPECT_EQ(member<ge::LayerColor>(gun, "lc_fire_touch")->getOpacity(), 0);
  EXPECT_FALSE(member<ge::ControlButton>(gun, "btn_mode_nomal")->getZoomOnTouchDown());
  // Just the button that leads to the other mode is shown, so normal mode offers the bottle
  // button.
  EXPECT_TRUE(member<ge::ControlButton>(gun, "btn_mode_bottle")->isVisible());
  EXPECT_FALSE(member<ge::ControlButton>(gun, "btn_mode_nomal")->isVisible());

  LoadBullet* magazine = gun->getLoadBullet();
  EXPECT_EQ(magazine->getParent(), gun);
  EXPECT_EQ(magazine->getOrderOfArrival(), 1u);
  // The magazine and the display in the settings panel have to agree on the count from the start.
  EXPECT_EQ(magazine->getIRemineBullets(), 8);
  EXPECT_EQ(gun->getPlaySetting()->getBulletUI()->getBulletsNum(), 8);
  EXPECT_TRUE(gun->getLoadingBarNode()->isVisible());  // gun 02 of the category is still locked
  EXPECT_EQ(gun->getLoadingBarNode()->getPosition(), kBarHome);
  EXPECT_FALSE(gun->isFiringNow());
}

TEST_F(GunTest, ACategoryWithoutALockedGunHidesTheBarAndEarnsNothing) {
  // With these two unlocked the category has no gun left to earn, which is what hides the bar.
  for (const char* index : {"02", "03"}) DataManager::unlockGun("05", index);
  Gun* gun = openGun("05", "01");
  ASSERT_NE(gun, nullptr);
  EXPECT_FALSE(gun->getLoadingBarNode()->isVisible());
  // Drops whatever unlocking and opening wrote, so that the check below sees the shot's writes
  // alone.
  writes.clear();

  tapAt(kOnGun);
  run(0.1);
  EXPECT_EQ(roundsFired(gun), 1);
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("05"), 0);
  // The score alone would not tell: writing 0 again would leave it at 0, but would still show up
  // here.
  EXPECT_TRUE(std::none_of(writes.begin(), writes.end(), [](const auto& w) { return w.first == "unlockScore_05"; }));
}

TEST_F(GunTest, AMissingGunLayoutGivesNoScreen) {
  // No layout is written for category 09, so building the screen has to fail, and it must do so
  // before a selection event is sent.
  DataGunInfo* gun = makeFullCategory("09", {{"01"}})->getGuns()[0];
  EXPECT_EQ(Gun::createScene(gun), nullptr);
  EXPECT_TRUE(events().empty());
}

// --- one shot ---------------------------------------------------------------------

TEST_F(GunTest, AShotKicksTheGunEjectsAShellTakesARoundEarnsAPointAndVibrates) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  forgetOutput();

  // The test lets no further time pass before the checks down to the shell's scale, so sound,
  // round, vibration and shell must all come with the touch itself.
  tapAt(kOnGun);
  EXPECT_EQ(playTimes(shotSound("01")).size(), 1u) << "the shot timeline's sound starts with the touch";
  EXPECT_TRUE(gun->isFiringNow());
  EXPECT_EQ(gun->getLoadBullet()->getIRemineBullets(), 7);
  EXPECT_EQ(helperCalls("vibrate"), Strings{"100"});

  ASSERT_EQ(shells(gun), 1u);
  GunBullet* shell = nullptr;
  for (ge::Node* child : gun->getBulletAnimNode()->getParent()->getChildren()) {
    if (auto* b = dynamic_cast<GunBullet*>(child)) shell = b;
  }
  // A negative order draws the shell behind siblings that have the default order 0.
  EXPECT_EQ(shell->getLocalZOrder(), -1);
  EXPECT_EQ(shell->getPosition(), gun->getBulletAnimNode()->getPosition());
  EXPECT_FLOAT_EQ(shell->getScale(), gun->getGunLayer()->getScale());

  run(0.05);  // the bar's animation
  // The point is added by way of the bar, so it is read after the bar has had its 0.05 s, not
  // right after the touch.
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("01"), 1);
  // Together with the 0.05 s above this makes 0.25 s, just past the end of the 0.2 s timeline.
  run(0.2);
  EXPECT_FALSE(gun->isFiringNow()) << "the 0.2 s shot timeline is over";
  run(1.0);
  EXPECT_EQ(shells(gun), 0u) << "each shell leaves when its flight ends";
}

struct VibrationCase {
  bool on;
  Strings calls;
};

TEST_F(GunTest, EachShotVibratesOnceWithALengthOf100OnlyWhileVibrationIsOn) {
  const VibrationCase cases[] = {{false, {}}, {true, {"100", "100", "100"}}};
  for (const VibrationCase& c : cases) {
    SCOPED_TRACE(c.on ? "on" : "off");
    setSetting("isVibrationOn", c.on);
    Gun* gun = openGun("01", "01");
    ASSERT_NE(gun, nullptr);
    forgetOutput();
    for (int i = 0; i < 3; ++i) {
      tapAt(kOnGun);
      run(0.3);
    }
    // Shows that the shots were really fired; without it the empty list of the "off" case would
    // also match a gun that never shot.
    EXPECT_EQ(roundsFired(gun), 3);
    EXPECT_EQ(helperCalls("vibrate"), c.calls);
  }
}

// --- the gate and the shoot modes -------------------------------------------------------

struct GapCase {
  const char* type;
  const char* index;
  double gap;  // seconds between the two touches
  int rounds;
};

TEST_F(GunTest, ASecondTouchFiresOnlyWhenTheGunsShootModeAndTheGateAllow) {
  // 01:01 is a plain single shot (0.2 s timeline, then the 1/15 s gate while it
  // runs); 03:01 must finish its 0.857 s timeline before it takes a touch.
  const GapCase cases[] = {
      {"01", "01", 0.03, 1}, {"01", "01", 0.1, 2}, {"01", "01", 0.3, 2},
      {"03", "01", 0.1, 1},  {"03", "01", 0.6, 1}, {"03", "01", 0.9, 2},
  };
  // For 01:01 the gate of 1/15 s, about 0.067 s, refuses a gap of 0.03 s and lets 0.1 s through
  // although the timeline is still running. For 03:01 the gaps of 0.1 s and 0.6 s both fall within
  // the 0.857 s timeline, and 0.9 s is the first to come after it.
  for (const GapCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ":" + c.index + " gap " + std::to_string(c.gap));
    Gun* gun = openGun(c.type, c.index);
    ASSERT_NE(gun, nullptr);
    tapAt(kOnGun);
    run(c.gap);
    tapAt(kOnGun);
    run(0.05);
    EXPECT_EQ(roundsFired(gun), c.rounds);
  }
}

TEST_F(GunTest, TheGateReadsProcessorTimeNotFrameTime) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  tapAt(kOnGun);
  // A slow frame of 0.1 s during which the processor ran only 0.03 s.
  clockSeconds += 0.03;
  // The frame's 0.1 s would be enough to pass the 0.067 s gate, so a gate that counted frame time
  // would fire a second round here.
  driver->step(1, 0.1f);
  tapAt(kOnGun);
  EXPECT_EQ(roundsFired(gun), 1);
  // Now 0.03 + 0.05 = 0.08 s of processor time have passed, which is more than 0.067 s. No frame
  // is stepped in between, so the clock alone opens the gate.
  clockSeconds += 0.05;
  tapAt(kOnGun);
  EXPECT_EQ(roundsFired(gun), 2);
}

// A long-sized clock() wraps (after 36 minutes of processor time where a long
// has 32 bits); a shot just before the wrap must not stall the gate after it.
TEST_F(GunTest, TheGateMeasuresAcrossTheProcessorClocksWrap) {
  const struct {
    long gap;  // ticks between the two touches
    // At a million ticks a second the gaps are 0.03 s and 0.1 s, one on each side of the gate's
    // 1/15 s, or about 66,667 ticks.
    int rounds;
  } cases[] = {{30'000, 1}, {100'000, 2}};
  long ticks = 0;
  // Installing a clock returns the one it replaces, which is kept here so that it can be put back.
  auto fixtureClock = ge::setProcessorClock([&ticks] { return ticks; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    // Only 20,000 ticks are left before the wrap, so both gaps cross it: adding 30,000 ends 10,000
    // past the largest long, at a negative value.
    ticks = LONG_MAX - 20'000;
    Gun* gun = openGun("01", "01");
    ASSERT_NE(gun, nullptr);
    tapAt(kOnGun);
    // Added as unsigned, where wrapping is defined; overflow of a signed long is undefined
    // behaviour.
    ticks = static_cast<long>(static_cast<unsigned long>(ticks) + static_cast<unsigned long>(c.gap));
    driver->step(1, 0.02f);
    tapAt(kOnGun);
    EXPECT_EQ(roundsFired(gun), c.rounds);
  }
  // The lambda refers to the local tick counter, so it must not outlive this test.
  ge::setProcessorClock(std::move(fixtureClock));
}

// --- automatic fire ---------------------------------------------------------------------

TEST_F(GunTest, HoldingAnAutomaticGunFiresTheMagazineAtItsRateThenOffersTheReloadLayer) {
  Gun* gun = openGun("04", "01");  // shootSpeed 600, 30 listed, 15 in the magazine
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->getLoadBullet()->getBulletsNum(), 15);
  forgetOutput();

  press(kOnGun);
  // runUntil gives the seconds that passed, or a negative number when the limit came first.
  // Fifteen rounds at 0.1 s need about 1.4 s, well within the 3 s.
  ASSERT_GE(runUntil([&] { return gun->getLoadBullet()->isBulletEmpty(); }, 3.0), 0);
  // Measured from the moment the magazine is empty, not from the last touch; the layer is expected
  // 1.5 s later.
  const double untilShown = runUntil([&] { return gun->getPlaySetting()->isReloadLayerVisible(); }, 3.0);
  run(1.0);  // still holding

  const std::vector<double> times = playTimes(shotSound("04"));
  ASSERT_EQ(times.size(), 15u);
  // The expected gap is 60 / 600 = 0.1 s. Half a frame of tolerance means that a shot coming one
  // frame early or late fails.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.1, kFrame / 2) << "shot " << i;
  EXPECT_NEAR(untilShown, 1.5, kFrame + 1e-6);
  const Strings ads = adPositions();
  // Counted after another second of holding, so a request repeated while the layer is up would be
  // noticed.
  EXPECT_EQ(std::count(ads.begin(), ads.end(), "12"), 1);
  EXPECT_EQ(helperCalls("vibrate").size(), 15u);
  lift(kOnGun);
}

TEST_F(GunTest, WithAutoReloadTheMagazineNeverStaysEmptyAndTheReloadLayerNeverShows) {
  setSetting("isAutoReload", true);
  Gun* gun = openGun("04", "01");
  ASSERT_NE(gun, nullptr);
  forgetOutput();

  press(kOnGun);
  // Neither condition should ever come true, so the wait is meant to run out after 3.5 s and
  // return a negative number.
  const double emptied = runUntil(
      [&] { return gun->getLoadBullet()->isBulletEmpty() || gun->getPlaySetting()->isReloadLayerVisible(); }, 3.5);
  lift(kOnGun);

  EXPECT_LT(emptied, 0);
  // At 0.1 s a shot, 3.5 s hold about 35 rounds; the bound leaves room for one fewer.
  EXPECT_GE(shots("04"), 34u);
  const Strings ads = adPositions();
  // A third refill would need round 45, which is not due before about 4.4 s.
  EXPECT_EQ(std::count(ads.begin(), ads.end(), "6"), 2) << "a refill after rounds 15 and 30";
  // Position 12 is the request that comes with the reload layer in the test above.
  EXPECT_EQ(std::count(ads.begin(), ads.end(), "12"), 0);
}

TEST_F(GunTest, LiftingAnyFingerStopsAutomaticFire) {
  for (int lifted : {0, 1}) {
    SCOPED_TRACE("lifted finger " + std::to_string(lifted));
    Gun* gun = openGun("04", "01");
    ASSERT_NE(gun, nullptr);
    const Vec2 fingers[] = {kOnGun, kOnGun + Vec2(120, 0)};
    // Both fingers go down in one event. Shots fall at about 0, 0.1 and 0.2 s, so 0.25 s gives
    // three; a second finger firing by itself would give more.
    driver->touchesDown({0, 1}, {windowPixels(fingers[0]), windowPixels(fingers[1])});
    run(0.25);
    EXPECT_EQ(roundsFired(gun), 3) << "only the first touch of the set is looked at";
    lift(fingers[lifted], lifted);
    run(0.5);
    EXPECT_EQ(roundsFired(gun), 3);
    // Takes the other finger off too, so that no touch is still down when the next case opens its
    // range.
    lift(fingers[1 - lifted], 1 - lifted);
  }
}

TEST_F(GunTest, ACancelledTouchLeavesAutomaticFireGoingUntilTheMagazineIsEmpty) {
  Gun* gun = openGun("04", "01");
  ASSERT_NE(gun, nullptr);
  press(kOnGun);
  run(0.25);
  driver->touchCancel(windowPixels(kOnGun));
  // With the 0.25 s before the cancel this is far more than the 1.4 s or so that fifteen rounds
  // take, so the count shows that firing went on to the end.
  run(2.0);
  EXPECT_EQ(roundsFired(gun), 15);
  EXPECT_TRUE(gun->getLoadBullet()->isBulletEmpty());
}

// --- the magazine and the empty gun -------------------------------------------------------

struct MagazineTouchCase {
  bool emptyFirst;
  bool autoReload;
  int remainingAfter;
  Strings ads;
};

TEST_F(GunTest, ATouchOnTheMagazineNeverFiresAndRefillsAnEmptyOneOnlyWithAutoReload) {
  // Of the four combinations just the empty magazine with auto-reload on changes: it goes from 0
  // back to 2 rounds and asks for position 6.
  const MagazineTouchCase cases[] = {
      {false, false, 2, {}}, {false, true, 2, {}}, {true, false, 0, {}}, {true, true, 2, {"6"}}};
  for (const MagazineTouchCase& c : cases) {
    SCOPED_TRACE(std::string(c.emptyFirst ? "empty" : "full") + (c.autoReload ? ", auto-reload" : ""));
    // Off while the magazine is emptied, whatever the case or the one before it says, or it would
    // be refilled at once. The case's own value is set afterwards, before the touch under test.
    setSetting("isAutoReload", false);
    Gun* gun = openGun(twoRoundGun());
    ASSERT_NE(gun, nullptr);
    if (c.emptyFirst) emptyMagazine(gun);
    setSetting("isAutoReload", c.autoReload);
    forgetOutput();

    tapAt(kOnMagazine);
    run(0.3);
    EXPECT_EQ(gun->getLoadBullet()->getIRemineBullets(), c.remainingAfter);
    EXPECT_EQ(adPositions(), c.ads);
    EXPECT_TRUE(played.empty()) << "neither a shot nor a click";
    EXPECT_TRUE(helperCalls("vibrate").empty());
  }
}

TEST_F(GunTest, AnEmptyGunOnlyClicksAndChangesNoCounter) {
  for (bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    setSetting("isSoundOn", true);
    Gun* gun = openGun(twoRoundGun());
    ASSERT_NE(gun, nullptr);
    emptyMagazine(gun);
    // Outlasts the 1.5 s after which the reload layer appears, so the layer can be hidden below
    // and does not come up later. It also lets the ejected shells finish their flight, which would
    // otherwise change the shell count during the test.
    run(2.0);
    // Changed while the range is already open, so the click has to follow the setting as it is at
    // the touch.
    setSetting("isSoundOn", soundOn);
    const int score = DataManager::getUnlockScoreForGunType("01");
    const size_t shellsBefore = shells(gun);
    gun->getPlaySetting()->setReloadLayerVisible(false);  // the layer would shield the gun
    forgetOutput();

    tapAt(kOnGun);
    run(0.3);
    EXPECT_EQ(playedFiles(), soundOn ? Strings{"bullet_empty.mp3"} : Strings{});
    EXPECT_EQ(gun->getLoadBullet()->getIRemineBullets(), 0);
    EXPECT_EQ(DataManager::getUnlockScoreForGunType("01"), score);
    EXPECT_EQ(shells(gun), shellsBefore);
    EXPECT_TRUE(helperCalls("vibrate").empty());
    EXPECT_TRUE(adPositions().empty());
    EXPECT_TRUE(writes.empty());
  }
}

// --- modes ----------------------------------------------------------------------------

struct ModeCase {
  float windowWidth;
  float normalScale;
  float bottleScale;
};

TEST_F(GunTest, TheBottleModeShrinksTheGunAndLiftsTheBarToTheTopCentreAndBackRestoresThem) {
  // The normal scale follows the window width, 1440 / 1280 = 1.125, and bottle mode takes 0.6 of
  // it: 1.125 * 0.6 = 0.675.
  const ModeCase cases[] = {{1280, 1.0f, 0.6f}, {1440, 1.125f, 0.675f}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.windowWidth));
    // The old driver is destroyed before the new one is built; assigning alone would have both
    // alive for a moment.
    driver.reset();
    driver = std::make_unique<ge::testing::HeadlessDriver>(ge::Size{c.windowWidth, 720});
    setSetting("isSoundOn", true);
    Gun* gun = openGun("01", "01");
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->getGunLayer()->getScale(), c.normalScale);
    forgetOutput();

    tapNode(member<ge::ControlButton>(gun, "btn_mode_bottle"));
    EXPECT_EQ(gun->getGameMode(), 2);
    EXPECT_FLOAT_EQ(gun->getGunLayer()->getScale(), c.bottleScale);
    // The bar's position is its lower left corner, so half its width is taken off to centre it,
    // and 10 is left above it. In the 1280 window that gives (490, 470), in the 1440 window (570,
    // 470).
    EXPECT_EQ(gun->getLoadingBarNode()->getPosition(),
              Vec2(c.windowWidth / 2 - kBarSize.width / 2, 720 - kBarSize.height - 10));
    EXPECT_TRUE(member<ge::ControlButton>(gun, "btn_mode_nomal")->isVisible());
    EXPECT_FALSE(member<ge::ControlButton>(gun, "btn_mode_bottle")->isVisible());
    EXPECT_EQ(DataManager::getLastGameMode(), 2);

    tapNode(member<ge::ControlButton>(gun, "btn_mode_nomal"));
    EXPECT_EQ(gun->getGameMode(), 1);
    EXPECT_FLOAT_EQ(gun->getGunLayer()->getScale(), c.normalScale);
    EXPECT_EQ(gun->getLoadingBarNode()->getPosition(), kBarHome);
    EXPECT_EQ(DataManager::getLastGameMode(), 1);
    Strings modeEvents;  // the bottle thrower's own events are left to its tests
    for (const std::string& e : events()) {
      // Finding the text at position 0 makes this a test for the prefix.
      if (e.rfind("changeMode ", 0) == 0) modeEvents.push_back(e);
    }
    EXPECT_EQ(modeEvents, (Strings{"changeMode mode bottle", "changeMode mode normal"}));
    EXPECT_EQ(roundsFired(gun), 0) << "the mode buttons take their touches";
  }
}

TEST_F(GunTest, TheModeIsRememberedByTheNextRange) {
  Gun* first = openGun("01", "01");
  ASSERT_NE(first, nullptr);
  // Calls the button's handler directly, with no sender, since the touch path is covered by the
  // test above.
  first->onChangeToBottleMode(nullptr, ge::Control::EventType::TOUCH_UP_INSIDE);
  ge::Director::getInstance()->popScene();
  run(kFrame);

  // A gun of another category is opened, which shows that the mode is remembered for the whole app
  // and not for one gun or category.
  Gun* next = openGun("04", "01");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getGameMode(), 2);
  EXPECT_FLOAT_EQ(next->getGunLayer()->getScale(), 0.6f);
  EXPECT_TRUE(member<ge::ControlButton>(next, "btn_mode_nomal")->isVisible());
}

TEST_F(GunTest, ShellsTakeTheGunsScaleAndLeaveFromThePortInBottleMode) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  // The gun layer scales around its anchor, so this point in world coordinates should stay where
  // it is when the mode shrinks the gun. It is taken before the change to compare with afterwards.
  const Vec2 portBefore = gun->getGunLayer()->convertToWorldSpace(gun->getGunLayer()->getAnchorPointInPoints());
  gun->changeToShootMode(2);
  tapAt(kOnGun);
  GunBullet* shell = nullptr;
  for (ge::Node* child : gun->getBulletAnimNode()->getParent()->getChildren()) {
    if (auto* b = dynamic_cast<GunBullet*>(child)) shell = b;
  }
  ASSERT_NE(shell, nullptr);
  EXPECT_FLOAT_EQ(shell->getScale(), 0.6f);
  const Vec2 port = gun->getGunLayer()->convertToWorldSpace(gun->getGunLayer()->getAnchorPointInPoints());
  EXPECT_NEAR(port.x, portBefore.x, 0.01);
  EXPECT_NEAR(port.y, portBefore.y, 0.01);
  // The bullet node's position is given in its parent's space, which is also the shell's parent,
  // so that parent converts it to the world.
  const Vec2 start = shell->getParent()->convertToWorldSpace(gun->getBulletAnimNode()->getPosition());
  EXPECT_NEAR(start.x, port.x, 0.01);
  EXPECT_NEAR(start.y, port.y, 0.01);
}

// --- leaving ----------------------------------------------------------------------------

struct BackKeyCase {
  const char* type;
  std::vector<std::pair<std::string, std::string>> writes;
};

TEST_F(GunTest, TheBackKeyPopsAsksForPosition4AndStoresTheFiredCountExceptForTheSpecialWeapons) {
  // Category 08 borrows an ordinary gun's layout, so the two cases differ in their type and not in
  // what is on the screen.
  writeGunLayout("08", "01", "ccb/Gun/01/gun_01_01.ccbi");
  const BackKeyCase cases[] = {{"01", {{"01", "37"}}}, {"08", {}}};
  for (const BackKeyCase& c : cases) {
    SCOPED_TRACE(c.type);
    // The fired count is kept under the bare type as key. No shot is fired here, so leaving must
    // write the same 37 back for 01 and nothing at all for 08.
    ge::UserDefault::getInstance()->setIntegerForKey(c.type, 37);
    Gun* gun = openGun(makeFullCategory(c.type, {{"01"}})->getGuns()[0]);
    ASSERT_NE(gun, nullptr);
    const size_t depth = ge::Director::getInstance()->getSceneStackDepth();
    // Also drops the write of the 37 itself, which would otherwise be taken for one made on
    // leaving.
    forgetOutput();

    driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
    run(kFrame);
    EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth - 1);
    EXPECT_EQ(runningGun(), nullptr);
    EXPECT_EQ(adPositions(), Strings{"4"});
    EXPECT_EQ(writes, c.writes);
  }
}

TEST_F(GunTest, OnlyTheBackKeyIsHeardAndOnlyWhileTheRangeIsOnTop) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  forgetOutput();
  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACKSPACE);
  run(kFrame);
  EXPECT_EQ(runningGun(), gun);

  ge::Director::getInstance()->pushScene(ge::Scene::create());
  run(kFrame);
  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
  run(kFrame);
  // The covering scene, the range and the scene below it are all still there, so the key popped
  // nothing.
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 3u) << "the covered range does not hear it";
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(writes.empty());
}

TEST_F(GunTest, ComingBackToTheRangeLogsItsEntryAgainAndLeavingItDestroysIt) {
  ASSERT_NE(openGun("01", "01"), nullptr);
  // Throws away the entry line of the first opening, so that the one found below can come only
  // from the return.
  log.take();
  ge::Director::getInstance()->pushScene(ge::Scene::create());
  run(kFrame);
  ge::Director::getInstance()->popScene();
  run(kFrame);
  EXPECT_EQ(log.take(), Strings{"gun on enter"});

  ge::Director::getInstance()->popScene();
  run(kFrame);
  // Objects may still be held by the autorelease pool after the pop; emptying it lets their
  // destructors log before the lines are taken.
  pool.clear();
  const Strings lines = log.take();
  // Looks for each line by itself, so the order of destruction is left open.
  for (const char* line : {"~Gun", "~GunPlaySetting", "~Loading", "~GunFire", "~LoadBullet"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

}  // namespace
