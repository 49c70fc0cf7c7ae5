// The control panel as it lies over real firing ranges read from the
// generated layouts: the settings menu and its toggles, the reload layer with
// its disabled window, the next-gun rule, the two-step reload, and what back
// and next store, request and report.

#include "GunPlaySetting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DataManager.h"
#include "Gun.h"
#include "RangeTestSupport.h"
#include "resources/SpriteFrameCache.h"
#include "widgets/ControlButton.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"
#include "widgets/Sprite.h"

namespace {

using Strings = std::vector<std::string>;
using Writes = std::vector<std::pair<std::string, std::string>>;

// Waits that only need the engine to take one step are written as run(kFrame), so they follow the
// driver's own frame length.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;

// The helpers find controls by type and by place among their parent's children, not by name, so
// reordering or regrouping the items of the settings menu changes what toggle, backItem and gear
// return.
class GunPlaySettingTest : public rangetest::GunScreenTest {
 protected:
  // Category "01" in memory: a two-round gun 01, then gun 02.
  DataGunInfo* twoRoundGun() { return makeFullCategory("01", {{"01", 0, 300, 2}, {"02", 0, 300, 8, 30}})->getGuns()[0]; }

  // Shoots the gun empty and waits until the reload layer shows.
  void emptyAndWaitForReloadLayer(Gun* gun) {
    // A two-round gun leaves the loop after two taps that fire. The pause after each tap lets the
    // shot pass before the next one, and the magazine is asked again rather than the taps being
    // counted.
    while (!gun->getLoadBullet()->isBulletEmpty()) {
      tapAt(kOnGun);
      run(0.3);
    }
    // runUntil gives the seconds it took, and a negative result means the layer did not show
    // within 2 seconds. A failed ASSERT leaves only this helper, so the calling test runs on.
    ASSERT_GE(runUntil([&] { return gun->getPlaySetting()->isReloadLayerVisible(); }, 2.0), 0);
  }

  // The index counts toggles alone and skips the back item: 0 is sound and 1 is vibration in the
  // cases below. An index past the last toggle gives null.
  static ge::MenuItemToggle* toggle(GunPlaySetting* panel, size_t n) {
    std::vector<ge::MenuItemToggle*> toggles;
    for (ge::Node* child : panel->getConfigsMenu()->getChildren()) {
      if (auto* t = dynamic_cast<ge::MenuItemToggle*>(child)) toggles.push_back(t);
    }
    return n < toggles.size() ? toggles[n] : nullptr;
  }
  // The back item is recognised as the first child that is not a toggle, so another plain item
  // placed before it in the menu would be returned instead.
  static ge::MenuItem* backItem(GunPlaySetting* panel) {
    for (ge::Node* child : panel->getConfigsMenu()->getChildren()) {
      if (dynamic_cast<ge::MenuItemToggle*>(child) == nullptr) return dynamic_cast<ge::MenuItem*>(child);
    }
    return nullptr;
  }
  // The frame a toggle shows now.
  static std::string shownFrame(ge::MenuItemToggle* t) {
    // The picture is reached in two steps, from the toggle's selected item to that item's normal
    // image. If either has another type the result is an empty name, which matches none of the
    // expected frames.
    auto* item = dynamic_cast<ge::MenuItemSprite*>(t->getSelectedItem());
    auto* sprite = item ? dynamic_cast<ge::Sprite*>(item->getNormalImage()) : nullptr;
    return sprite ? sprite->getSpriteFrameName() : "";
  }
  static ge::SpriteFrame* frame(const char* name) {
    return ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }
  // The same item opens and closes the menu, so this opens it only when it is closed. Called on an
  // open menu, it would close it.
  void openMenu(Gun* gun) {
    tapNode(gear(gun));
    run(0.3);  // the opening timeline
  }
  // The settings item: the one picture item in a menu of its own (the touch
  // shield's item has no picture).
  static ge::Node* gear(Gun* gun) {
    // The panel's tree is walked depth first with an explicit stack. The item must have a picture,
    // sit directly in a menu, and that menu must not be the one with the toggles; the first match
    // ends the walk.
    std::vector<ge::Node*> stack{gun->getPlaySetting()};
    while (!stack.empty()) {
      ge::Node* node = stack.back();
      stack.pop_back();
      auto* item = dynamic_cast<ge::MenuItemImage*>(node);
      if (item != nullptr && item->getNormalImage() != nullptr && dynamic_cast<ge::Menu*>(node->getParent()) &&
          node->getParent() != gun->getPlaySetting()->getConfigsMenu()) {
        return item;
      }
      for (ge::Node* child : node->getChildren()) stack.push_back(child);
    }
    ADD_FAILURE() << "no settings item";
    return nullptr;
  }
};

// --- the settings menu ------------------------------------------------------------------

struct ToggleCase {
  const char* key;
  size_t toggleIndex;
  bool storedOn;
  const char* frameShown;
  Strings writtenByTwoPresses;
};

// Both settings are tried from both stored values, because a toggle that ignored its setting would
// still look right for one of the two.
TEST_F(GunPlaySettingTest, EachToggleShowsItsSettingAsReadWithTheLayoutAndEachPressFlipsIt) {
  const ToggleCase cases[] = {
      {"isSoundOn", 0, true, "checkbox_click.png", {"false", "true"}},
      {"isSoundOn", 0, false, "checkbox.png", {"true", "false"}},
      {"isVibrationOn", 1, true, "checkbox_click.png", {"false", "true"}},
      {"isVibrationOn", 1, false, "checkbox.png", {"true", "false"}},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.storedOn ? " on" : " off"));
    // The setting has to be stored before the range is opened, since the toggle takes its state
    // while the layout is read.
    setSetting(c.key, c.storedOn);
    Gun* gun = openGun("01", "01");
    ASSERT_NE(gun, nullptr);
    ge::MenuItemToggle* t = toggle(gun->getPlaySetting(), c.toggleIndex);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(shownFrame(t), c.frameShown);

