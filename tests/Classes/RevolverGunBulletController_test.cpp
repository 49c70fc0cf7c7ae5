// The revolver's cylinder on its own, with its odds attached: pulls, the
// full reload, the spin (scripted draws and the real arc4random source),
// and the loading screen's writes.

#include "RevolverGunBulletController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "RevolverChance.h"
#include "core/AutoreleasePool.h"
#include "jni/support/LogCapture.h"

namespace {

// A '1' becomes true and anything else false, so "101100" loads chambers 0, 2 and 3. Chamber 0 is
// the one the next pull reads.
std::vector<bool> bits(const std::string& text) {
  std::vector<bool> out;
  for (char c : text) out.push_back(c == '1');
  return out;
}

// The inverse of bits(), so that a failed comparison prints two readable patterns.
std::string text(const std::vector<bool>& states) {
  std::string out;
  for (bool loaded : states) out += loaded ? '1' : '0';
  return out;
}

class CylinderTest : public ::testing::Test {
 protected:
  // The odds are made here but not attached; load() does that. A test that skips load() runs the
  // cylinder without odds.
  void SetUp() override {
    cylinder = RevolverGunBulletController::create();
    odds = RevolverChance::createWithChamberSize(6);
  }
  // The random source is static and outlives the fixture. Without this reset a scripted draw would
  // carry over into the test of the real source, which sets none itself.
  void TearDown() override { RevolverGunBulletController::setRandomSource(nullptr); }

  // The cylinder loaded as `pattern`, odds reset on it.
  void load(const std::string& pattern) {
    // The states must go in first: attaching the odds resets them on the pattern held at that
    // moment, while setBulletStates alone leaves them unchanged.
    cylinder->setBulletStates(bits(pattern));
    cylinder->setRevolverChance(odds.get());
  }
  // The next spin draws `value`.
  static void drawNext(uint32_t value) {
    RevolverGunBulletController::setRandomSource([value] { return value; });
  }
  std::string pulls(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += cylinder->fireOneBullet() ? '1' : '0';
    return out;
  }

