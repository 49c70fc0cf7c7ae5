// The revolver range read from its real layouts: what it links when it is
// built, the spin on every entry, a pull that fires or clicks, its own shot
// (no gate, no shell, no vibration), the cylinder that spins instead of
// firing, and the revolver magazine with its loading screen.

#include "RevolverGun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "DataManager.h"
#include "GunBullet.h"
#include "GunPlaySetting.h"
#include "RevolverChance.h"
#include "RevolverGunLoadBullet.h"
#include "RevolverTestSupport.h"
#include "layout/AnimationManager.h"

#include <json/json.h>

namespace {

using revolvertest::bits;

// The tests tell a shot from a click by which of these two sounds started playing.
constexpr const char* kShotSound = "shot_02.ogg";
constexpr const char* kClickSound = "bullet_empty.mp3";

class RevolverGunTest : public revolvertest::RevolverTest {
 protected:
  // One pull on the gun per character: '1' when it fired (the shot sound
  // played), '0' when it did not; each waits out the shot timeline.
  std::string pulls(int n) {
    // The recorded sounds pile up over the whole test, so each pull compares the number of shot
    // sounds before and after it. The wait of 0.3 s keeps one pull's timeline from running into
    // the next.
    std::string out;
    for (int i = 0; i < n; ++i) {
      const size_t shotsBefore = playTimes(kShotSound).size();
      tapAt(kOnGun);
      run(ge::testing::HeadlessDriver::kFrame);
      out += playTimes(kShotSound).size() > shotsBefore ? '1' : '0';
      run(0.3);
    }
    return out;
  }
  // Shells are looked for among the siblings of the bullet animation node, and by class, because
  // other nodes share that parent.
  static int shellsBeside(RevolverGun* revolver) {
    const auto& nodes = revolver->getBulletAnimNode()->getParent()->getChildren();
    return static_cast<int>(
        std::count_if(nodes.begin(), nodes.end(), [](ge::Node* n) { return dynamic_cast<GunBullet*>(n) != nullptr; }));
  }
  static bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }
  // The name of the timeline running on the cylinder's own animation manager, which is separate
  // from the gun's.
  static std::string spinning(RevolverGun* revolver) {
    return revolver->getGunRounder()->getAnimationManager()->getRunningSequenceName();
  }
};

TEST_F(RevolverGunTest, EveryCatalogueRevolverOpensARevolverRangeAndSendsNoGunSelected) {
  for (const char* index : {"01", "02", "03", "04"}) {
    SCOPED_TRACE(std::string("02:") + index);
    // Clears what the previous revolver sent, so that the events checked below belong to this one.
    forgetOutput();
    RevolverGun* revolver = openRevolver(index);
    ASSERT_NE(revolver, nullptr);
    // typeid compares the exact class. A plain LoadBullet here, or a revolver magazine in the
    // control panel, would fail, which a dynamic_cast to the base class would let through.
    EXPECT_EQ(typeid(*revolver->getLoadBullet()), typeid(RevolverGunLoadBullet));
    // The control panel keeps the plain row for its own display.
    EXPECT_EQ(typeid(*revolver->getPlaySetting()->getBulletUI()), typeid(LoadBullet));
    ASSERT_NE(revolver->getGunRounder(), nullptr);
    ASSERT_NE(revolver->getGunRounder()->getAnimationManager(), nullptr);
    EXPECT_EQ(revolver->getGunRounder()->getAnimationManager()->getRootNode(), revolver->getGunRounder());
    ASSERT_NE(revolver->getShootGuideLayer(), nullptr);
    EXPECT_FALSE(revolver->getShootGuideLayer()->isVisible());
    EXPECT_EQ(odds(revolver), "100.00%");
    EXPECT_EQ(shownCartridges(revolver), "111111");
    // rfind from position 0 can match at the very start and nowhere else, so this tests that the
    // event does not begin with "gunSelected".
    for (const std::string& event : events()) EXPECT_EQ(event.rfind("gunSelected", 0), std::string::npos) << event;
    // One pop is enough here, because no loading screen was opened on top of the range.
    ge::Director::getInstance()->popScene();
    run(ge::testing::HeadlessDriver::kFrame);
  }
}

