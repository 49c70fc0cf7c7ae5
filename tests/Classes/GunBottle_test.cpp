// The bottle mode of the gun screen, built from the generated gun layouts and
// driven frame by frame through the headless engine: the thrower's rhythm and
// conditions, the bottles' flights, the hit test by height, the points that
// fly to the unlock bar, the bomb, the shards and the sounds. The random
// generator is seeded by the tests, so the bottles drawn are known.

#include "Gun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DataManager.h"
#include "GunFire.h"
#include "Loading.h"
#include "QXRandom.h"
#include "RangeTestSupport.h"
#include "widgets/Label.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

// The length of one simulated frame, in seconds. Most timing tolerances below are multiples of it,
// because the tests look at the screen between frames and can know a moment only to about one
// frame.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// The tag of the first bottle a newly opened screen throws. Each throw raises the screen's counter
// by one, so kFirstTag + 1 names the second bottle, and a counter still at kFirstTag means that
// nothing more was thrown.
constexpr int kFirstTag = 1001;
constexpr const char* kType = "01";

// What the thrower draws for one throw, in its order: the bottle, then the spin.
struct ThrowDraws {
  int id;
  float spin;
};

// Must take its random numbers in the same order and with the same formulas as the screen, or
// every expected bottle and spin goes wrong. Draws of 0.35 and 0.5 give bottle 3 (3.85 rounded
// down) and a spin of 1440 + 900 = 2340 degrees.
ThrowDraws drawThrow() {
  const int id = static_cast<int>(std::floor(QXRandom::randomFloat() * 11));
  return {id, 1440 + QXRandom::randomFloat() * 1800};
}

// The draws of the first `throws` throws from `seed`, with no hit in between.
std::vector<ThrowDraws> drawsFrom(long seed, int throws) {
  // Reseeds the one generator that the screen uses too. The generator is left just after the last
  // throw's draws, so a caller who needs a known state afterwards either seeds again or continues
  // from exactly there, as the shard test does.
  srand48(seed);
  std::vector<ThrowDraws> out;
  for (int i = 0; i < throws; ++i) out.push_back(drawThrow());
  return out;
}

// The first seed whose first throws bring bottles that `wanted` accepts.
long seedFor(const std::function<bool(const Ids&)>& wanted, int throws) {
  // Tries seeds upward from 1 and has no limit, so a condition that no sequence of bottles can
  // meet would hang the test. `wanted` may index only the first `throws` ids.
  for (long seed = 1;; ++seed) {
    Ids ids;
    for (const ThrowDraws& d : drawsFrom(seed, throws)) ids.push_back(d.id);
    if (wanted(ids)) return seed;
  }
}
// Remembers the seed found for each bottle id across tests. Only the first request for an id runs
// the search and thereby moves the generator; a later one leaves it alone. Callers therefore seed
// with the result themselves instead of relying on the generator's state.
long seedForFirst(int id) {
  static std::map<int, long> seeds;
  auto [it, added] = seeds.try_emplace(id, 0);
  if (added) it->second = seedFor([id](const Ids& ids) { return ids[0] == id; }, 1);
  return it->second;
}

// Drives the screen in a fixed pattern: open it in bottle mode, throw a chosen bottle, put it at a
// height relative to the muzzle, then shoot or call checkBottleHit(). The outcome is read from the
// screen's children, the logged events, the recorded sounds and the saved score. Bottles that are
// looked at after a hit are held in a RefPtr, since a hit takes them off their parent.
class GunBottleTest : public rangetest::GunScreenTest {
 protected:
  void SetUp() override {
    GunScreenTest::SetUp();
    // The sound checks need this switched on; the test of silent play switches it off again for
    // itself.
    setSetting("isSoundOn", true);
  }

  // Gun 01 of a category "01" of the test's own (the generated layouts of that
  // category fit it), thrown at `throwSpeed`; its gun 02 is still locked, so
  // points count as unlock progress.
  DataGunInfo* gunThrowing(float throwSpeed, int bullets = 8) {
    // Both guns get the same values except for the index and the unlock number. Gun 01 must stay
    // first in the list, because the front of the category's guns is what gets returned.
    ge::ValueVector list;
    for (const auto& [index, unlockAt] : {std::pair{"01", 0}, std::pair{"02", 5000}}) {
      list.emplace_back(ge::ValueMap{{"index", ge::Value(index)},
                                     {"shootMode", ge::Value(0)},
                                     {"shootSpeed", ge::Value(300)},
                                     {"bulletNum", ge::Value(bullets)},
                                     {"unlockBulletNum", ge::Value(unlockAt)},
                                     {"throwSpeed", ge::Value(throwSpeed)}});
    }
    DataGunType* category =
        DataGunType::createWithValueMap(ge::ValueMap{{"type", ge::Value(kType)}, {"guns", ge::Value(list)}});
    categories.emplace_back(category);
    return category->getGuns().front();
  }