    openMenu(gun);
    writes.clear();
    tapNode(t);
    tapNode(t);
    Strings values;
    // Other settings may be written meanwhile, so only values under this case's key are collected,
    // in the order of the presses.
    for (const auto& [key, value] : writes) {
      if (key == c.key) values.push_back(value);
    }
    EXPECT_EQ(values, c.writtenByTwoPresses);
    // Two presses bring the toggle back to where it began. Stored on, it shows checkbox_click.png,
    // writes "false" and then "true", and shows checkbox_click.png again.
    EXPECT_EQ(shownFrame(t), c.frameShown);
  }
}

TEST_F(GunPlaySettingTest, OpeningRequests7AndCountsClosingFromTheItemRequests8AndATouchOnTheGunCloses) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  GunPlaySetting* panel = gun->getPlaySetting();
  // Whatever opening the range recorded is dropped here, so the exact lists below hold only what
  // the menu itself causes.
  forgetOutput();

  openMenu(gun);
  EXPECT_TRUE(panel->isSettingOpened());
  EXPECT_EQ(adPositions(), Strings{"7"});
  EXPECT_EQ(events(), Strings{"openSetting"});

  tapNode(gear(gun));
  run(0.3);
  EXPECT_FALSE(panel->isSettingOpened());
  // Nothing was forgotten since the menu opened, so the list still begins with the 7 of the
  // opening and the closing adds the 8.
  EXPECT_EQ(adPositions(), (Strings{"7", "8"}));

  openMenu(gun);
  // The 7 of this second opening is forgotten before the touch, so an empty list shows that
  // closing by a touch on the gun asks for nothing, unlike closing by the item.
  forgetOutput();
  tapAt(kOnGun);
  run(0.3);
  EXPECT_FALSE(panel->isSettingOpened());
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(roundsFired(gun), 0) << "the touch only closed the menu";
}

TEST_F(GunPlaySettingTest, TheMenusBackItemPopsTheRangeRequests4AndSavesNothing) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  openMenu(gun);
  forgetOutput();
  tapNode(backItem(gun->getPlaySetting()));
  run(kFrame);
  EXPECT_EQ(runningGun(), nullptr);
  // A range lies over one other scene, so a depth of 1 means that just the range was popped.
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 1u);
  EXPECT_EQ(adPositions(), Strings{"4"});
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(writes.empty());
}

// --- the reload layer ----------------------------------------------------------------------

TEST_F(GunPlaySettingTest, TheReloadLayersMagazineSitsCentredBelowTheLayersMiddleAndShowsEmpty) {
  Gun* gun = openGun("04", "01");
  ASSERT_NE(gun, nullptr);
  LoadBullet* shown = gun->getPlaySetting()->getBulletUI();
  ASSERT_NE(shown, nullptr);
  ge::Node* area = shown->getParent();
  EXPECT_EQ(area->getMemberName(), "layer_bullet");
  EXPECT_EQ(shown->getIRemineBullets(), 0);

  const ge::Rect row = shown->getContainerNode()->getBoundingBox();  // in the magazine's space
  // The row and the layer's area have different parents, so both centres are turned into world
  // points before they are compared.
  const ge::Vec2 rowCentre = shown->convertToWorldSpace(ge::Vec2(row.getMidX(), row.getMidY()));
  const ge::Size size = area->getContentSize();
  const ge::Vec2 areaCentre = area->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
  EXPECT_NEAR(rowCentre.x, areaCentre.x, 0.01);
  // The magazine is centred across the layer but lies 20 points under its middle. With the middle
  // at y 360, the row's centre would be at 340.
  EXPECT_NEAR(rowCentre.y, areaCentre.y - 20, 0.01);
}

