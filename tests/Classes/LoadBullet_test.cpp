// The magazine row built from the real bullet sheet, in a running scene:
// its geometry, what each shot hides, the empty magazine's blinking or
// refill, the reload requests, the touch area and the revolver hook.

#include "LoadBullet.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "RangePartsFixture.h"
#include "resources/UserDefault.h"
#include "widgets/Sprite.h"

namespace {

// The size of one slot as the tests expect it: a row of eight rounds is 288 wide and 80 high.
constexpr float kSlotWidth = 36;
constexpr float kSlotHeight = 80;

// Stands in for the revolver's magazine: records the touches on its row.
class RecordingMagazine : public LoadBullet {
 public:
  static RecordingMagazine* create() { return ge::createRef<RecordingMagazine>(); }
  // Doesn't call the base version, so a touch leaves nothing behind but this count.
  void onBulletContainerTouched() override { ++touched; }
  int touched = 0;
};

// The gun maker, the frame driver, the recorded ad positions, the written keys and the log used
// below come with the range fixture. The helpers here read the magazine through its container node
// alone.
class LoadBulletTest : public rangetest::RangeTest {
 protected:
  // listedBullets is what the gun's data says. The magazine caps it at 15, so it can differ from
  // getBulletsNum().
  LoadBullet* shownMagazine(const std::string& type, int listedBullets) {
    LoadBullet* magazine = LoadBullet::createLayer(makeGun(type, listedBullets));
    show(magazine);
    return magazine;
  }

  // Sorts the row's children by picture name and keeps their order, so index j is slot j in both
  // lists. This relies on the row holding nothing but sprites.
  static std::vector<ge::Sprite*> slotSprites(LoadBullet* magazine, bool cartridges) {
    std::vector<ge::Sprite*> out;
    for (ge::Node* child : magazine->getContainerNode()->getChildren()) {
      auto* sprite = dynamic_cast<ge::Sprite*>(child);
      const bool isBackground = sprite->getSpriteFrameName().rfind("bullet_bg_", 0) == 0;
      // Takes backgrounds when cartridges is false, and all the other sprites when it is true.
      if (isBackground != cartridges) out.push_back(sprite);
    }
    return out;
  }
  // "1" for a shown cartridge, "0" for a hidden one, slot 0 first.
  static std::string shown(LoadBullet* magazine) {
    std::string out;
    for (ge::Sprite* cartridge : slotSprites(magazine, true)) out += cartridge->isVisible() ? '1' : '0';
    return out;
  }
  // No frame runs between the shots, so what follows shows the state right after the last call.
  static void fire(LoadBullet* magazine, int shots) {
    for (int i = 0; i < shots; ++i) magazine->fireOneBullet();
  }
  // Tests that don't call this count on auto reload being off when they start.
  static void setAutoReload(bool on) { ge::UserDefault::getInstance()->setBoolForKey("isAutoReload", on); }
};

struct CapacityCase {
  int listed;
  int slots;
};

TEST_F(LoadBulletTest, TheRowHasOneSlotPerRoundCappedAtFifteenWithoutGaps) {
  // 15 and 16 sit on either side of the cap, and 0 checks that a gun without rounds still gets a
  // valid, empty row.
  const CapacityCase cases[] = {{8, 8}, {15, 15}, {16, 15}, {30, 15}, {1, 1}, {0, 0}};
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE("listed " + std::to_string(c.listed));
    LoadBullet* magazine = shownMagazine("04", c.listed);
    ge::Node* row = magazine->getContainerNode();

    EXPECT_EQ(magazine->getBulletsNum(), c.slots);
    EXPECT_EQ(magazine->getIRemineBullets(), c.slots);
    EXPECT_EQ(magazine->isBulletEmpty(), c.slots == 0);
    EXPECT_EQ(row->getParent(), magazine);
    EXPECT_EQ(row->getPosition(), ge::Vec2(0, 100));
    // An empty row's content size is 0 by 0, not 0 by 80, unlike getBulletSize() below.
    const ge::Size expected = c.slots == 0 ? ge::Size(0, 0) : ge::Size(kSlotWidth * c.slots, kSlotHeight);
    EXPECT_EQ(row->getContentSize(), expected);
    // Measured from one slot picture, so an empty row still has a slot's height.
    EXPECT_EQ(magazine->getBulletSize(), ge::Vec2(kSlotWidth * c.slots, kSlotHeight));

    const std::vector<ge::Sprite*> backgrounds = slotSprites(magazine, false);
    const std::vector<ge::Sprite*> cartridges = slotSprites(magazine, true);
    // The loop indexes both lists up to c.slots, so a wrong count has to stop the test here.
    ASSERT_EQ(backgrounds.size(), static_cast<size_t>(c.slots));
    ASSERT_EQ(cartridges.size(), static_cast<size_t>(c.slots));
    for (int j = 0; j < c.slots; ++j) {
      EXPECT_EQ(backgrounds[j]->getSpriteFrameName(), "bullet_bg_04_01.png");
      EXPECT_EQ(cartridges[j]->getSpriteFrameName(), "bullet_04_01.png");
      EXPECT_EQ(backgrounds[j]->getPosition(), ge::Vec2(kSlotWidth * j, 0));
      EXPECT_EQ(cartridges[j]->getPosition(), backgrounds[j]->getPosition());
      EXPECT_EQ(cartridges[j]->getAnchorPoint(), ge::Vec2(0, 0));
      EXPECT_EQ(backgrounds[j]->getAnchorPoint(), ge::Vec2(0, 0));
      // Each cartridge is drawn right over its own background.
      EXPECT_EQ(row->getChildren()[2 * j], backgrounds[j]);
      EXPECT_EQ(row->getChildren()[2 * j + 1], cartridges[j]);
    }
    EXPECT_EQ(shown(magazine), std::string(c.slots, '1'));
  }
}