  // Opens the range in normal mode, then switches the running screen to the
  // bottle mode, which throws its first bottle at once, drawn from `seed`.
  Gun* openInBottleMode(DataGunInfo* info, long seed = 1) {
    DataManager::setLastGameMode(1);  // an earlier range may have left the bottle mode on
    Gun* gun = openGun(info);
    if (gun == nullptr) return nullptr;
    // Seeded after the range is open and right before the switch, so that nothing drawn while
    // opening can shift the sequence: the first two draws from `seed` belong to the first bottle.
    srand48(seed);
    gun->changeToShootMode(2);
    return gun;
  }
  // The same, with the thrower's first bottle taken away again, so that only
  // the test's own bottles fly.
  Gun* openWithoutBottles(float throwSpeed) {
    // Only the bottle is taken away; the thrower keeps its rhythm and is next due three seconds
    // after the switch. Tests that must see no foreign bottle have to finish before that. The
    // counter stays at kFirstTag, so the first bottle of the test's own gets the tag after it.
    Gun* gun = openInBottleMode(gunThrowing(throwSpeed));
    if (gun != nullptr) latestBottle(gun)->removeFromParent();
    return gun;
  }
  // Steps one frame after the pop so that the scene change is carried out before a loop opens its
  // next range.
  void leave() {
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }

  // Throws one more bottle, of the given id, now.
  static ge::Sprite* throwBottle(Gun* gun, int id) {
    // Seeding on each call fixes the id and also the spin and whatever a hit draws afterwards, so
    // a throw of the same id repeats exactly.
    srand48(seedForFirst(id));
    gun->playBottleAnimation();
    // Read after the throw, because the throw moves the counter on to the new bottle's tag.
    ge::Sprite* bottle = latestBottle(gun);
    EXPECT_NE(bottle, nullptr);
    // A fatal ASSERT cannot be used in a function that returns a value, so the null case is
    // reported by the EXPECT above and then stepped around here.
    if (bottle != nullptr) {
      EXPECT_EQ(bottle->getName(), std::to_string(id));
    }
    return bottle;
  }
  // Gives null when no child has the tag, for instance after a hit, and also when the child is not
  // a sprite.
  static ge::Sprite* bottleTagged(Gun* gun, int tag) { return dynamic_cast<ge::Sprite*>(gun->getChildByTag(tag)); }
  static ge::Sprite* latestBottle(Gun* gun) { return bottleTagged(gun, gun->getBottleTagCounter()); }

  // The height of the fire node's origin in world coordinates. The tests set and compare bottle
  // positions, which are relative to the screen node, with it directly, so both spaces must agree
  // in height.
  static float muzzleHeight(Gun* gun) { return gun->getGunFire()->convertToWorldSpace(Vec2::ZERO).y; }
  // Puts the bottle `above` points over the muzzle's height (under it when negative).
  static void placeAboveMuzzle(Gun* gun, ge::Sprite* bottle, float above, float x = 500) {
    bottle->setPosition(x, muzzleHeight(gun) + above);
  }

  // Point labels are told from the screen's other labels by their font alone. A further direct
  // child in this font would be counted as points.
  static std::vector<ge::Label*> pointLabels(Gun* gun) {
    std::vector<ge::Label*> out;
    for (ge::Node* child : gun->getChildren()) {
      auto* label = dynamic_cast<ge::Label*>(child);
      if (label != nullptr && label->getFontFile() == "PortagoITC TT.ttf") out.push_back(label);
    }
    return out;
  }
  static Strings texts(const std::vector<ge::Label*>& labels) {
    Strings out;
    for (const ge::Label* label : labels) out.push_back(label->getString());
    return out;
  }
  static void removePointLabels(Gun* gun) {
    // pointLabels() returns a separate list, so removing the labels does not disturb the children
    // being walked through.
    for (ge::Label* label : pointLabels(gun)) label->removeFromParent();
  }

  // The frame numbers the bottle `name` has in the sheet, among 1 to 20.
  static std::vector<int> shardFrameNumbers(const std::string& name) {
    std::vector<int> out;
    for (int i = 1; i <= 20; ++i) {
      if (shardFrame(name, i) != nullptr) out.push_back(i);
    }
    return out;
  }
  // Gives null for a number the sheet lacks; bottle 3 and number 1 look up "broken_3_1.png".
  static ge::SpriteFrame* shardFrame(const std::string& name, int i) {
    return ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("broken_" + name + "_" + std::to_string(i) +
                                                                     ".png");
  }
  // The shards of bottle `name` on the screen, in the order they were added, with their numbers.
  static std::vector<std::pair<int, ge::Sprite*>> shards(Gun* gun, const std::string& name) {
    std::vector<std::pair<int, ge::Sprite*>> out;
    for (ge::Node* child : gun->getChildren()) {
      auto* sprite = dynamic_cast<ge::Sprite*>(child);
      if (sprite == nullptr) continue;
      for (int i = 1; i <= 20; ++i) {
        // The null check matters: shardFrame() is null for a missing number, and a sprite without
        // a frame would otherwise match each gap in the sheet.
        if (sprite->getSpriteFrame() != nullptr && sprite->getSpriteFrame() == shardFrame(name, i)) {
          out.emplace_back(i, sprite);
        }
      }
    }
    return out;
  }
  // Finds the bomb's flash by its pure red colour. Null means there is none, which is how the bomb
  // test notices that the flash has ended.
  static ge::LayerColor* redFlash(Gun* gun) {
    for (ge::Node* child : gun->getChildren()) {
      auto* layer = dynamic_cast<ge::LayerColor*>(child);
      if (layer != nullptr && layer->getColor() == ge::Color3B(255, 0, 0)) return layer;
    }
    return nullptr;
  }