  // Members are destroyed in reverse order, so the two references go first, then the pool, and the
  // log is still there to take what the destructors write.
  ge::testjvm::LogCapture log;
  ge::AutoreleasePool pool;
  ge::RefPtr<RevolverGunBulletController> cylinder;
  ge::RefPtr<RevolverChance> odds;
};

TEST_F(CylinderTest, ANewCylinderIsFullAndItsFirstPullFires) {
  EXPECT_EQ(text(cylinder->getBulletStates()), "111111");
  EXPECT_TRUE(cylinder->fireOneBullet());
}

// The front chamber goes to the back and is emptied: 101100 fires, turns to 011001 and ends as
// 011000.
TEST_F(CylinderTest, APullReadsTheChamberUnderTheHammerTurnsByOneAndEmptiesIt) {
  load("101100");
  EXPECT_TRUE(cylinder->fireOneBullet());
  EXPECT_EQ(text(cylinder->getBulletStates()), "011000");
  EXPECT_FALSE(cylinder->fireOneBullet());
  EXPECT_EQ(text(cylinder->getBulletStates()), "110000");
  EXPECT_TRUE(cylinder->fireOneBullet());
  EXPECT_EQ(text(cylinder->getBulletStates()), "100000");
}

// The two cartridges lie opposite each other. Four of six starts explain one click, and two of
// those have a cartridge next, hence 50%. Two clicks leave two starts, both with a cartridge next;
// after the shot an empty chamber must follow.
TEST_F(CylinderTest, EachPullFeedsTheOdds) {
  load("001001");
  EXPECT_EQ(odds->getChanceString(), "33.33%");
  ASSERT_FALSE(cylinder->fireOneBullet());
  EXPECT_EQ(odds->getChanceString(), "50.00%");
  ASSERT_FALSE(cylinder->fireOneBullet());
  EXPECT_EQ(odds->getChanceString(), "100.00%");
  ASSERT_TRUE(cylinder->fireOneBullet());
  EXPECT_EQ(odds->getChanceString(), "0.00%");
}

TEST_F(CylinderTest, SixPullsEmptyAFullCylinderAndLaterPullsOnlyClick) {
  load("111111");
  EXPECT_EQ(pulls(6), "111111");
  EXPECT_EQ(text(cylinder->getBulletStates()), "000000");
  EXPECT_EQ(odds->getChanceString(), "0.00%");
  // These seven pulls go past the six the odds can record, so the odds have to stay at zero.
  EXPECT_EQ(pulls(7), "0000000");
  EXPECT_EQ(odds->getChanceString(), "0.00%");
}

TEST_F(CylinderTest, AFullReloadLoadsEveryChamberAndResetsTheOdds) {
  load("100000");
  pulls(3);
  cylinder->reloadBullets();
  EXPECT_EQ(text(cylinder->getBulletStates()), "111111");
  // Had the three pulls stayed in the history, their clicks could not be explained by a full
  // cylinder and the odds would be 0.00%.
  EXPECT_EQ(odds->getChanceString(), "100.00%");
}

struct SpinCase {
  uint32_t draw;
  const char* after;  // the pattern "110100" rotated left draw % 12 times
};

TEST_F(CylinderTest, TheSpinRotatesLeftByTheDrawModuloTwelveAndForgetsThePulls) {
  // Twelve is two full turns of six chambers, so draws 1, 7 and 13 all end on 101001. The largest
  // draw would be -1 if it were taken as a signed number.
  const SpinCase cases[] = {{0, "110100"},  {1, "101001"},  {2, "010011"},  {5, "011010"},
                            {6, "110100"},  {7, "101001"},  {11, "011010"}, {12, "110100"},
                            {13, "101001"}, {0xFFFFFFFFu, "100110"}};  // 2^32 - 1 = 3 (mod 12)
  for (const SpinCase& c : cases) {
    SCOPED_TRACE("draw " + std::to_string(c.draw));
    load("110100");
    ASSERT_TRUE(cylinder->fireOneBullet());
    // Three starts explain a first shot on 110100, and one of them has a cartridge next: 1 of 3.
    ASSERT_EQ(odds->getChanceString(), "33.33%");  // after one pull that fired
    // The shot emptied a chamber, so the pattern is put back. The odds still hold the old pull,
    // which leaves the spin as the step that must clear it.
    cylinder->setBulletStates(bits("110100"));

    drawNext(c.draw);
    cylinder->refreshBulletStates();
    EXPECT_EQ(text(cylinder->getBulletStates()), c.after);
    EXPECT_EQ(odds->getChanceString(), "50.00%");  // 3 of 6, no history
  }
}

TEST_F(CylinderTest, OneCartridgeFiresExactlyOnceInSixPullsWhateverTheSpin) {
  for (uint32_t draw = 0; draw < 12; ++draw) {
    SCOPED_TRACE("draw " + std::to_string(draw));
    load("100000");
    drawNext(draw);
    cylinder->refreshBulletStates();
    const std::string fired = pulls(6);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), '1'), 1) << fired;
    // The cartridge left at chamber 0 comes under the hammer after the turns back round.
    EXPECT_EQ(fired.find('1'), (6 - draw % 6) % 6) << fired;
  }
}

TEST_F(CylinderTest, TheRealRandomSourceOnlyEverRotatesThePattern) {
  load("110000");
  // All six left turns of the pattern in order. Each spin starts from the result of the one
  // before, so the pattern must stay within this list throughout.
  const std::vector<std::string> rotations = {"110000", "100001", "000011", "000110", "001100", "011000"};
  std::vector<bool> seen(rotations.size(), false);
  for (int spin = 0; spin < 200; ++spin) {
    cylinder->refreshBulletStates();
    const std::string now = text(cylinder->getBulletStates());
    const auto at = std::find(rotations.begin(), rotations.end(), now);
    ASSERT_NE(at, rotations.end()) << now;
    seen[at - rotations.begin()] = true;
    EXPECT_EQ(odds->getChanceString(), "33.33%");
  }
  // 200 draws miss one of six rotations with odds below 10^-15.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 6);
}

// The odds keep describing the full cylinder although the chambers are now empty; the pull itself
// follows the new states.
TEST_F(CylinderTest, SettingTheStatesLeavesTheOddsAsTheyWere) {
  load("111111");
  cylinder->setBulletStates(bits("000000"));
  EXPECT_EQ(text(cylinder->getBulletStates()), "000000");
  EXPECT_EQ(odds->getChanceString(), "100.00%");
  EXPECT_FALSE(cylinder->fireOneBullet());
}

}  // namespace
