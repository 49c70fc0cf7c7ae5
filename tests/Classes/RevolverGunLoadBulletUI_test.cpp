// The revolver's loading screen read from its real layout, opened from a
// revolver range and driven by touches: its chamber sprites by tag, the
// spare cartridges, each chamber's toggle, the fill-or-empty rule, and the
// way back to the range, which spins what was loaded.

#include "RevolverGunLoadBulletUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RevolverTestSupport.h"

namespace {

using revolvertest::bits;
using revolvertest::text;

class LoadingScreenTest : public revolvertest::RevolverTest {
 protected:
  // The revolver range with its cylinder loaded as `pattern`, and its loading screen open.
  RevolverGunLoadBulletUI* openWith(const std::string& pattern) {
    // Each call opens a range and a loading screen on top of it, so a test that calls it in a loop
    // must pop two scenes per round. A null result is left for the test's own assertion to report.
    revolver = openRevolver();
    if (revolver == nullptr) return nullptr;
    // The pattern is set directly on the cylinder, with no spin, and before the screen opens,
    // because the screen shows what it finds in the cylinder then.
    cylinder(revolver)->setBulletStates(bits(pattern));
    return openLoadingScreen();
  }
  static std::string shown(const std::vector<ge::Sprite*>& sprites) {
    std::string out;
    for (ge::Sprite* sprite : sprites) out += sprite->isVisible() ? '1' : '0';
    return out;
  }
  // The tap goes to the sprite's centre whether or not the sprite is visible, which is how the
  // tests reach an empty chamber or a hidden spare.
  void touch(ge::Sprite* sprite) {
    tapNode(sprite);
    run(ge::testing::HeadlessDriver::kFrame);
  }