TEST_F(RevolverGunTest, BuildingLinksTheCylinderAndShowsItsOddsBeforeTheFirstEntry) {
  // The scene is built but not handed to the director, so the entry code, with its spin, has not
  // run. What is checked below comes from building alone.
  ge::Scene* scene = Gun::createScene(catalogueGun("02", "01"));
  ASSERT_NE(scene, nullptr);
  auto* revolver = dynamic_cast<RevolverGun*>(scene->getChildren().front());
  ASSERT_NE(revolver, nullptr);
  auto* magazine = dynamic_cast<RevolverGunLoadBullet*>(revolver->getLoadBullet());
  ASSERT_NE(magazine, nullptr);
  ASSERT_NE(cylinder(revolver), nullptr);
  // The magazine and the range must share one cylinder object. With two, loading on the screen
  // would not change what the pulls read.
  EXPECT_EQ(magazine->getRevolverGunBulletController(), cylinder(revolver));

  // The layout's label says 0.00%; the odds were reset on the full cylinder and shown.
  EXPECT_FALSE(revolver->isRunning());
  EXPECT_EQ(revolver->getRevolverChance()->getChance(), 1.0f);
  EXPECT_EQ(odds(revolver), "100.00%");
  EXPECT_EQ(shownCartridges(revolver), "111111");
}

TEST_F(RevolverGunTest, ComingBackWithTwoLoadedChambersSpinsThemAndShowsAThird) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  // A full cylinder fires whatever the entry spin did, so this needs no scripted draw.
  ASSERT_EQ(pulls(1), "1");  // some history for the spin to forget

  // The spin happens on the way back from the loading screen, inside the next call, so the draw
  // must be set first.
  drawNext(2);
  loadOnLoadingScreen(revolver, "110000");
  EXPECT_EQ(chambers(revolver), "000011");  // turned left twice
  // Two of six. Had the earlier shot stayed in the history, the odds for this pattern would be
  // 50.00%.
  EXPECT_EQ(odds(revolver), "33.33%");
  EXPECT_EQ(shownCartridges(revolver), "110000");
  EXPECT_EQ(spinning(revolver), "spin");
}

TEST_F(RevolverGunTest, APullOnALoadedChamberFiresTheRevolversShot) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  forgetOutput();

  tapAt(kOnGun);
  // Read before any frame is stepped: the touch itself starts the shot.
  EXPECT_TRUE(revolver->isFiringNow());
  run(ge::testing::HeadlessDriver::kFrame);
  EXPECT_EQ(playTimes(kShotSound).size(), 1u);
  // The fired chamber has turned to the back and is empty.
  EXPECT_EQ(chambers(revolver), "111110");
  EXPECT_EQ(shownCartridges(revolver), "111110");
  // Five cartridges are left, but after one shot from a full cylinder the next chamber is certain
  // to be loaded. The odds follow the pulls, not the share of cartridges left.
  EXPECT_EQ(odds(revolver), "100.00%");
  EXPECT_TRUE(has(writtenKeys, "newPlayerGuide_shoot"));
  EXPECT_TRUE(ge::UserDefault::getInstance()->getBoolForKey("newPlayerGuide_shoot"));
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("02"), 1);  // one point towards 02:02
}

