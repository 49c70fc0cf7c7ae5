// The ejected shell: read per category from its layout, it flies one of the
// layout's timelines at random and leaves its parent when that one is over.
// The real layouts are checked for their shape; the choice and the timing
// are measured on small layouts of known durations written here.

#include "GunBullet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "RangePartsFixture.h"
#include "resources/FileUtils.h"
#include "widgets/Sprite.h"

namespace {

class GunBulletTest : public rangetest::RangeTest {
 protected:
  void SetUp() override {
    rangetest::RangeTest::SetUp();
    parent = ge::Node::create();
    show(parent);
  }

  // A bullet layout for category `type` with one shell and a timeline per duration.
  void writeBulletLayout(const std::string& type, const std::vector<float>& durations) {
    writeBulletLayout(folder, type, durations);
  }
  void writeBulletLayout(ge::restest::TempDir& into, const std::string& type, const std::vector<float>& durations) {
    std::string sequences;
    for (size_t i = 0; i < durations.size(); ++i) {
      const std::string d = std::to_string(durations[i]);
      sequences += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "name": "flight_)" +
                   std::to_string(i) + R"(", "duration": )" + d +
                   R"(, "tracks": [{"node": "shell", "property": "position", "keyframes": [
                       {"time": 0, "value": [0, 0]}, {"time": )" + d + R"(, "value": [300, -900]}]}]})";
    }
    into.write("ccb/Gun/" + type + "/gun_" + type + "_bullet.ccbi",
                 R"({"version": 1, "root": {"class": "GunBullet", "children": [
                     {"class": "Sprite", "id": "shell", "properties": {"spriteFrame": "shell_01.png"}}]},
                   "sequences": [)" + sequences + "]}");
  }

  // Fires `shots` bullets of the gun at once and returns, for each, the
  // seconds until it left its parent (-1: still there after `limit`).
  std::vector<float> flightTimes(DataGunInfo* gun, int shots, float limit) {
    std::vector<ge::RefPtr<GunBullet>> bullets;
    for (int i = 0; i < shots; ++i) {
      GunBullet* bullet = GunBullet::createNode(gun);
      if (bullet == nullptr) {
        ADD_FAILURE() << "no bullet";
        return {};
      }
      parent->addChild(bullet, -1);
      bullet->fire();
      bullets.emplace_back(bullet);
    }
    std::vector<float> times(shots, -1);
    const int frames = static_cast<int>(std::lround(limit / ge::testing::HeadlessDriver::kFrame));
    for (int frame = 1; frame <= frames; ++frame) {
      driver->step(1);
      for (int i = 0; i < shots; ++i) {
        if (times[i] < 0 && bullets[i]->getParent() == nullptr) times[i] = frame * ge::testing::HeadlessDriver::kFrame;
      }
    }
    return times;
  }

  // The duration nearest to `time`, when it is within two frames of it.
  static float matchedDuration(float time, const std::vector<float>& durations) {
    for (float d : durations) {
      if (std::fabs(time - d) <= 2 * ge::testing::HeadlessDriver::kFrame) return d;
    }
    return -1;
  }

  ge::Node* parent = nullptr;
};

TEST_F(GunBulletTest, EveryOrdinaryCategoryHasAShellLayoutOfTwoOrThreeFlights) {
  for (const char* type : {"01", "03", "04", "05", "06", "07"}) {
    SCOPED_TRACE(type);
    GunBullet* bullet = GunBullet::createNode(makeGun(type, 8));
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(bullet->getChildrenCount(), 1u);
    auto* shell = dynamic_cast<ge::Sprite*>(bullet->getChildren().front());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->getSpriteFrameName(), std::string("shell_") + type + ".png");

    parent->addChild(bullet, -1);
    ge::RefPtr<GunBullet> kept(bullet);
    bullet->fire();
    driver->stepSeconds(0.2f);
    EXPECT_NE(shell->getPosition(), ge::Vec2(0, 0)) << "the shell is flying";
    driver->stepSeconds(1.5f);
    EXPECT_EQ(bullet->getParent(), nullptr) << "gone once its flight is over";
  }
}