  static int score() { return DataManager::getUnlockScoreForGunType(kType); }
  // The values saved under this category's score key, in the order written. It shows how often the
  // score was saved as well as the result.
  Strings scoreWrites() const {
    Strings out;
    for (const auto& [key, value] : writes) {
      if (key == std::string("unlockScore_") + kType) out.push_back(value);
    }
    return out;
  }
  Strings eventsNamed(const std::string& name) {
    Strings out;
    for (const std::string& e : events()) {
      // Accepts the bare name or the name followed by a space and its parameters. "throwOneBottle"
      // thus finds "throwOneBottle bottleId 3" but not an event whose name merely begins the same
      // way.
      if (e == name || e.rfind(name + " ", 0) == 0) out.push_back(e);
    }
    return out;
  }
  // When the effect `id` was stopped, in seconds since the start.
  std::vector<double> stopTimes(unsigned id) const {
    std::vector<double> out;
    for (const rangetest::TimedSound& s : sounds) {
      if (s.event.action == ge::AudioEvent::Action::Stop && s.event.id == id) out.push_back(s.time);
    }
    return out;
  }
  static bool isPlaying(unsigned id) { return ge::AudioEngine::getInstance()->isEffectPlaying(id); }
};

// --- throwing ---------------------------------------------------------------------------

struct FlightCase {
  // The same flight at another speed: the peak and the landing place stay nearly the same, while
  // the number of frames shrinks with the square root of the throw speed.
  float throwSpeed;
  float peak;
  int peakFrame;
  int landFrame;  // the first frame at or below the bottom edge
  float landX;
};

TEST_F(GunBottleTest, ABottleArcsFromTheCornerToItsPeakAndBackToTheBottomInFramesSetByTheThrowSpeed) {
  // At speed 1 the bottle moves 375 / 75 = 5 points sideways per frame. At speed 4 it moves 370 /
  // 37 = 10, twice as much, and so lands in about half the frames.
  const FlightCase cases[] = {{1, 682, 38, 75, 375}, {4, 663, 19, 37, 370}};
  for (const FlightCase& c : cases) {
    SCOPED_TRACE("throwSpeed " + std::to_string(c.throwSpeed));
    Gun* gun = openInBottleMode(gunThrowing(c.throwSpeed));
    ASSERT_NE(gun, nullptr);
    ge::Sprite* bottle = latestBottle(gun);
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(bottle->getPosition(), Vec2::ZERO) << "thrown from the screen's origin";

    float peak = 0;
    int peakFrame = 0;
    int landFrame = 0;
    // Ends at the first landing. If the bottle does not come down within 200 frames, landFrame
    // stays 0 and the comparison below fails instead of the loop running on.
    for (int frame = 1; frame <= 200 && landFrame == 0; ++frame) {
      run(kFrame);
      const float y = bottle->getPositionY();
      if (y > peak) {
        peak = y;
        peakFrame = frame;
      }
      if (y <= 0) landFrame = frame;
    }
    EXPECT_NEAR(peak, c.peak, 1.0);
    // Around the top the height hardly changes from one frame to the next, so rounding may move
    // the highest frame by one either way.
    EXPECT_NEAR(peakFrame, c.peakFrame, 1);
    EXPECT_EQ(landFrame, c.landFrame);
    EXPECT_NEAR(bottle->getPositionX(), c.landX, 1.0);
    leave();
  }
}

TEST_F(GunBottleTest, ABottleLeavesTheScreenWhenItsFiveSecondPathEnds) {
  Gun* gun = openInBottleMode(gunThrowing(1));
  ASSERT_NE(gun, nullptr);
  // Keeps the sprite alive after it has left the screen, so that its parent and last position can
  // still be read.
  const ge::RefPtr<ge::Sprite> bottle(latestBottle(gun));
  ASSERT_TRUE(bottle);
  // runUntil() gives the seconds waited, or a negative number when the limit passes first. A
  // bottle that stays would therefore fail the comparison with 5.0.
  const double gone = runUntil([&] { return bottle->getParent() == nullptr; }, 6);
  EXPECT_NEAR(gone, 5.0, 2 * kFrame);
  EXPECT_LT(bottle->getPositionY(), -1000) << "long out of sight through the bottom";
}

TEST_F(GunBottleTest, EachThrowDrawsItsBottleThenItsSpinAndTagsNamesAndPlacesTheSprite) {
  const long seed = 7;
  // Worked out before the screen opens, which then seeds the same value and repeats these draws.
  // This holds for both throws because no bottle is hit between them; a hit would use up draws for
  // its shards.
  const std::vector<ThrowDraws> draws = drawsFrom(seed, 2);
  Gun* gun = openInBottleMode(gunThrowing(4), seed);  // a spin of 5 / sqrt(4) s
  ASSERT_NE(gun, nullptr);
  ge::Sprite* first = bottleTagged(gun, kFirstTag);
  ASSERT_NE(first, nullptr);
  const std::string name = std::to_string(draws[0].id);
  EXPECT_EQ(first->getName(), name);
  const ge::SpriteFrameCache* frames = ge::SpriteFrameCache::getInstance();
  EXPECT_EQ(first->getSpriteFrame(), frames->getSpriteFrameByName("bottle_" + name + ".png"));
  EXPECT_EQ(first->getParent(), gun);
  EXPECT_EQ(first->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(first->getScale(), 1.5f);

  // One frame past the end of the spin and still ahead of the next throw at three seconds, so the
  // rotation read here is the full angle drawn.
  run(2.5 + kFrame);
  EXPECT_NEAR(first->getRotation(), draws[0].spin, 0.01);
  ASSERT_GE(runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + 1; }, 1), 0);
  ge::Sprite* second = bottleTagged(gun, kFirstTag + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getName(), std::to_string(draws[1].id));
  EXPECT_EQ(eventsNamed("throwOneBottle"), (Strings{"throwOneBottle bottleId " + name,
                                                    "throwOneBottle bottleId " + std::to_string(draws[1].id)}));
}