TEST_F(LoadBulletTest, EachShotHidesTheRightmostShownCartridge) {
  LoadBullet* magazine = shownMagazine("01", 8);
  // Slots 7, 6 and 5 go dark in turn, leaving 8 - 3 = 5 cartridges on the left.
  fire(magazine, 3);
  EXPECT_EQ(magazine->getIRemineBullets(), 5);
  EXPECT_EQ(shown(magazine), "11111000");
  EXPECT_FALSE(magazine->isBulletEmpty());
}

TEST_F(LoadBulletTest, AMagazineListedWithThirtyEmptiesAfterFifteenShots) {
  LoadBullet* magazine = shownMagazine("04", 30);
  // The magazine holds 15 of the 30 listed, so 14 shots leave just slot 0 loaded and the fifteenth
  // empties it.
  fire(magazine, 14);
  EXPECT_FALSE(magazine->isBulletEmpty());
  EXPECT_EQ(shown(magazine), "100000000000000");
  fire(magazine, 1);
  EXPECT_TRUE(magazine->isBulletEmpty());
  EXPECT_EQ(shown(magazine), std::string(15, '0'));
}

TEST_F(LoadBulletTest, TheLastShotWithoutAutoReloadEmptiesAndBlinksTheSlots) {
  LoadBullet* magazine = shownMagazine("01", 4);
  fire(magazine, 4);
  EXPECT_EQ(magazine->getIRemineBullets(), 0);
  EXPECT_TRUE(magazine->isBulletEmpty());
  EXPECT_EQ(shown(magazine), "0000");
  // Running dry asks for no interstitial by itself; that takes a reload, by hand or automatic.
  EXPECT_TRUE(takeAdPositions().empty());

  const std::vector<ge::Sprite*> backgrounds = slotSprites(magazine, false);
  auto opacities = [&] {
    std::vector<int> out;
    for (ge::Sprite* bg : backgrounds) out.push_back(bg->getOpacity());
    return out;
  };
  // The first frame starts the fade; then each half-cycle lasts 0.2 s.
  driver->step(1);
  driver->stepSeconds(0.2f);
  // A full cycle takes 0.4 s: 255 down to 128 in the first half, back to 255 in the second. All
  // four slots blink in step.
  EXPECT_EQ(opacities(), std::vector<int>(4, 128));
  driver->stepSeconds(0.2f);
  EXPECT_EQ(opacities(), std::vector<int>(4, 255));
  driver->stepSeconds(0.2f);
  EXPECT_EQ(opacities(), std::vector<int>(4, 128));

  // Halfway back up, another shot restarts the blinking from the fade down.
  driver->stepSeconds(0.1f);
  ASSERT_GT(backgrounds[0]->getOpacity(), 128);
  // A shot on an empty magazine leaves the count at 0 instead of going to -1, but it does start
  // the blinking again.
  magazine->fireOneBullet();
  EXPECT_EQ(magazine->getIRemineBullets(), 0);
  driver->step(1);
  driver->stepSeconds(0.2f);
  // Had the old blinking simply gone on, the slots would have passed 255 and be partway down
  // again, not at 128.
  EXPECT_EQ(opacities(), std::vector<int>(4, 128));
  // One action per slot shows that the restart replaced the old blinking and did not add a second
  // one on top.
  for (ge::Sprite* bg : backgrounds) EXPECT_EQ(bg->getNumberOfRunningActions(), 1u);
}

