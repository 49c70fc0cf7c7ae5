// The revolver's odds: every worked pattern and pull sequence, the same odds
// for every rotation of a pattern, the fresh value, the history cap and a
// history no start explains, and the label text.

#include "RevolverChance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AutoreleasePool.h"
#include "jni/support/LogCapture.h"

namespace {

// "100100" -> loaded chambers in cylinder order; "01" pulls -> clicked, fired.
std::vector<bool> bits(const std::string& text) {
  std::vector<bool> out;
  for (char c : text) out.push_back(c == '1');
  return out;
}

std::string rotated(const std::string& pattern, size_t by) {
  return pattern.substr(by) + pattern.substr(0, by);
}

class RevolverChanceTest : public ::testing::Test {
 protected:
  RevolverChance* odds(int chambers) {
    RevolverChance* chance = RevolverChance::createWithChamberSize(chambers);
    kept.emplace_back(chance);
    return chance;
  }
  // The label text after a reset with `pattern` and the given pulls.
  std::string after(const std::string& pattern, const std::string& pulls) {
    RevolverChance* chance = odds(static_cast<int>(pattern.size()));
    chance->resetChance(bits(pattern));
    for (bool fired : bits(pulls)) chance->onShoot(fired);
    return chance->getChanceString();
  }

  ge::testjvm::LogCapture log;  // outlives the pool, which logs the destructors
  ge::AutoreleasePool pool;
  std::vector<ge::RefPtr<RevolverChance>> kept;
};

struct OddsCase {
  const char* pattern;
  const char* pulls;  // oldest first; 1 = the pull fired
  const char* shown;
};

// The worked values: six chambers, the label after the listed pulls.
const OddsCase kOddsTable[] = {
    {"100000", "", "16.67%"},
    {"100000", "0", "20.00%"},
    {"100000", "00", "25.00%"},
    {"100000", "000", "33.33%"},
    {"100000", "0000", "50.00%"},
    {"100000", "00000", "100.00%"},
    {"100000", "000001", "0.00%"},
    {"111111", "", "100.00%"},
    {"111111", "1", "100.00%"},
    {"111111", "11", "100.00%"},
    {"111111", "111", "100.00%"},
    {"111111", "1111", "100.00%"},
    {"111111", "11111", "100.00%"},
    {"111111", "111111", "0.00%"},
    {"110000", "", "33.33%"},
    {"110000", "0", "25.00%"},
    {"110000", "00", "33.33%"},
    {"110000", "1", "50.00%"},
    {"100100", "", "33.33%"},
    {"100100", "0", "50.00%"},
    {"100100", "00", "100.00%"},
    {"100100", "1", "0.00%"},
    {"000000", "", "0.00%"},
    {"000000", "0", "0.00%"},
    {"000000", "000", "0.00%"},
};

TEST_F(RevolverChanceTest, TheWorkedOddsTableHoldsForEveryListedPullSequence) {
  for (const OddsCase& c : kOddsTable) {
    SCOPED_TRACE(std::string(c.pattern) + " after pulls \"" + c.pulls + "\"");
    EXPECT_EQ(after(c.pattern, c.pulls), c.shown);
  }
}

TEST_F(RevolverChanceTest, EveryRotationOfAPatternGivesTheSameOdds) {
  for (const OddsCase& c : kOddsTable) {
    const std::string pattern = c.pattern;
    for (size_t by = 1; by < pattern.size(); ++by) {
      SCOPED_TRACE(rotated(pattern, by) + " after pulls \"" + c.pulls + "\"");
      EXPECT_EQ(after(rotated(pattern, by), c.pulls), c.shown);
    }
  }
}

TEST_F(RevolverChanceTest, AFreshObjectReportsZeroUntilItsFirstReset) {
  RevolverChance* chance = odds(6);
  EXPECT_EQ(chance->getChance(), 0.0f);
  EXPECT_EQ(chance->getChanceString(), "0.00%");

  chance->resetChance(bits("111111"));
  EXPECT_EQ(chance->getChance(), 1.0f);
}

TEST_F(RevolverChanceTest, PullsBeyondTheChamberCountAreNotRecordedAndTheOddsStayZero) {
  RevolverChance* chance = odds(6);
  chance->resetChance(bits("111111"));
  for (int pull = 1; pull <= 6; ++pull) chance->onShoot(true);
  ASSERT_EQ(chance->getChance(), 0.0f);

  // Later pulls are ignored, whatever they report.
  for (bool fired : {false, true, false}) {
    chance->onShoot(fired);
    EXPECT_EQ(chance->getChance(), 0.0f);
  }
  // A reset starts the history over.
  chance->resetChance(bits("110000"));
  EXPECT_EQ(chance->getChanceString(), "33.33%");
}

TEST_F(RevolverChanceTest, AHistoryThatNoStartExplainsGivesZero) {
  // Two fired pulls with one cartridge loaded.
  EXPECT_EQ(after("100000", "11"), "0.00%");
  // A click with every chamber loaded.
  EXPECT_EQ(after("111111", "0"), "0.00%");
}

TEST_F(RevolverChanceTest, APatternShorterThanTheCylinderCountsItsMissingChambersEmpty) {
  RevolverChance* chance = odds(6);
  chance->resetChance(bits("11"));
  EXPECT_EQ(chance->getChanceString(), "33.33%");
}

TEST_F(RevolverChanceTest, TheLabelFormatsTheSinglePrecisionPercentage) {
  // 1/160 as a float times 100 in float is 0.6249999..., which rounds down;
  // the same chance widened first and multiplied in double would show 0.63%.
  std::string pattern(160, '0');
  pattern[0] = '1';
  EXPECT_EQ(after(pattern, ""), "0.62%");
  EXPECT_EQ(after("100000", ""), "16.67%");
}

}  // namespace