TEST_F(GunBulletTest, EachOfThreeFlightsIsPickedAboutAThirdOfTheTimeAndEndsTheBulletOnTime) {
  const std::vector<float> durations = {0.4f, 0.6f, 0.8f};
  writeBulletLayout("91", durations);
  const int shots = 300;
  const std::vector<float> times = flightTimes(makeGun("91", 8), shots, 1.0f);

  std::map<float, int> picked;
  for (float time : times) {
    const float d = matchedDuration(time, durations);
    EXPECT_NE(d, -1) << "a bullet left after " << time << " s, which is no flight's duration";
    ++picked[d];
  }
  for (float d : durations) {
    SCOPED_TRACE(d);
    // About 100 each; the bounds are five standard deviations away.
    EXPECT_GE(picked[d], shots * 20 / 100);
    EXPECT_LE(picked[d], shots * 47 / 100);
  }
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(GunBulletTest, ASingleFlightIsAlwaysTheOne) {
  writeBulletLayout("92", {0.5f});
  for (float time : flightTimes(makeGun("92", 8), 20, 1.0f)) EXPECT_EQ(matchedDuration(time, {0.5f}), 0.5f);
}

TEST_F(GunBulletTest, ALayoutWithoutFlightsLeavesAtOnce) {
  writeBulletLayout("93", {});
  log.take();
  const std::vector<float> times = flightTimes(makeGun("93", 8), 1, 0.1f);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0], ge::testing::HeadlessDriver::kFrame) << "already gone at the first frame";
  const std::vector<std::string> lines = log.take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GunBullet: a bullet layout without timelines cannot be fired"),
            lines.end());
}

TEST_F(GunBulletTest, ABulletWhoseScreenGoesFirstGoesWithIt) {
  writeBulletLayout("94", {0.4f});
  GunBullet* bullet = GunBullet::createNode(makeGun("94", 8));
  ASSERT_NE(bullet, nullptr);
  parent->addChild(bullet, -1);
  ge::RefPtr<GunBullet> kept(bullet);
  bullet->fire();
  driver->stepSeconds(0.1f);
  ge::RefPtr<ge::Node> screen(parent);
  parent->removeFromParent();  // the screen ends, and its timers with it
  driver->stepSeconds(0.5f);
  EXPECT_EQ(bullet->getParent(), parent) << "no timer of the bullet ran after its screen went";
}

TEST_F(GunBulletTest, AMissingLayoutGivesNoBullet) {
  EXPECT_EQ(GunBullet::createNode(makeGun("95", 8)), nullptr);
}

TEST_F(GunBulletTest, TheBulletLeavesWithoutALogLine) {
  writeBulletLayout("96", {0.1f});
  flightTimes(makeGun("96", 8), 1, 0.2f);
  ge::AutoreleasePool::current().clear();
  for (const std::string& line : log.take()) EXPECT_NE(line, "~GunBullet");
}

// Counts the reads of each name and lets the engine answer them.
class ReadCounter : public ge::FileReadHook {
 public:
  bool readBytes(const std::string& requested, const std::string&, ge::Data&) override {
    ++reads[requested];
    return false;
  }
  bool readPlist(const std::string&, const std::string&, ge::Data&) override { return false; }
  std::map<std::string, int> reads;
};

TEST_F(GunBulletTest, ItsLayoutIsReadOnceAndAnewWhenTheFileReaderChanges) {
  const std::string file = "ccb/Gun/97/gun_97_bullet.ccbi";
  writeBulletLayout("97", {0.5f});
  ReadCounter counter;
  ge::FileUtils::getInstance()->setReadHook(&counter);
  DataGunInfo* gun = makeGun("97", 8);
  for (float time : flightTimes(gun, 3, 1.0f)) EXPECT_EQ(matchedDuration(time, {0.5f}), 0.5f);
  EXPECT_EQ(counter.reads[file], 1);

  // Other search paths may hold another layout under the same name.
  ge::restest::TempDir other;
  writeBulletLayout(other, "97", {0.2f});
  std::vector<std::string> paths = ge::FileUtils::getInstance()->getSearchPaths();
  paths.insert(paths.begin(), other.path());
  ge::FileUtils::getInstance()->setSearchPaths(paths);
  for (float time : flightTimes(gun, 2, 1.0f)) EXPECT_EQ(matchedDuration(time, {0.2f}), 0.2f);
  EXPECT_EQ(counter.reads[file], 2);
  ge::FileUtils::getInstance()->setReadHook(nullptr);
}

}  // namespace