  RevolverGun* revolver = nullptr;
};

// Tags and vector indices count from 0 and member names from 1: chamber 2 is "sp_loaded_bullet_3".
// The toggle tests below pick their sprites by this index.
TEST_F(LoadingScreenTest, TheLayoutTagsTheChamberSpritesZeroToFiveInMemberOrder) {
  RevolverGunLoadBulletUI* screen = openWith("111111");
  ASSERT_NE(screen, nullptr);
  const std::vector<ge::Sprite*>& chambers = screen->getLoadedBulletSprites();
  ASSERT_EQ(chambers.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(chambers[i], nullptr);
    EXPECT_EQ(chambers[i]->getMemberName(), "sp_loaded_bullet_" + std::to_string(i + 1));
    EXPECT_EQ(chambers[i]->getTag(), i);
  }
  ASSERT_EQ(screen->getSpareBulletSprites().size(), 6u);
  for (ge::Sprite* spare : screen->getSpareBulletSprites()) ASSERT_NE(spare, nullptr);
}

TEST_F(LoadingScreenTest, ItOpensShowingTheCylinderAsItIs) {
  struct Case {
    const char* pattern;
    const char* spares;  // hidden from the first, one per loaded chamber
  };
  // The spares show how many are loaded, not where: 010010 has two loaded chambers, so the first
  // two spares are hidden and 001111 remains.
  const Case cases[] = {{"111111", "000000"}, {"000000", "111111"}, {"010010", "001111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RevolverGunLoadBulletUI* screen = openWith(c.pattern);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(shown(screen->getLoadedBulletSprites()), c.pattern);
    EXPECT_EQ(shown(screen->getSpareBulletSprites()), c.spares);
    EXPECT_EQ(text(cylinder(revolver)->getBulletStates()), c.pattern);
    // The first pop takes off the loading screen and the second the range. The frame after them
    // lets the scene change happen before the next case opens its own range.
    ge::Director::getInstance()->popScene();
    ge::Director::getInstance()->popScene();
    run(ge::testing::HeadlessDriver::kFrame);
  }
}

TEST_F(LoadingScreenTest, TouchingAChamberTogglesItAndTheSpareCartridgesFollow) {
  struct Case {
    const char* before;
    int chamber;  // the sprite touched, 0 = "sp_loaded_bullet_1"
    const char* after;
    const char* spares;
  };
  // The first two cases undo each other on the same chamber. In the fourth, loading chamber 5
  // makes two cartridges, so the spares go from 011111 to 001111 from the left, although the
  // chamber touched is the last.
  const Case cases[] = {
      {"111111", 2, "110111", "000001"},  // a loaded chamber is emptied
      {"110111", 2, "111111", "000000"},  // the spot of an empty chamber loads it
      {"000000", 0, "100000", "011111"},
      {"100000", 5, "100001", "001111"},
      {"100000", 0, "000000", "111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " touching chamber " + std::to_string(c.chamber));
    RevolverGunLoadBulletUI* screen = openWith(c.before);
    ASSERT_NE(screen, nullptr);
    touch(screen->getLoadedBulletSprites()[c.chamber]);
    // The cylinder and the sprites are checked separately, since a toggle has to change both the
    // stored states and what is drawn.
    EXPECT_EQ(text(cylinder(revolver)->getBulletStates()), c.after);
    EXPECT_EQ(shown(screen->getLoadedBulletSprites()), c.after);
    EXPECT_EQ(shown(screen->getSpareBulletSprites()), c.spares);
    ge::Director::getInstance()->popScene();
    ge::Director::getInstance()->popScene();
    run(ge::testing::HeadlessDriver::kFrame);
  }
}

TEST_F(LoadingScreenTest, TouchingTheSpareCartridgesFillsTheCylinderOrEmptiesAFullOne) {
  struct Case {
    const char* before;
    int spare;  // the sprite touched, 0 = "sp_bullet_1"
    const char* after;
  };
  // One empty chamber is enough for a fill: 111110 becomes 111111 and is not emptied. A full
  // cylinder alone is emptied, and then all the spares are hidden, so both of those cases touch a
  // hidden sprite.
  const Case cases[] = {
      {"000000", 5, "111111"}, {"101000", 5, "111111"}, {"111110", 5, "111111"},
      {"111111", 5, "000000"}, {"111111", 0, "000000"},  // a hidden cartridge's place counts too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " touching spare " + std::to_string(c.spare));
    RevolverGunLoadBulletUI* screen = openWith(c.before);
    ASSERT_NE(screen, nullptr);
    touch(screen->getSpareBulletSprites()[c.spare]);
    EXPECT_EQ(text(cylinder(revolver)->getBulletStates()), c.after);
    EXPECT_EQ(shown(screen->getLoadedBulletSprites()), c.after);
    ge::Director::getInstance()->popScene();
    ge::Director::getInstance()->popScene();
    run(ge::testing::HeadlessDriver::kFrame);
  }
}

TEST_F(LoadingScreenTest, ATouchBesideTheSpritesChangesNothing) {
  RevolverGunLoadBulletUI* screen = openWith("101010");
  ASSERT_NE(screen, nullptr);
  tapAt(ge::Vec2(640, 40));
  run(ge::testing::HeadlessDriver::kFrame);
  EXPECT_EQ(text(cylinder(revolver)->getBulletStates()), "101010");
  // Comparing the pointer shows that the same screen is still running, not a new one opened in its
  // place.
  EXPECT_EQ(runningLoadingScreen(), screen);
}

TEST_F(LoadingScreenTest, TheBackKeyDoesNotLeaveIt) {
  RevolverGunLoadBulletUI* screen = openWith("111111");
  ASSERT_NE(screen, nullptr);
  // The key is sent while the loading screen is the running one, so the check below would see the
  // range or no loading screen if it had been left.
  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
  run(ge::testing::HeadlessDriver::kFrame);
  EXPECT_EQ(runningLoadingScreen(), screen);
}

TEST_F(LoadingScreenTest, BackOnTheRangeTheLoadedChambersAreSpunAndCounted) {
  RevolverGunLoadBulletUI* screen = openWith("111111");
  ASSERT_NE(screen, nullptr);
  // Four toggles on a full cylinder: 110111, 110011, 110001, then 110000.
  for (int chamber : {2, 3, 4, 5}) touch(screen->getLoadedBulletSprites()[chamber]);
  ASSERT_EQ(text(cylinder(revolver)->getBulletStates()), "110000");

  // Returning to the range spins the cylinder, so the draw has to be scripted before leaving.
  drawNext(4);
  leaveLoadingScreen();
  // The range below was kept and comes back as the same object, with the cylinder that the screen
  // changed.
  EXPECT_EQ(runningGun(), revolver);
  EXPECT_EQ(text(cylinder(revolver)->getBulletStates()), "001100");  // turned left four times
  EXPECT_EQ(odds(revolver), "33.33%");
  // The row counts cartridges from the left and does not give away where the spin left them.
  EXPECT_EQ(shownCartridges(revolver), "110000");
}

TEST_F(LoadingScreenTest, LeavingWithAnEmptyCylinderShowsNoBulletsAndZeroOdds) {
  setSetting("isAutoReload", false);
  RevolverGunLoadBulletUI* screen = openWith("111111");
  ASSERT_NE(screen, nullptr);
  // The cylinder is full, so a touch on a spare's place empties it in one step.
  touch(screen->getSpareBulletSprites()[0]);
  ASSERT_EQ(text(cylinder(revolver)->getBulletStates()), "000000");

  leaveLoadingScreen();
  EXPECT_EQ(shownCartridges(revolver), "000000");
  EXPECT_TRUE(revolver->getLoadBullet()->isBulletEmpty());
  EXPECT_EQ(odds(revolver), "0.00%");
}

}  // namespace