TEST_F(GunPlaySettingTest, AFreshlyShownReloadLayerIgnoresItsButtonsForHalfASecond) {
  Gun* gun = openGun(twoRoundGun());
  ASSERT_NE(gun, nullptr);
  // Without the unlock the next button would stay disabled for a reason of its own, and the check
  // at the end could not tell that the window had passed.
  DataManager::unlockGun("01", "02");  // so that next could work too
  emptyAndWaitForReloadLayer(gun);
  GunPlaySetting* panel = gun->getPlaySetting();
  EXPECT_EQ(adPositions().back(), "10");
  forgetOutput();

  run(0.2);
  // The taps land inside the half second. Besides the disabled flag, the lines after the loop
  // check that no tap left the range, filled the magazine, requested or reported anything.
  for (ge::ControlButton* button : {panel->getReloadButton(), panel->getBackButton(), panel->getNextGunButton()}) {
    EXPECT_FALSE(button->isEnabled());
    tapNode(button);
  }
  run(0.1);
  EXPECT_EQ(runningGun(), gun);
  EXPECT_TRUE(gun->getLoadBullet()->isBulletEmpty());
  EXPECT_TRUE(adPositions().empty());
  EXPECT_TRUE(events().empty());

  // The waits add up to 0.2 + 0.1 + 0.3 = 0.6 seconds, just past the half second after which the
  // buttons work.
  run(0.3);
  EXPECT_TRUE(panel->getReloadButton()->isEnabled());
  EXPECT_TRUE(panel->getBackButton()->isEnabled());
  EXPECT_TRUE(panel->getNextGunButton()->isEnabled());
}

TEST_F(GunPlaySettingTest, WhileTheReloadLayerShowsTheGunBelowTakesNoTouch) {
  Gun* gun = openGun(twoRoundGun());
  ASSERT_NE(gun, nullptr);
  emptyAndWaitForReloadLayer(gun);
  forgetOutput();
  tapAt(rangetest::GunScreenTest::kOnGun + ge::Vec2(0, 200));
  run(0.1);
  // The magazine is empty, so a missing shot would prove nothing. The missing click is what shows
  // that the touch did not reach the gun.
  EXPECT_TRUE(played.empty()) << "not even the empty click";
}

struct NextGunCase {
  const char* index;
  bool unlockNext;
  bool usable;
  const char* disabledFrame;
};

TEST_F(GunPlaySettingTest, TheNextGunButtonWorksOnlyTowardsAnUnlockedNextGun) {
  // The order matters: the unlock made for the third case is not taken back within the loop, so
  // the case that needs 02 locked must come before it.
  const NextGunCase cases[] = {
      {"06", false, false, "btn_reload_dongjie.png"},  // the last pistol
      {"01", false, false, "btn_reload_dongjie.png"},  // 02 is still locked
      {"01", true, true, "btn_next_1.png"},
  };
  for (const NextGunCase& c : cases) {
    SCOPED_TRACE(std::string(c.index) + (c.unlockNext ? ", next unlocked" : ""));
    if (c.unlockNext) DataManager::unlockGun("01", "02");
    Gun* gun = openGun("01", c.index);
    ASSERT_NE(gun, nullptr);
    GunPlaySetting* panel = gun->getPlaySetting();
    // The layer is shown directly, without emptying the magazine, and 0.6 seconds outlast its
    // disabled window, so a button still disabled afterwards is disabled by the next-gun rule.
    panel->setReloadLayerVisible(true);
    run(0.6);
    ge::ControlButton* next = panel->getNextGunButton();
    EXPECT_EQ(next->isEnabled(), c.usable);
    // Even a usable button has a picture for its disabled state, seen during the half-second
    // window, and it must differ from the one for a next gun that cannot be reached. Frames are
    // compared as pointers into the frame cache.
    EXPECT_EQ(next->getBackgroundSpriteFrameForState(ge::Control::State::DISABLED), frame(c.disabledFrame));
    EXPECT_TRUE(panel->getBackButton()->isEnabled());
    EXPECT_TRUE(panel->getReloadButton()->isEnabled());
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

TEST_F(GunPlaySettingTest, NextReplacesTheRangeWithTheNextGunsAndReportsTheGunLeft) {
  DataManager::unlockGun("01", "02");
  // No shot is fired in this test, so the count must come back unchanged: 12 is read when the
  // range opens and 12 is written when it is left.
  ge::UserDefault::getInstance()->setIntegerForKey("01", 12);
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  gun->getPlaySetting()->setReloadLayerVisible(true);
  run(0.6);
  forgetOutput();

  tapNode(gun->getPlaySetting()->getNextGunButton());
  run(kFrame);
  Gun* next = runningGun();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getGunInfo()->getIndex(), "02");
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 2u) << "replaced, not pushed";
  const std::string tag = "GunType@@@@@@GunIndex 01@@@@@@01_01";
  // The selection names the gun arrived at, 01_02, while both button reports carry the tag of the
  // gun left, 01_01.
  EXPECT_EQ(events(), (Strings{"gunSelected GunType@@@@@@GunIndex 01@@@@@@01_02", "onNextBtnNum " + tag,
                               "onNextBtnCal " + tag}));
  Writes own;  // the new range writes its own settings too
  for (const auto& w : writes) {
    if (w.first == "01" || w.first == "newPlayerGuide_next") own.push_back(w);
  }
  EXPECT_EQ(own, (Writes{{"01", "12"}, {"newPlayerGuide_next", "true"}}));
}