TEST_F(RevolverGunTest, APullOnAnEmptyChamberOnlyClicksAndStillRefreshesTheOdds) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  // No draw is scripted here, so the test counts on the return spin leaving the pattern unturned:
  // the click needs the empty chamber at the front.
  loadOnLoadingScreen(revolver, "011111");
  ASSERT_EQ(odds(revolver), "83.33%");
  forgetOutput();

  EXPECT_EQ(pulls(1), "0");
  EXPECT_EQ(playTimes(kClickSound).size(), 1u);
  // The empty chamber has moved to the back, so the result looks like that of a shot from a full
  // cylinder. The sounds and the unlock score tell the two apart.
  EXPECT_EQ(chambers(revolver), "111110");
  EXPECT_EQ(shownCartridges(revolver), "111110");  // five before, five after
  EXPECT_EQ(odds(revolver), "100.00%");            // only the empty chamber could have clicked
  // A click must not mark the shooting guide as done; a shot does, as the test above shows.
  EXPECT_FALSE(has(writtenKeys, "newPlayerGuide_shoot"));
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("02"), 0);
}

TEST_F(RevolverGunTest, TheRevolversShotHasNoGateThrowsNoShellAndNeverVibrates) {
  // A shell layout for the revolvers, so that a shell would be thrown if the shot made one.
  writeGunLayout("02", "bullet", "ccb/Gun/01/gun_01_bullet.ccbi");
  // Makes sure that the copied layout really yields a shell. Otherwise the count of zero below
  // would prove nothing.
  ASSERT_NE(GunBullet::createNode(catalogueGun("02", "01")), nullptr);
  // Vibration is switched on so that the missing helper call comes from the revolver's shot and
  // not from the setting.
  setSetting("isVibrationOn", true);
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  forgetOutput();

  // Two pulls 10 ms apart, well inside the shot timeline.
  tapAt(kOnGun);
  // Shorter than one frame of 1/60 s, so the second pull arrives while the first shot is still
  // playing. Both must count: two sounds and two cartridges gone.
  run(0.01);
  tapAt(kOnGun);
  run(ge::testing::HeadlessDriver::kFrame);
  EXPECT_EQ(playTimes(kShotSound).size(), 2u);
  EXPECT_EQ(shownCartridges(revolver), "111100");
  EXPECT_EQ(shellsBeside(revolver), 0);
  EXPECT_TRUE(helperCalls("vibrate").empty());
}

TEST_F(RevolverGunTest, SixShotsWithoutAutoReloadEmptyTheCylinderAndLaterPullsOnlyClick) {
  // With auto reload on, the sixth shot would refill the cylinder at once and the later pulls
  // would fire.
  setSetting("isAutoReload", false);
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);

  EXPECT_EQ(pulls(6), "111111");
  EXPECT_EQ(chambers(revolver), "000000");
  EXPECT_EQ(shownCartridges(revolver), "000000");
  EXPECT_TRUE(revolver->getLoadBullet()->isBulletEmpty());
  EXPECT_EQ(odds(revolver), "0.00%");

  // Drops the six shots' sounds, so that the three clicks can be counted on their own.
  forgetOutput();
  EXPECT_EQ(pulls(3), "000");
  EXPECT_EQ(playTimes(kClickSound).size(), 3u);
  EXPECT_EQ(odds(revolver), "0.00%");
}

TEST_F(RevolverGunTest, LoadingTheEmptiedCylinderStopsTheMagazineBlinking) {
  setSetting("isAutoReload", false);
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  ASSERT_EQ(pulls(6), "111111");
  // Counts the slot backgrounds that have an action running. The frame name picks them out from
  // the other children of the row.
  auto blinking = [&] {
    int slots = 0;
    for (ge::Node* child : revolver->getLoadBullet()->getContainerNode()->getChildren()) {
      auto* sprite = dynamic_cast<ge::Sprite*>(child);
      if (sprite != nullptr && sprite->getSpriteFrameName() == "bullet_bg_02_01.png") {
        slots += sprite->getNumberOfRunningActions() > 0 ? 1 : 0;
      }
    }
    return slots;
  };
  // All six slots must blink first, or the zero after loading would say nothing.
  ASSERT_EQ(blinking(), 6);

  loadOnLoadingScreen(revolver, "000100");
  EXPECT_EQ(blinking(), 0);
  // The one cartridge sits in chamber 3 but is shown at the left, and the odds are one of six.
  EXPECT_EQ(shownCartridges(revolver), "100000");
  EXPECT_EQ(odds(revolver), "16.67%");
}