TEST_F(GunBottleTest, WhileThePlayerCanShootABottleComesAtOnceAndThenEveryThreeSeconds) {
  Gun* gun = openInBottleMode(gunThrowing(1));
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->getBottleTagCounter(), kFirstTag);
  // The throw made by the switch itself counts as time zero, since it happens before the first
  // frame is run.
  std::vector<double> times{0};
  int last = kFirstTag;
  const double start = elapsed;
  // Long enough for the throws at 0, 3, 6 and 9 seconds and too short for the one at 12, hence
  // exactly four.
  while (elapsed - start < 9.5) {
    run(kFrame);
    if (gun->getBottleTagCounter() != last) {
      times.push_back(elapsed - start);
      last = gun->getBottleTagCounter();
    }
  }
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 3.0 * i, 1.5 * kFrame) << i;
}

struct HoldCase {
  // One condition that stops the thrower: `hold` brings it about after the first bottle has been
  // thrown, and `release` ends it.
  const char* what;
  std::function<void(Gun*)> hold;
  std::function<void(Gun*)> release;
};

TEST_F(GunBottleTest, NoBottleComesWhileTheReloadLayerIsOpenOrTheMagazineIsEmptyAndOneComesWithinHalfASecondAfter) {
  const HoldCase cases[] = {
      {"reload layer open", [](Gun* g) { g->getPlaySetting()->setReloadLayerVisible(true); },
       [](Gun* g) { g->getPlaySetting()->setReloadLayerVisible(false); }},
      {"magazine empty",
       [](Gun* g) {
         while (!g->getLoadBullet()->isBulletEmpty()) g->getLoadBullet()->fireOneBullet();
       },
       [](Gun* g) { g->getLoadBullet()->reload(); }},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    Gun* gun = openInBottleMode(gunThrowing(1));
    ASSERT_NE(gun, nullptr);
    c.hold(gun);
    // Passes the throws that would be due at 3 and 6 seconds. An unchanged counter shows that both
    // were held back.
    run(7.2);
    EXPECT_EQ(gun->getBottleTagCounter(), kFirstTag);
    c.release(gun);
    const double wait = runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + 1; }, 1);
    // Checked apart from the upper limit, because the negative result of a timeout would pass that
    // one.
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, 0.5 + kFrame);
    // Measured from the delayed throw: the three seconds start anew there and do not return to the
    // times of the old rhythm.
    const double next = runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + 2; }, 4);
    EXPECT_NEAR(next, 3.0, 1.5 * kFrame) << "back to the rhythm of three seconds";
    leave();
  }
}

TEST_F(GunBottleTest, AfterTheMagazineEmptiesBottlesWaitThroughTheReloadLayerAndComeWithinHalfASecondOfTheReload) {
  Gun* gun = openInBottleMode(gunThrowing(1, 2));
  ASSERT_NE(gun, nullptr);
  // Two taps empty the magazine of two through the real shooting path, unlike the held cases
  // above, which take the rounds straight from the magazine.
  for (int shot = 0; shot < 2; ++shot) {
    tapAt(kOnGun);
    run(0.3);
  }
  ASSERT_TRUE(gun->getLoadBullet()->isBulletEmpty());
  // Covers two throws that would have been due and gives the reload layer time to open by itself.
  run(8);
  EXPECT_TRUE(gun->getPlaySetting()->isReloadLayerVisible());
  EXPECT_EQ(gun->getBottleTagCounter(), kFirstTag);

  gun->getPlaySetting()->onReloadBtn(nullptr, ge::Control::EventType::TOUCH_UP_INSIDE);
  ASSERT_GE(runUntil([&] { return !gun->getPlaySetting()->isReloadLayerVisible(); }, 1), 0);
  EXPECT_FALSE(gun->getLoadBullet()->isBulletEmpty());
  // The wait counts from the moment the layer is gone, not from the press of the button, since an
  // open layer still holds the thrower back.
  const double wait = runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + 1; }, 1);
  EXPECT_GE(wait, 0);
  EXPECT_LE(wait, 0.5 + kFrame);
}

TEST_F(GunBottleTest, BackInNormalModeNoMoreBottlesComeButThoseInTheAirFlyOnAndCanStillBeHit) {
  // Asks for bottle 3 because a bomb, id 0, would give no points label and a different event when
  // hit.
  Gun* gun = openInBottleMode(gunThrowing(1), seedForFirst(3));
  ASSERT_NE(gun, nullptr);
  const ge::RefPtr<ge::Sprite> bottle(latestBottle(gun));
  run(0.1);
  gun->onChangeToNormalMode(nullptr, ge::Control::EventType::TOUCH_UP_INSIDE);

  const float muzzle = muzzleHeight(gun);
  // Waits for the flying bottle to come near the muzzle's height. Twenty points is well within the
  // 80 that the hit test accepts, so the tap must hit.
  ASSERT_GE(runUntil([&] { return std::fabs(bottle->getPositionY() - muzzle) < 20; }, 2), 0);
  EXPECT_EQ(bottle->getParent(), gun) << "still flying";
  tapAt(kOnGun);
  EXPECT_EQ(bottle->getParent(), nullptr);
  EXPECT_EQ(pointLabels(gun).size(), 1u);
  EXPECT_EQ(eventsNamed("hitOneBottle").size(), 1u);

  // Two throws would have come in this time in bottle mode, so the unchanged counter shows that
  // the thrower has stopped.
  run(7);
  EXPECT_EQ(gun->getBottleTagCounter(), kFirstTag);
}