TEST_F(LoadBulletTest, TheLastShotWithAutoReloadRefillsAtOnceAndAsksForAnInterstitial) {
  setAutoReload(true);
  LoadBullet* magazine = shownMagazine("07", 5);
  fire(magazine, 4);
  // Four of five rounds are gone, so nothing has been refilled or requested yet. The fifth shot
  // triggers both.
  EXPECT_TRUE(takeAdPositions().empty());
  magazine->fireOneBullet();
  EXPECT_FALSE(magazine->isBulletEmpty());
  EXPECT_EQ(magazine->getIRemineBullets(), 5);
  EXPECT_EQ(shown(magazine), "11111");
  EXPECT_EQ(takeAdPositions(), std::vector<std::string>{"6"});
  // Longer than one 0.2 s half-cycle, so blinking started by mistake would show in the opacity.
  driver->stepSeconds(0.3f);
  for (ge::Sprite* bg : slotSprites(magazine, false)) {
    EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bg->getOpacity(), 255);
  }
}

TEST_F(LoadBulletTest, ReloadRefillsStopsTheBlinkingAndAsksForAnInterstitialEveryTime) {
  LoadBullet* magazine = shownMagazine("01", 3);
  fire(magazine, 3);
  driver->step(1);
  driver->stepSeconds(0.1f);
  const std::vector<ge::Sprite*> backgrounds = slotSprites(magazine, false);
  const int midFade = backgrounds[0]->getOpacity();
  // Both bounds make sure the reload lands in the middle of a fade. At either end, the check that
  // the opacity stays put would prove less.
  ASSERT_LT(midFade, 255);
  ASSERT_GT(midFade, 128);

  magazine->reload();
  EXPECT_EQ(magazine->getIRemineBullets(), 3);
  EXPECT_EQ(shown(magazine), "111");
  // Time for the fade to carry on if reload() had not stopped it.
  driver->stepSeconds(0.3f);
  for (ge::Sprite* bg : backgrounds) {
    EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bg->getOpacity(), midFade) << "the opacity stays where the fade left it";
  }
  // The magazine is already full here. Each reload still makes its own request, hence three
  // entries for three calls.
  magazine->reload();
  magazine->reload();
  EXPECT_EQ(takeAdPositions(), (std::vector<std::string>{"6", "6", "6"}));
}

TEST_F(LoadBulletTest, SetZeroHidesEveryCartridgeWithoutBlinking) {
  LoadBullet* magazine = shownMagazine("03", 6);
  // Reaches the same empty state as the last shot, but by a way that starts no action on the
  // backgrounds.
  magazine->setZero();
  EXPECT_TRUE(magazine->isBulletEmpty());
  EXPECT_EQ(shown(magazine), "000000");
  driver->stepSeconds(0.3f);
  for (ge::Sprite* bg : slotSprites(magazine, false)) EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
}

TEST_F(LoadBulletTest, SetRemineBulletsChangesTheCountButNothingShown) {
  LoadBullet* magazine = shownMagazine("01", 8);
  fire(magazine, 5);
  // Only the number moves: five shots left 3 shown, and 3 stay shown although the count now says
  // 8.
  magazine->setRemineBullets(8);
  EXPECT_EQ(magazine->getIRemineBullets(), 8);
  EXPECT_EQ(shown(magazine), "11100000") << "raising the count shows no hidden cartridge";
  magazine->setRemineBullets(1);
  EXPECT_EQ(shown(magazine), "11100000");
  // The layout is what brings the row in line with the count: with 1 round left, slots 1 and 2 are
  // hidden as well.
  magazine->requestLayout();
  EXPECT_EQ(shown(magazine), "10000000");

  // Fills the row first, so that any cartridge hidden by the negative count would be seen.
  magazine->reload();
  magazine->setRemineBullets(-3);
  magazine->requestLayout();
  EXPECT_EQ(shown(magazine), "11111111") << "a negative count lays out nothing";
}

struct TouchCase {
  const char* where;
  // In design coordinates; windowPixels() turns them into the window's own before the driver
  // touches there.
  ge::Vec2 design;
  int calls;
};