TEST_F(RevolverGunTest, WithAutoReloadAnEmptyCylinderIsRefilledBeforeThePullWithoutAnAd) {
  setSetting("isAutoReload", true);
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  loadOnLoadingScreen(revolver, "000000");
  // Auto reload does not act on coming back to the range: the cylinder stays empty until the next
  // pull.
  ASSERT_EQ(shownCartridges(revolver), "000000");
  ASSERT_EQ(odds(revolver), "0.00%");
  // Also drops the ad calls made while opening, so the last check sees those of the pull alone.
  forgetOutput();

  // The refill comes before the shot, so this same pull fires and leaves five: 111111 becomes
  // 111110. The odds start over on the full cylinder with one shot in their history.
  EXPECT_EQ(pulls(1), "1");
  EXPECT_EQ(chambers(revolver), "111110");
  EXPECT_EQ(shownCartridges(revolver), "111110");
  EXPECT_EQ(odds(revolver), "100.00%");
  EXPECT_FALSE(has(adPositions(), "6"));
}

TEST_F(RevolverGunTest, WithAutoReloadTheLastCartridgeRefillsTheCylinderRightAfterItsShot) {
  setSetting("isAutoReload", true);
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  // The single cartridge has to be at the front for the first pull to fire, so this too relies on
  // an unturned return spin.
  loadOnLoadingScreen(revolver, "100000");

  EXPECT_EQ(pulls(1), "1");
  // Six and not five: here the refill follows the shot, while in the test above it came first and
  // the shot then used one.
  EXPECT_EQ(chambers(revolver), "111111");
  EXPECT_EQ(shownCartridges(revolver), "111111");
  EXPECT_FALSE(revolver->getLoadBullet()->isBulletEmpty());
  EXPECT_EQ(odds(revolver), "100.00%");
}

TEST_F(RevolverGunTest, TouchingTheCylinderSpinsItInsteadOfFiring) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  loadOnLoadingScreen(revolver, "011000");
  ASSERT_EQ(pulls(1), "0");
  // Four starts explain a click on 011000, and one of them has a cartridge next, hence 25%.
  ASSERT_EQ(odds(revolver), "25.00%");
  ASSERT_EQ(chambers(revolver), "110000");
  forgetOutput();

  // One turn to the left takes 110000 to 100001.
  drawNext(1);
  tapNode(revolver->getGunRounder()->getRounderSprite());
  run(ge::testing::HeadlessDriver::kFrame);
  EXPECT_EQ(chambers(revolver), "100001");
  EXPECT_EQ(odds(revolver), "33.33%");  // the click before is forgotten
  EXPECT_EQ(spinning(revolver), "spin");
  // Comparing the whole list also rules out a second event from the same touch.
  EXPECT_EQ(events(), std::vector<std::string>{"changeRevolverChance"});
  EXPECT_EQ(playTimes("revolver_spin.ogg").size(), 1u);
  // Neither sound may play: the touch on the cylinder must not reach the trigger, either as a shot
  // or as a click.
  EXPECT_TRUE(playTimes(kShotSound).empty());
  EXPECT_TRUE(playTimes(kClickSound).empty());
  EXPECT_FALSE(revolver->isFiringNow());
  // A spin moves the cartridges but does not change their number, so the row stays as it was.
  EXPECT_EQ(shownCartridges(revolver), "110000");
}

TEST_F(RevolverGunTest, TheMagazineShowsTheLoadedChambersFromTheLeft) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  // Chambers 1 and 3 are loaded, and the row still fills its first two places, since it shows the
  // count and not the positions.
  loadOnLoadingScreen(revolver, "010100");
  EXPECT_EQ(shownCartridges(revolver), "110000");
  EXPECT_EQ(revolver->getLoadBullet()->getIRemineBullets(), 2);
  EXPECT_FALSE(revolver->getLoadBullet()->isBulletEmpty());
}