TEST_F(GunPlaySettingTest, ReloadFillsThePanelsMagazineAtOnceAndTheGunsHalfASecondLater) {
  Gun* gun = openGun(twoRoundGun());
  ASSERT_NE(gun, nullptr);
  emptyAndWaitForReloadLayer(gun);
  GunPlaySetting* panel = gun->getPlaySetting();
  run(0.6);
  forgetOutput();

  tapNode(panel->getReloadButton());
  // No time is run between the tap and these checks, so they catch the state between the two
  // steps: the panel shows 2 rounds, the gun still has 0 and the layer stays up.
  EXPECT_EQ(panel->getBulletUI()->getIRemineBullets(), 2);
  EXPECT_EQ(gun->getLoadBullet()->getIRemineBullets(), 0);
  EXPECT_TRUE(panel->isReloadLayerVisible());
  EXPECT_EQ(adPositions(), Strings{"6"});

  run(0.5);
  EXPECT_EQ(gun->getLoadBullet()->getIRemineBullets(), 2);
  EXPECT_FALSE(panel->isReloadLayerVisible());
  // Position 6 is requested twice, once by the press and once when the gun's own magazine is
  // filled.
  EXPECT_EQ(adPositions(), (Strings{"6", "6"}));
  const std::string tag = "GunType@@@@@@GunIndex 01@@@@@@01_01";
  EXPECT_EQ(events(), (Strings{"onReloadBtnNum " + tag, "onReloadBtnCal " + tag}));
  EXPECT_EQ(writes, (Writes{{"newPlayerGuide_reload", "true"}}));

  tapAt(kOnGun);
  EXPECT_EQ(roundsFired(gun), 1) << "the range shoots again";
}

struct BackCase {
  const char* type;
  Writes writes;
};

TEST_F(GunPlaySettingTest, BackPopsRequests4ReportsTheGunAndStoresTheFiredCountExceptForTheSpecialWeapons) {
  // The special category gets the layout of an ordinary gun, so that the same screen and the same
  // back button can be tested for both categories.
  writeGunLayout("08", "01", "ccb/Gun/01/gun_01_01.ccbi");
  const BackCase cases[] = {{"01", {{"01", "5"}}}, {"08", {}}};
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.type);
    // The fired count is stored under the category's type. Both cases start from 5, but only "01"
    // writes it back on leaving; "08" must write nothing at all.
    ge::UserDefault::getInstance()->setIntegerForKey(c.type, 5);
    Gun* gun = openGun(makeFullCategory(c.type, {{"01"}})->getGuns()[0]);
    ASSERT_NE(gun, nullptr);
    gun->getPlaySetting()->setReloadLayerVisible(true);
    run(0.6);
    forgetOutput();

    tapNode(gun->getPlaySetting()->getBackButton());
    run(kFrame);
    EXPECT_EQ(runningGun(), nullptr);
    EXPECT_EQ(adPositions(), Strings{"4"});
    const std::string tag = std::string("GunType@@@@@@GunIndex ") + c.type + "@@@@@@" + c.type + "_01";
    EXPECT_EQ(events(), (Strings{"onBackBtnNum " + tag, "onBackBtnCal " + tag}));
    EXPECT_EQ(writes, c.writes);
  }
}

TEST_F(GunPlaySettingTest, HidingTheReloadLayerRequestsNothingAndLeavesTheButtonsAlone) {
  Gun* gun = openGun("01", "01");
  ASSERT_NE(gun, nullptr);
  GunPlaySetting* panel = gun->getPlaySetting();
  forgetOutput();
  panel->setReloadLayerVisible(false);
  // If hiding the layer started the half-second window too, the buttons would be enabled by now.
  run(0.6);
  EXPECT_TRUE(adPositions().empty());
  EXPECT_FALSE(panel->getReloadButton()->isEnabled()) << "disabled since the layout was read";
  EXPECT_EQ(panel->getBulletUI()->getIRemineBullets(), 0);
}

}  // namespace