// --- the hit test --------------------------------------------------------------------------

struct DistanceCase {
  float above;       // the bottle over the muzzle's height, in points
  const char* text;  // the points shown at throwSpeed 1; null: no hit
};

TEST_F(GunBottleTest, AShotScoresTheLevelOfTheBottlesVerticalDistanceToTheMuzzle) {
  // The distance counts without its sign, and each limit belongs to the lower level: under 5
  // points gives 10, under 10 gives 9, under 20 gives 8, under 30 gives 7, under 40 gives 6 and
  // under 80 gives 5. From 80 on the shot misses.
  const DistanceCase cases[] = {{0, "10"},      {4.9f, "10"},  {-4.9f, "10"}, {5, "9"},      {9.99f, "9"},
                                {10, "8"},      {20, "7"},     {30, "6"},     {39.9f, "6"},  {40, "5"},
                                {79.9f, "5"},   {-79.9f, "5"}, {80, nullptr}, {-80, nullptr}, {300, nullptr}};
  // One screen serves all the cases. No frame is run in the loop, so the thrower adds no bottle
  // and nothing moves from where it is put.
  Gun* gun = openWithoutBottles(1);
  ASSERT_NE(gun, nullptr);
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.above));
    const ge::RefPtr<ge::Sprite> bottle(throwBottle(gun, 3));
    ASSERT_TRUE(bottle);
    placeAboveMuzzle(gun, bottle.get(), c.above);
    // Adding the offset to the muzzle's height and subtracting it again may round. A distance of
    // 4.9999 instead of 5 would score 10 and not 9, so whole distances are checked before the
    // shot.
    const float distance = std::fabs(muzzleHeight(gun) - bottle->getPositionY());
    if (c.above == std::round(c.above)) {
      ASSERT_EQ(distance, std::fabs(c.above)) << "a boundary must be exact";
    }
    // Drops the events and sounds of the throw, so that what is compared below comes from the hit
    // alone.
    forgetOutput();

    gun->checkBottleHit();
    if (c.text != nullptr) {
      EXPECT_EQ(bottle->getParent(), nullptr);
      EXPECT_EQ(bottle->getName(), "hitted");
      // A hit must also end the flight and the spin; the test's own reference keeps the sprite
      // alive, so leftover actions would show here.
      EXPECT_EQ(bottle->getNumberOfRunningActions(), 0u);
      EXPECT_EQ(texts(pointLabels(gun)), Strings{c.text});
      EXPECT_EQ(events(), Strings{std::string("hitOneBottle point ") + c.text});
      EXPECT_EQ(playedFiles(), Strings{"hitted_1.mp3"});
    } else {
      EXPECT_EQ(bottle->getParent(), gun);
      EXPECT_EQ(bottle->getName(), "3");
      EXPECT_TRUE(pointLabels(gun).empty());
      EXPECT_TRUE(events().empty());
      EXPECT_TRUE(sounds.empty());
      // Takes the missed bottle away so that the next case's shot has only its own bottle to
      // judge.
      bottle->removeFromParent();
    }
    removePointLabels(gun);
  }
}

TEST_F(GunBottleTest, OneShotHitsEveryBottleLevelWithTheMuzzleWhereverItIsAcrossTheScreen) {
  Gun* gun = openWithoutBottles(1);
  ASSERT_NE(gun, nullptr);
  const ge::RefPtr<ge::Sprite> left(throwBottle(gun, 3));
  const ge::RefPtr<ge::Sprite> right(throwBottle(gun, 5));
  // Two points above scores 10 and 25 below scores 7, at opposite sides of the screen, which shows
  // that only the height counts.
  placeAboveMuzzle(gun, left.get(), 2, 60);
  placeAboveMuzzle(gun, right.get(), -25, 1200);
  forgetOutput();

  tapAt(kOnGun);
  EXPECT_EQ(roundsFired(gun), 1);
  EXPECT_EQ(left->getParent(), nullptr);
  EXPECT_EQ(right->getParent(), nullptr);
  Strings shown = texts(pointLabels(gun));
  // The order of the labels is not part of the rule. As text, "10" sorts before "7".
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Strings{"10", "7"}));
  EXPECT_EQ(eventsNamed("hitOneBottle").size(), 2u);
}

TEST_F(GunBottleTest, OnlyTheFiveMostRecentThrowsAreLookedAtAndABottleNamedHittedIsSkipped) {
  Gun* gun = openWithoutBottles(1);
  ASSERT_NE(gun, nullptr);
  std::vector<ge::RefPtr<ge::Sprite>> thrown;
  for (int i = 0; i < 6; ++i) {
    thrown.emplace_back(throwBottle(gun, 1));
    placeAboveMuzzle(gun, thrown.back().get(), 0, 100.0f + 150 * i);
  }
  // Six throws leave bottles 1 to 5 within the reach of the hit test. Renaming number 4 makes it
  // look already hit, so 1, 2, 3 and 5 remain, which gives four labels.
  thrown[4]->setName("hitted");

  gun->checkBottleHit();
  EXPECT_EQ(thrown[0]->getParent(), gun) << "six throws ago";
  EXPECT_EQ(thrown[4]->getParent(), gun) << "named as hit already";
  for (int i : {1, 2, 3, 5}) EXPECT_EQ(thrown[i]->getParent(), nullptr) << i;
  EXPECT_EQ(pointLabels(gun).size(), 4u);
}

