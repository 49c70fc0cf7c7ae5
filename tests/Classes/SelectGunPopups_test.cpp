// The unlock popup read from its generated layout, put over a screen and
// driven by real taps: its message, its touch shield, close, and go-to-fire's
// delayed push of the gun that earns the unlock progress.

#include "SelectGunPopups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataManager.h"
#include "RangeTestSupport.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

// One frame of the headless driver; a scene change asked for by a tap shows only after a frame has
// run, so the tests call run(kFrame) before they look.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// Where the popup layout puts its buttons once it has popped in.
constexpr Vec2 kGoToFireButton{640, 240};
constexpr Vec2 kCloseButton{936, 526};

// Adds to the shared gun screen fixture a screen for the popup to cover, and categories whose gun
// names and thresholds a test can choose itself.
class SelectGunPopupsTest : public rangetest::GunScreenTest {
 protected:
  // A screen below the popup that counts the touches it hears.
  struct Below {
    ge::Layer* layer = nullptr;
    int touches = 0;
  };

  // The popup for `gun` over a running screen; stepped until it has popped in.
  SelectGunPopups* showPopup(DataGunInfo* gun, Below* below = nullptr) {
    ge::Layer* screen = ge::Layer::create();
    if (below != nullptr) {
      below->layer = screen;
      auto* listener = ge::EventListenerTouchOneByOne::create();
      // The lambda keeps the raw pointer, so the caller's Below has to live as long as this screen
      // can be tapped. Returning true claims the touch, as an ordinary control would.
      listener->onTouchBegan = [below](ge::Touch*, ge::Event*) {
        ++below->touches;
        return true;
      };
      // Scene graph priority ties the listener to the screen's place in the tree. The popup is
      // added as a child above it and is asked first, which gives its shield the chance to keep
      // the touch.
      screen->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, screen);
    }
    show(screen);
    SelectGunPopups* popup = SelectGunPopups::createNode(gun);
    // ADD_FAILURE records the failure without leaving the function, and the ASSERT macros cannot
    // be used in a function that returns a value. Hence the explicit null, which callers have to
    // check before they use the popup.
    if (popup == nullptr) {
      ADD_FAILURE() << "no popup";
      return nullptr;
    }
    screen->addChild(popup);
    // The button positions at the top hold only once the pop-in has ended, so no test should tap
    // before this wait is over.
    run(0.3);
    return popup;
  }

  // A category with named guns; thresholds from the given list.
  DataGunType* namedCategory(const std::vector<std::pair<std::string, int>>& guns) {
    ge::ValueVector list;
    int n = 0;
    for (const auto& [name, threshold] : guns) {
      ++n;
      // Pads the index to two digits: the first gun becomes "01" and the tenth "10".
      const std::string index = (n < 10 ? "0" : "") + std::to_string(n);
      list.emplace_back(ge::ValueMap{{"index", ge::Value(index)}, {"name", ge::Value(name)},
                                     {"unlockBulletNum", ge::Value(threshold)}, {"bulletNum", ge::Value(8)},
                                     {"shootSpeed", ge::Value(300)}});
    }
    DataGunType* category = DataGunType::createWithValueMap(
        ge::ValueMap{{"type", ge::Value("01")}, {"name", ge::Value("Pistols")}, {"guns", ge::Value(list)}});
    categories.emplace_back(category);
    return category;
  }

  static void unlock(const std::string& type, std::initializer_list<const char*> indexes) {
    for (const char* index : indexes) DataManager::unlockGun(type, index);
  }

  // Compares whole lines, so a log line that merely contains the text does not count.
  static bool has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// --- message ----------------------------------------------------------------------------

TEST_F(SelectGunPopupsTest, TheMessageNamesTheGunAndItsThresholdInDecimal) {
  // The 400-character name shows that the message is not cut at a fixed length, and "100% Auto"
  // that a percent sign in a name is not taken for a format directive.
  const std::string longName(400, 'x');
  DataGunType* named = namedCategory({{"Sparrow 9", 0}, {"Kestrel 45", 30}, {longName, 1250}, {"100% Auto", 7}});
  struct Case {
    DataGunInfo* gun;
    int appVersion;
    std::string message;
  };
  // The gun pointers are taken before the loop, so the first and the last case share gun 02 of
  // category "01". It gives 30 under version 10 and 0 under version 7, which means the version
  // counts when the popup is built, not when the gun data was read.
  const Case cases[] = {
      {catalogueGun("01", "02"), 10, "Unlock Kestrel 45, need firing 30 times"},
      {catalogueGun("04", "05"), 10, "Unlock Aurora Mk II, need firing 300 times"},
      {named->getGuns()[2], 10, "Unlock " + longName + ", need firing 1250 times"},
      {named->getGuns()[3], 10, "Unlock 100% Auto, need firing 7 times"},
      // players of versions without locks have no thresholds
      {catalogueGun("01", "02"), 7, "Unlock Kestrel 45, need firing 0 times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 30));
    ge::testjvm::setHelperAppVersion(c.appVersion);
    // Drops what the previous case logged, so the line looked for below must come from this
    // createNode call.
    log.take();
    SelectGunPopups* popup = SelectGunPopups::createNode(c.gun);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getDescLabel()->getString(), c.message);
    EXPECT_EQ(popup->getGunInfo(), c.gun);
    // createNode leaves attaching the popup to its caller; showPopup does it with addChild.
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_TRUE(has(log.take(), "SelectGunPopups"));
  }
}

// --- touch shield ----------------------------------------------------------------------