TEST_F(RevolverGunTest, TouchingTheMagazineOpensTheLoadingScreenWithoutFiring) {
  RevolverGun* revolver = openRevolver();
  ASSERT_NE(revolver, nullptr);
  forgetOutput();

  RevolverGunLoadBulletUI* screen = openLoadingScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(events(), std::vector<std::string>{"openRevolverBullet"});
  EXPECT_TRUE(playTimes(kShotSound).empty());
  // A pull would have left 111110, so the touch on the magazine did not also work the trigger.
  EXPECT_EQ(chambers(revolver), "111111");
}

// Hands `member` to an extra layer appended as the last child of the root.
Json::Value withExtraLayer(Json::Value document, const char* member) {
  // The document comes in by value, so the extra layer goes into a copy and the caller's parsed
  // layout stays unchanged.
  Json::Value layer;
  layer["class"] = "Layer";
  layer["member"] = member;
  document["root"]["children"].append(layer);
  return document;
}

// The engine assertion's lines that name `source`'s member binding.
long bindingAssertions(const std::vector<std::string>& lines, const std::string& source) {
  // The sources are passed with a leading slash and their extension, so "/RevolverGun.cpp" does
  // not match lines from RevolverGunRounder.cpp.
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(source + " function:onAssignMember line:") != std::string::npos;
  });
}

TEST_F(RevolverGunTest, AMemberOfTheWrongClassTripsTheAssertionAndIsLeftEmpty) {
  // Each file of the revolver's gets a layer under the name of one of its sprites or labels.
  const std::pair<const char*, const char*> wrong[] = {{"ccb/Gun/02/gun_02_01.ccbi", "lb_chance"},
                                                       {"ccb/RevolverGunRounder.ccbi", "sp_rounder"},
                                                       {"ccb/Gun/02/LoadBullet_02_01.ccbi", "sp_bullet_6"}};
  for (const auto& [file, member] : wrong) {
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(ge::restest::readFile(rangetest::assetRoot() + file), document)) << file;
    // Written under the same relative path into the test's own folder, which the fixture searches
    // before the generated assets, so the loader picks up the altered file.
    folder.write(file, Json::writeString(Json::StreamWriterBuilder(), withExtraLayer(document, member)));
  }
  // Throws away what was logged so far, so that the counts below cover this build alone.
  log.take();

  auto* revolver = dynamic_cast<RevolverGun*>(Gun::createNode(catalogueGun("02", "01")));
  ASSERT_NE(revolver, nullptr);
  ASSERT_NE(revolver->getGunRounder(), nullptr);
  // The pointer ends up null rather than pointing at a layer taken for a label, while the shoot
  // guide, whose name was not reused, is still bound.
  EXPECT_EQ(revolver->getChanceLabel(), nullptr);
  EXPECT_EQ(revolver->getGunRounder()->getRounderSprite(), nullptr);
  EXPECT_NE(revolver->getShootGuideLayer(), nullptr);
  const std::vector<std::string> lines = log.take();
  // One for each file, for the one wrong member in it; the other members must bind without an
  // assertion.
  EXPECT_EQ(bindingAssertions(lines, "/RevolverGun.cpp"), 1);
  EXPECT_EQ(bindingAssertions(lines, "/RevolverGunRounder.cpp"), 1);

  // The loading screen has its own layout and is built separately, after the log was emptied, so
  // its assertion is counted from a fresh log.
  RevolverGunLoadBulletUI* screen = RevolverGunLoadBulletUI::createNode();
  ASSERT_NE(screen, nullptr);
  // Member names count from 1, so "sp_bullet_6" is index 5. Its neighbour at index 4 shows that
  // the loss is limited to that one slot.
  EXPECT_EQ(screen->getSpareBulletSprites()[5], nullptr);
  EXPECT_NE(screen->getSpareBulletSprites()[4], nullptr);
  EXPECT_EQ(bindingAssertions(log.take(), "/RevolverGunLoadBulletUI.cpp"), 1);
}

}  // namespace