// --- points -----------------------------------------------------------------------------------

struct PointsCase {
  float throwSpeed;
  float above;
  const char* text;
  int points;
};

TEST_F(GunBottleTest, AHitIsWorthItsLevelTimesTheRoundedUpSquareOfTheThrowSpeedAndShowsBoth) {
  // The factor is the square of the throw speed rounded up: 1.5 gives 2.25, so 3, and a level of
  // 10 becomes 30. A factor of 1 is left out of the text. At speed 2 and a distance of 25 the
  // result is 7 times 4, or 28.
  const PointsCase cases[] = {{1, 0, "10", 10},     {1, 25, "7", 7},     {1.5f, 0, "10x3", 30},
                              {2, 0, "10x4", 40},   {2, 25, "7x4", 28},  {4, 0, "10x16", 160}};
  for (const PointsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.throwSpeed) + " / " + c.text);
    Gun* gun = openWithoutBottles(c.throwSpeed);
    ASSERT_NE(gun, nullptr);
    placeAboveMuzzle(gun, throwBottle(gun, 4), c.above);
    const int before = score();
    forgetOutput();

    gun->checkBottleHit();
    const std::vector<ge::Label*> labels = pointLabels(gun);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), c.text);
    // The label carries the product as its tag, while its text shows the two factors.
    EXPECT_EQ(labels[0]->getTag(), c.points);
    EXPECT_EQ(events(), Strings{std::string("hitOneBottle point ") + c.text});
    // This run and the next one lie on either side of the one-second flight: at 0.9 seconds the
    // score is unchanged, at 1.1 the points are in, saved by a single write.
    run(0.9);
    EXPECT_EQ(score(), before) << "the points count once they reach the bar";
    run(0.2);
    EXPECT_TRUE(pointLabels(gun).empty());
    EXPECT_EQ(score(), before + c.points);
    EXPECT_EQ(scoreWrites(), Strings{std::to_string(before + c.points)});
    leave();
  }
}

TEST_F(GunBottleTest, ThePointsLabelFliesFromTheBottleToTheBarsCentreGrowingThenShrinkingAndGoesAfterOneSecond) {
  Gun* gun = openWithoutBottles(1);
  ASSERT_NE(gun, nullptr);
  ge::Sprite* bottle = throwBottle(gun, 6);
  placeAboveMuzzle(gun, bottle, 0, 900);
  // Copied before the hit, which takes the bottle off the screen; the plain pointer is not to be
  // used after that.
  const Vec2 start = bottle->getPosition();
  gun->checkBottleHit();

  const std::vector<ge::Label*> labels = pointLabels(gun);
  ASSERT_EQ(labels.size(), 1u);
  ge::Label* label = labels[0];
  EXPECT_FLOAT_EQ(label->getFontSize(), 48);
  EXPECT_EQ(label->getTextColor(), ge::Color4B(71, 173, 255, 255));
  EXPECT_EQ(label->getPosition(), start);
  EXPECT_FLOAT_EQ(label->getScale(), 1);

  const Loading* bar = gun->getLoadingBarNode();
  // The bar's position is taken as its lower left corner, so half of its size is added to reach
  // the centre.
  const Vec2 barCentre = bar->getPosition() + Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2);
  run(0.5 + kFrame);
  EXPECT_NEAR(label->getPositionX(), barCentre.x, 0.01);
  EXPECT_NEAR(label->getPositionY(), barCentre.y, 0.01);
  EXPECT_NEAR(label->getScale(), 1.5, 0.01);
  run(0.5 - 2 * kFrame);
  ASSERT_EQ(pointLabels(gun).size(), 1u);
  // In the second half the scale falls from 1.5 to 0.2, a drop of 1.3 over half a second. With a
  // tenth of that time left it would be 0.2 + 0.13 = 0.33.
  EXPECT_NEAR(label->getScale(), 0.2 + 1.3 * (2 * kFrame / 0.5), 0.01) << "two frames before the end";
  const int before = score();
  run(2 * kFrame);
  EXPECT_TRUE(pointLabels(gun).empty());
  EXPECT_EQ(score(), before + 10);
}

// --- the bomb ------------------------------------------------------------------------------------