TEST_F(LoadBulletTest, OnlyATouchOnTheRowReachesTheMagazine) {
  // With six slots the row covers x from 0 to 216 and y from 100 to 180. The misses lie 2 units
  // outside an edge, or far away.
  const TouchCase cases[] = {
      {"the middle of the row", {4 * kSlotWidth, 100 + kSlotHeight / 2}, 1},
      {"the first slot's corner", {1, 101}, 1},
      {"just above the row", {10, 100 + kSlotHeight + 2}, 0},
      {"just below the row", {10, 98}, 0},
      {"right of the last slot", {6 * kSlotWidth + 2, 140}, 0},
      {"the middle of the screen", {640, 360}, 0},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.where);
    // setUpLayer() returns the base type, so the cast gets the recorder back. A new one for each
    // case starts its count at 0.
    auto* magazine = dynamic_cast<RecordingMagazine*>(LoadBullet::setUpLayer(RecordingMagazine::create(), makeGun("02", 6)));
    ASSERT_NE(magazine, nullptr);
    show(magazine);
    driver->touchDown(windowPixels(c.design));
    // The finger shifts slightly before it lifts, and the whole gesture must still count as a
    // single touch.
    driver->touchMove(windowPixels(c.design + ge::Vec2(1, 1)));
    driver->touchUp(windowPixels(c.design));
    EXPECT_EQ(magazine->touched, c.calls);
    EXPECT_EQ(magazine->getIRemineBullets(), 6) << "a touch is no shot";
  }
}

TEST_F(LoadBulletTest, AMagazineOfAnyClassIsSetUpAsTheOrdinaryOne) {
  // Without a magazine to set up there is nothing to return, and the gun is no reason to make one.
  EXPECT_EQ(LoadBullet::setUpLayer(nullptr, makeGun("02", 6)), nullptr);
  struct Case {
    const char* type;
    bool own;
  } cases[] = {{"02", true}, {"02", false}, {"01", true}, {"05", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.own ? " own class" : " ordinary"));
    DataGunInfo* gun = makeGun(c.type, 6);
    LoadBullet* magazine = c.own ? LoadBullet::setUpLayer(RecordingMagazine::create(), gun) : LoadBullet::createLayer(gun);
    ASSERT_NE(magazine, nullptr);
    EXPECT_EQ(dynamic_cast<RecordingMagazine*>(magazine) != nullptr, c.own);
    // Made either way the same: the gun, full, with its row.
    EXPECT_EQ(magazine->getBulletsNum(), 6);
    EXPECT_EQ(magazine->getIRemineBullets(), 6);
    // Two sprites per slot, a background and a cartridge: 6 * 2 = 12.
    EXPECT_EQ(magazine->getContainerNode()->getChildrenCount(), 12u);
  }
}

TEST_F(LoadBulletTest, TheFiredBulletCountIsReadUnderTheTypeCodeAndNeverWritten) {
  // The key is the gun's type code, and the value has to be stored before the magazine is made.
  ge::UserDefault::getInstance()->setIntegerForKey("05", 37);
  // Forgets the write just made by the test itself, so the last check sees the magazine's writes
  // alone.
  writtenKeys.clear();
  LoadBullet* withCount = shownMagazine("05", 5);
  LoadBullet* withoutCount = LoadBullet::createLayer(makeGun("06", 5));
  EXPECT_EQ(withCount->getFireBulletsNum(), 37);
  EXPECT_EQ(withoutCount->getFireBulletsNum(), 0);
  // Seven shots from five rounds: the last two hit an empty magazine. Neither kind changes the
  // stored count.
  fire(withCount, 7);
  withCount->reload();
  EXPECT_EQ(withCount->getFireBulletsNum(), 37);
  EXPECT_TRUE(writtenKeys.empty());
}

TEST_F(LoadBulletTest, TheDestructorSaysSo) {
  {
    ge::RefPtr<LoadBullet> magazine(LoadBullet::createLayer(makeGun("01", 2)));
    // Drops the pool's reference, leaving the RefPtr as the last owner, so the magazine dies at
    // the closing brace.
    ge::AutoreleasePool::current().clear();
    // Throws away lines logged while the magazine was made, so that only the destructor's remains
    // to be compared.
    log.take();
  }
  EXPECT_EQ(log.take(), std::vector<std::string>{"~LoadBullet"});
}

}  // namespace