TEST_F(SelectGunPopupsTest, TheShieldIsOneMenuItemOverTheWholeVisibleArea) {
  SelectGunPopups* popup = SelectGunPopups::createNode(catalogueGun("01", "03"));
  ASSERT_NE(popup, nullptr);
  const std::vector<ge::Node*>& children = popup->getTouchShieldLayer()->getChildren();
  // The count is asserted before front() is called, since front() on an empty vector is undefined.
  // The menu below is treated the same way.
  ASSERT_EQ(children.size(), 1u);
  auto* menu = dynamic_cast<ge::Menu*>(children.front());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->getChildrenCount(), 1u);
  auto* item = dynamic_cast<ge::MenuItem*>(menu->getChildren().front());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getContentSize(), ge::Director::getInstance()->getVisibleSize());
}

TEST_F(SelectGunPopupsTest, NoTouchReachesTheScreenBelowWhileThePopupIsUp) {
  Below below;
  SelectGunPopups* popup = showPopup(catalogueGun("01", "03"), &below);
  ASSERT_NE(popup, nullptr);
  // Two points near opposite corners, the middle, and one off to the lower left. None of them lies
  // at a button's centre, so the popup is meant to stay up through all four taps.
  for (const Vec2& where : {Vec2(2, 2), Vec2(1278, 718), Vec2(640, 360), Vec2(400, 100)}) {
    SCOPED_TRACE(testing::Message() << where.x << "," << where.y);
    tapAt(where);
    run(kFrame);
    EXPECT_EQ(below.touches, 0);
  }
  tapAt(kCloseButton);
  run(kFrame);
  // The same corner that was blocked before now counts exactly once. This also proves that the
  // listener works, so the zeros above are the shield's doing.
  tapAt(Vec2(2, 2));
  EXPECT_EQ(below.touches, 1);
}

// --- buttons ----------------------------------------------------------------------------

TEST_F(SelectGunPopupsTest, CloseRemovesThePopupAndOpensNothing) {
  Below below;
  // The reference keeps the popup alive after it has been removed from the screen; without it
  // getParent() below could read freed memory.
  ge::RefPtr<SelectGunPopups> popup(showPopup(catalogueGun("01", "03"), &below));
  ge::Scene* screen = ge::Director::getInstance()->getRunningScene();
  log.take();
  tapAt(kCloseButton);
  run(0.1);
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_TRUE(has(log.take(), "onCloseClick"));
  EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), screen);
}

TEST_F(SelectGunPopupsTest, GoToFireOpensTheLastOpenGunBeforeTheFirstLockedOneAHundredthLater) {
  struct Case {
    const char* what;
    std::vector<const char*> unlocked;  // of category "01", besides gun 01
    const char* popupFor;
    const char* opens;
  };
  // The gun to open depends on the locks, not on the popup's own gun: with 01 and 02 open, popups
  // for 03 and 05 both lead to 02. In the last case the first locked gun is 04, so 03 opens
  // although 05 is open as well.
  const Case cases[] = {
      {"guns 1 and 2 open, popup for gun 3", {"02"}, "03", "02"},
      {"guns 1 and 2 open, popup for gun 5", {"02"}, "05", "02"},
      {"only gun 1 open", {}, "02", "01"},
      {"guns 1 to 3 and 5 open", {"02", "03", "05"}, "04", "03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the unlocks left by the previous case. Without this the case with only gun 1 open
    // would still find 02 unlocked and expect the wrong gun.
    for (const char* index : {"02", "03", "04", "05", "06"}) setSetting(("isGunUnlcoked_01_" + std::string(index)).c_str(), false);
    for (const char* index : c.unlocked) DataManager::unlockGun("01", index);
    ge::RefPtr<SelectGunPopups> popup(showPopup(catalogueGun("01", c.popupFor)));
    ASSERT_NE(popup, nullptr);
    ge::Scene* screen = ge::Director::getInstance()->getRunningScene();
    log.take();

    tapAt(kGoToFireButton);
    EXPECT_TRUE(has(log.take(), "onGoToFire"));
    run(0.008);
    EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), screen) << "opened before 0.01 s";
    EXPECT_NE(popup->getParent(), nullptr);

    // Together with the 0.008 s before, this makes 0.012 s and passes the 0.01 s delay. The extra
    // frame then lets the pushed gun screen become the running one.
    run(0.004);
    run(kFrame);
    ASSERT_NE(runningGun(), nullptr);
    EXPECT_EQ(runningGun()->getGunInfo(), catalogueGun("01", c.opens));
    EXPECT_EQ(popup->getParent(), nullptr);
    // Returns to the popup's former screen, so the gun screens do not pile up from case to case.
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

TEST_F(SelectGunPopupsTest, GoToFireInACategoryWithEveryGunOpenLeavesThePopupUp) {
  struct Case {
    const char* type;
    const char* popupFor;
  };
  // Category "08" gets no unlocks here and is still expected to behave as fully open.
  unlock("03", {"02", "03", "04"});
  for (const Case& c : {Case{"03", "04"}, Case{"08", "02"}}) {
    SCOPED_TRACE(c.type);
    ge::RefPtr<SelectGunPopups> popup(showPopup(catalogueGun(c.type, c.popupFor)));
    ASSERT_NE(popup, nullptr);
    ge::Scene* screen = ge::Director::getInstance()->getRunningScene();
    tapAt(kGoToFireButton);
    // Twenty times the delay of 0.01 s, so a push that was merely late would be noticed.
    run(0.2);
    EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), screen);
    EXPECT_NE(popup->getParent(), nullptr);
  }
}

}  // namespace