TEST_F(GunBottleTest, HittingTheBombFlashesTheWindowRedCutsItsFuseAndTakesFiftyPoints) {
  // Two window widths show that the flash takes its size from the window and not from a fixed
  // width.
  for (float width : {1280.0f, 1440.0f}) {
    SCOPED_TRACE("window " + std::to_string(width));
    // The old driver is destroyed first. Assigning the new one directly would build it while the
    // old one still existed.
    driver.reset();
    driver = std::make_unique<ge::testing::HeadlessDriver>(ge::Size{width, 720});
    // Starts from a known score of 20, so the bomb's 50 points lead to -30 and show that the score
    // may fall below zero.
    DataManager::resetUnlockScoreForGunType(kType);
    DataManager::addUnlockScoreForType(kType, 20);
    Gun* gun = openWithoutBottles(1);
    ASSERT_NE(gun, nullptr);
    const ge::RefPtr<ge::Sprite> bomb(throwBottle(gun, 0));
    const unsigned fuse = gun->getFuseSoundId();
    ASSERT_TRUE(isPlaying(fuse));
    placeAboveMuzzle(gun, bomb.get(), 3);
    forgetOutput();

    gun->checkBottleHit();
    EXPECT_EQ(playedFiles(), Strings{"Bomb-explode.ogg"});
    EXPECT_EQ(stopTimes(fuse).size(), 1u);
    EXPECT_EQ(bomb->getParent(), nullptr);
    EXPECT_EQ(bomb->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(pointLabels(gun).empty());
    EXPECT_EQ(events(), Strings{"hitOneBomb"});
    // No frame has run since the hit: the loss counts at once, whereas points won have to fly to
    // the bar first.
    EXPECT_EQ(score(), -30);
    EXPECT_EQ(scoreWrites(), Strings{"-30"});

    ge::LayerColor* flash = redFlash(gun);
    ASSERT_NE(flash, nullptr);
    // The flash starts invisible, is full after 0.3 seconds, stays so for about 0.2 and needs
    // another 0.3 to go, about 0.8 seconds in all.
    EXPECT_EQ(flash->getOpacity(), 0);
    EXPECT_EQ(flash->getContentSize(), ge::Size(width, 720));
    EXPECT_EQ(flash->getPosition(), Vec2::ZERO);
    run(0.3 + kFrame);
    EXPECT_EQ(flash->getOpacity(), 255);
    run(0.2);
    EXPECT_EQ(flash->getOpacity(), 255);
    const double gone = runUntil([&] { return redFlash(gun) == nullptr; }, 1);
    EXPECT_NEAR(gone, 0.3, 1.5 * kFrame);
    leave();
  }
}

// --- shards ------------------------------------------------------------------------------------------

TEST_F(GunBottleTest, ABrokenBottleScattersEveryShardFrameItHasUpToTwentySkippingTheMissingNumbers) {
  const struct {
    int id;
    bool gaps;  // what the sheet holds for it
  } cases[] = {{2, true}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("bottle " + std::to_string(c.id));
    const std::string name = std::to_string(c.id);
    Gun* gun = openWithoutBottles(1);  // it loads the sheet
    ASSERT_NE(gun, nullptr);
    const std::vector<int> numbers = shardFrameNumbers(name);
    ASSERT_FALSE(numbers.empty());
    // Makes sure the sheet really has the kind of numbering the case is about. Numbers 1, 2 and 4
    // span four places but are only three, so they have a gap; a sheet that starts above 1 counts
    // as one too.
    ASSERT_EQ(numbers.back() - numbers.front() + 1 > static_cast<int>(numbers.size()) || numbers.front() > 1, c.gaps);
    // The shards draw after the throw's two draws: vx, vy and the turn for each.
    drawsFrom(seedForFirst(c.id), 1);
    std::vector<std::array<float, 3>> draws;
    for (size_t i = 0; i < numbers.size(); ++i) {
      // Each draw is a statement of its own to keep the order fixed. Three draws of 0.5 give a
      // sideways speed of 0, an upward speed of 7.5 and a turn of 540 degrees. A number missing
      // from the sheet uses up no draws.
      const float vx = 3 - 6 * QXRandom::randomFloat();
      const float vy = 5 + 5 * QXRandom::randomFloat();
      draws.push_back({vx, vy, 360 + 360 * QXRandom::randomFloat()});
    }
    ge::Sprite* bottle = throwBottle(gun, c.id);  // seeds the generator again
    placeAboveMuzzle(gun, bottle, 0, 700);
    const Vec2 p = bottle->getPosition();

    gun->checkBottleHit();
    const std::vector<std::pair<int, ge::Sprite*>> flying = shards(gun, name);
    std::vector<int> shown;
    for (const auto& [number, shard] : flying) {
      shown.push_back(number);
      EXPECT_EQ(shard->getPosition(), p);
      EXPECT_EQ(shard->getLocalZOrder(), -1);
    }
    EXPECT_EQ(shown, numbers);
    ASSERT_EQ(flying.size(), draws.size());

    run(kFrame);
    for (size_t i = 0; i < flying.size(); ++i) {
      EXPECT_NEAR(flying[i].second->getPositionX(), p.x + draws[i][0], 1e-3) << i;
      // The first frame already includes one step of gravity: a shard with an upward speed of 7.5
      // rises 6.52 points.
      EXPECT_NEAR(flying[i].second->getPositionY(), p.y + draws[i][1] - 0.98f, 1e-3) << i;
    }
    run(1.5);
    for (size_t i = 0; i < flying.size(); ++i) EXPECT_NEAR(flying[i].second->getRotation(), draws[i][2], 0.01) << i;
    // The time already run is added back below, since the five seconds count from the hit.
    const double gone = runUntil([&] { return shards(gun, name).empty(); }, 4);
    EXPECT_NEAR(gone + 1.5 + kFrame, 5.0, 2 * kFrame) << "the shards go when their path ends";
    leave();
  }
}

// --- sounds --------------------------------------------------------------------------------------------

TEST_F(GunBottleTest, EveryThrowPlaysItsWhooshAndTheBombsThrowLightsAFuseWhoseIdIsKept) {
  // Picks a seed with an ordinary bottle first and the bomb second, so the fuse id can be seen
  // before and after a fuse is lit.
  Gun* gun = openInBottleMode(gunThrowing(1), seedFor([](const Ids& ids) { return ids[0] != 0 && ids[1] == 0; }, 2));
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(playedFiles(), Strings{"throw_bottle.ogg"});
  EXPECT_EQ(gun->getFuseSoundId(), 1u);
  ASSERT_GE(runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + 1; }, 3.5), 0);
  EXPECT_EQ(playedFiles(), (Strings{"throw_bottle.ogg", "throw_bottle.ogg", "Bomb-Fuse.ogg"}));
  // The fuse is started after the whoosh, so the last sound played is the one whose id must be
  // kept.
  EXPECT_EQ(gun->getFuseSoundId(), played.back().id);
  for (const ge::AudioEvent& e : played) {
    EXPECT_FALSE(e.loop);
    EXPECT_FLOAT_EQ(e.pitch, 1.0f);
    EXPECT_FLOAT_EQ(e.pan, 0.0f);
    EXPECT_FLOAT_EQ(e.gain, 1.0f);
  }
}

struct FuseCase {
  const char* what;
  std::function<bool(const Ids&)> bottles;
  int bombThrow;       // 0: the thrower's first throw, at the switch; 1: three seconds later
  double cutAfterFuse;  // seconds
};

TEST_F(GunBottleTest, TheFuseIsCutByTheNextThrowOrByAnyBottlesEndWhicheverComesFirst) {
  // In the first case the bomb's own path would last five seconds, but the throw at three comes
  // earlier. In the second the fuse is lit at three seconds, and the ordinary bottle thrown at
  // zero ends at five and one frame, about two seconds later and ahead of the throw at six.
  const FuseCase cases[] = {
      {"the next throw", [](const Ids& ids) { return ids[0] == 0; }, 0, 3.0},
      {"the end of the bottle thrown before", [](const Ids& ids) { return ids[0] != 0 && ids[1] == 0; }, 1,
       5.0 + kFrame - 3.0},
  };
  for (const FuseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Gun* gun = openInBottleMode(gunThrowing(1), seedFor(c.bottles, 2));
    ASSERT_NE(gun, nullptr);
    if (c.bombThrow > 0) {
      ASSERT_GE(runUntil([&] { return gun->getBottleTagCounter() == kFirstTag + c.bombThrow; }, 3.5), 0);
    }
    ASSERT_EQ(bottleTagged(gun, kFirstTag + c.bombThrow)->getName(), "0");
    const unsigned fuse = gun->getFuseSoundId();
    ASSERT_TRUE(isPlaying(fuse));
    const double lit = playTimes("Bomb-Fuse.ogg").back();

    // In the second case this also takes in the throw at six seconds, which must not add another
    // stop of the same fuse. In the first case it ends before the bomb's own path does.
    run(3.5);
    const std::vector<double> stops = stopTimes(fuse);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(stops[0] - lit, c.cutAfterFuse, 1.5 * kFrame);
    leave();
  }
}

TEST_F(GunBottleTest, WithSoundOffNothingIsStartedOrStoppedAndTheFuseIdKeepsItsLastValue) {
  setSetting("isSoundOn", false);
  Gun* gun = openWithoutBottles(1);
  ASSERT_NE(gun, nullptr);
  throwBottle(gun, 0);
  EXPECT_EQ(gun->getFuseSoundId(), 1u);
  EXPECT_TRUE(sounds.empty());

  setSetting("isSoundOn", true);
  // Thrown with sound on to have a real fuse burning. The silent throws and hits that follow would
  // each have cut it if sound were still on.
  throwBottle(gun, 0);
  const unsigned fuse = gun->getFuseSoundId();
  ASSERT_TRUE(isPlaying(fuse));
  setSetting("isSoundOn", false);
  forgetOutput();

  ge::Sprite* bomb = throwBottle(gun, 0);
  EXPECT_EQ(gun->getFuseSoundId(), fuse);
  placeAboveMuzzle(gun, bomb, 0);
  gun->checkBottleHit();
  // An ordinary bottle as well, because its hit takes a different path from the bomb's and must be
  // silent too.
  placeAboveMuzzle(gun, throwBottle(gun, 7), 0);
  gun->checkBottleHit();
  EXPECT_TRUE(isPlaying(fuse)) << "neither the throw nor the hits stopped it";
  run(6);  // bottles end, the thrower throws again
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(gun->getFuseSoundId(), fuse);
}

// Audio ids start at 1, so the fuse id's starting value is a real sound's id.
TEST_F(GunBottleTest, TheFirstThrowLeavesAloneTheSoundThatHadTheFirstAudioId) {
  Gun* gun = openGun(gunThrowing(1));
  ASSERT_NE(gun, nullptr);
  // Shooting in normal mode makes the shot's sound the first one played, so it gets id 1, the same
  // number the fuse id holds before any fuse is lit.
  tapAt(kOnGun);
  ASSERT_FALSE(played.empty());
  ASSERT_EQ(played.front().id, 1u);
  ASSERT_TRUE(isPlaying(1));

  // The switch throws a bottle, and a throw cuts the previous fuse. With no fuse lit yet, it must
  // not take the starting value 1 for one and silence the shot.
  gun->changeToShootMode(2);
  EXPECT_TRUE(isPlaying(1));
  EXPECT_TRUE(stopTimes(1).empty());
}

}  // namespace
