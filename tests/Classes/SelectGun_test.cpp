// The gun browser built from the generated layouts over a stand-in category
// menu and driven through the headless engine: pages, buttons, swipes, the
// back button and key, the guide cover, and the requests sent to Java.

#include "SelectGun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataManager.h"
#include "QXPageController.h"
#include "RangeTestSupport.h"
#include "SelectGunCell.h"
#include "SelectGunCellOneGun.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "engine-changes/paging/ScrollViewPaging.h"
#include "resources/SpriteFrameCache.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// Where the browser layout puts its buttons on a 1280-point screen.
constexpr Vec2 kPrevButton{70.4f, 380};
constexpr Vec2 kNextButton{1209.6f, 380};
constexpr Vec2 kBackButton{66, 656};
// Between the two previews of a page, on the table view but on no gun.
constexpr Vec2 kOnPageGap{640, 300};
// The stored flag that ends the guide: the cover shows while it is missing or false and stays
// hidden once it is true.
constexpr const char* kGuideKey = "newPlayerGuide_chooseGun";

// Opens the browser over a menu scene and reads back its page and its cells. Tests that open it in
// a loop have to get back to the menu in every pass, by popScene or by the back action under test,
// or the scene stack would grow.
class SelectGunTest : public rangetest::GunScreenTest {
 protected:
  static DataGunType* catalogueType(const std::string& code) {
    for (DataGunType* type : ConfigData::getInstance()->getAllTypes()) {
      if (type->getType() == code) return type;
    }
    ADD_FAILURE() << "no category " << code;
    return nullptr;
  }

  // A category "01" of n guns "01".."0n", which the catalogue's previews fit.
  DataGunType* pistolsOf(int n) {
    // Six indexes, so n has to lie between 0 and 6; a larger n would read past the array.
    static const char* const kIndexes[] = {"01", "02", "03", "04", "05", "06"};
    std::vector<rangetest::GunSpec> guns;
    for (int i = 0; i < n; ++i) guns.push_back({kIndexes[i]});
    return makeCategory("01", guns);
  }

  // Pushes the browser over a stand-in menu, as the menu does.
  SelectGun* openBrowser(DataGunType* type) {
    ge::Director* director = ge::Director::getInstance();
    // The menu is started only when no scene runs yet. It is stepped once so that it is at the
    // bottom of the stack before the browser is pushed on top; later calls in the same test reuse
    // it.
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(ge::Scene::create());
      driver->step(1, 0);
    }
    director->pushScene(SelectGun::createScene(type));
    run(kFrame);
    return runningBrowser();
  }

  // Looks only at the direct children of the running scene. The result is null while a gun screen
  // or another scene lies on top, so the tests also use it to ask whether the browser is in front.
  static SelectGun* runningBrowser() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (ge::Node* child : scene->getChildren()) {
      if (auto* browser = dynamic_cast<SelectGun*>(child)) return browser;
    }
    return nullptr;
  }

  // Reads the page from the table view itself and not from the dots, which follow a little later
  // and are checked on their own.
  static int page(SelectGun* browser) { return ge::Paging(*browser->getTableView()).currentPage(); }

  // A horizontal drag of `dx` points from `from`, spread over `seconds` of
  // frames (processor time moves on with them), then lifted.
  void swipe(Vec2 from, float dx, double seconds) {
    // Time passes before each move, so the drag has the wanted speed: -100 points in 1 s become
    // ten moves of -10 points, 0.1 s apart. The lift happens at the last move's position and adds
    // no distance of its own.
    constexpr int kSteps = 10;
    press(from);
    for (int i = 1; i <= kSteps; ++i) {
      run(seconds / kSteps);
      driver->touchMove(windowPixels(Vec2(from.x + dx * i / kSteps, from.y)));
    }
    lift(Vec2(from.x + dx, from.y));
  }

  // Gives null for a page that has no cell at the moment, such as one scrolled out of view, so a
  // caller has to check the result before using it.
  static SelectGunCell* shownCell(SelectGun* browser, ssize_t idx) {
    return dynamic_cast<SelectGunCell*>(browser->getTableView()->cellAtIndex(idx));
  }
};

// --- table view -------------------------------------------------------------------

TEST_F(SelectGunTest, HasHalfAsManyPagesAsGunsRoundedUpAndADotPerPage) {
  struct Case {
    int guns;
    ssize_t cells;
  };
  // The count is (guns + 1) / 2 in whole numbers: 3 guns need 2 pages, 5 need 3 and 6 still 3. An
  // empty category has no page and no dot, but the browser must open all the same.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{5, 3}, Case{6, 3}}) {
    SCOPED_TRACE(c.guns);
    SelectGun* browser = openBrowser(pistolsOf(c.guns));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->numberOfCellsInTableView(browser->getTableView()), c.cells);
    EXPECT_EQ(browser->getPageController()->getNumberOfPages(), c.cells);
    EXPECT_EQ(browser->getPageController()->getDots().size(), static_cast<size_t>(c.cells));
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

TEST_F(SelectGunTest, AFiveGunCategoryShowsItsFifthGunAloneOnTheLeftOfTheThirdPage) {
  SelectGun* browser = openBrowser(catalogueType("04"));
  ASSERT_EQ(browser->getGunType()->getGuns().size(), 5u);
  ASSERT_EQ(browser->numberOfCellsInTableView(browser->getTableView()), 3);
  // Page 2 would hold the guns at positions 4 and 5 of the list. With five guns position 5 is past
  // the end, so the right side has to come back as null.
  EXPECT_EQ(browser->leftGunInfoWithIndex(2), browser->getGunType()->getGuns()[4]);
  EXPECT_EQ(browser->rightGunInfoWithIndex(2), nullptr);

  ge::Paging(*browser->getTableView()).qxMoveToPageWithAnimation(2);
  // The animated move takes 0.2 s; the wait is longer, so the view has arrived and the third page
  // has its cell.
  run(0.3);
  SelectGunCell* last = shownCell(browser, 2);
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last->getLeftPreview(), nullptr);
  EXPECT_EQ(last->getLeftPreview()->getGunInfo()->getIndex(), "05");
  EXPECT_EQ(last->getRightPreview(), nullptr);
  // An absent gun leaves no empty node behind: the left preview is the only child.
  EXPECT_EQ(last->getChildrenCount(), 1u);
}

TEST_F(SelectGunTest, CellsAreThousandBySevenHundredTwentyPagesOfAHorizontalPagedView) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  ge::TableView* table = browser->getTableView();
  // Cell and view have the same size, so one page fills the view and each page is 1000 points of
  // content offset, which the paging tests below count on.
  EXPECT_EQ(browser->tableCellSizeForIndex(table, 0), ge::Size(1000, 720));
  EXPECT_EQ(browser->tableCellSizeForIndex(table, 2), ge::Size(1000, 720));
  EXPECT_EQ(table->getViewSize(), ge::Size(1000, 720));
  EXPECT_EQ(table->getDirection(), ge::ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(table->getVerticalFillOrder(), ge::TableView::VerticalFillOrder::TOP_DOWN);
  EXPECT_EQ(table->getDelegate(), browser);
  EXPECT_EQ(table->getParent(), browser);
  ge::Paging paging(*table);
  EXPECT_TRUE(paging.isPaged());
  EXPECT_EQ(paging.getPageAdjustSize(), ge::Size::ZERO);
  EXPECT_EQ(paging.currentPage(), 0);
}

TEST_F(SelectGunTest, TheTableViewIsCentredAtTheBottomOfAnyWindow) {
  struct Case {
    ge::Size framePixels;
    float x;
  };
  // The design height is 720, so 1024x768 pixels become 1024 * 720 / 768 = 960 points across. The
  // view is 1000 wide and its x is (width - 1000) / 2: 140 for 1280, 220 for 1440, and -20 for
  // 960, where both sides hang over the edge.
  for (const Case& c : {Case{{1280, 720}, 140}, Case{{1440, 720}, 220}, Case{{1024, 768}, -20}}) {
    SCOPED_TRACE(c.framePixels.width);
    // Destroys the old driver first. The assignment alone would build the new one while the old
    // still existed, and both would work on the same Director.
    driver.reset();
    driver = std::make_unique<ge::testing::HeadlessDriver>(c.framePixels);
    SelectGun* browser = openBrowser(catalogueType("01"));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getTableView()->getPosition(), Vec2(c.x, 0));
  }
}

TEST_F(SelectGunTest, AReusedCellIsRefilledWithThePairOfItsNewPage) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  SelectGunCell* first = shownCell(browser, 0);
  ASSERT_NE(first, nullptr);
  // Held, so that a new preview cannot be given the old one's freed memory.
  const ge::RefPtr<SelectGunCellOneGun> firstLeft(first->getLeftPreview());

  // Goes on one page at a time and waits for each move to end, so that the first page's cell has
  // left the view before the third page needs one.
  tapAt(kNextButton);
  run(0.3);
  tapAt(kNextButton);
  run(0.3);
  ASSERT_EQ(page(browser), 2);
  SelectGunCell* last = shownCell(browser, 2);
  // The first page's cell went to the queue and came back for the third page.
  EXPECT_EQ(last, first);
  // The cell now belongs to page 2, so page 0 must no longer have one.
  EXPECT_EQ(shownCell(browser, 0), nullptr);
  ASSERT_NE(last->getLeftPreview(), nullptr);
  ASSERT_NE(last->getRightPreview(), nullptr);
  EXPECT_NE(last->getLeftPreview(), firstLeft.get());
  EXPECT_EQ(last->getLeftPreview()->getGunInfo()->getIndex(), "05");
  EXPECT_EQ(last->getRightPreview()->getGunInfo()->getIndex(), "06");
  // Exactly two children: the old previews were taken out before the new pair went in, otherwise
  // there would be four.
  EXPECT_EQ(last->getChildrenCount(), 2u);
}

// --- category art -------------------------------------------------------------------

TEST_F(SelectGunTest, ShowsTheCategorysNameGirlAndTitleFrames) {
  ge::SpriteFrameCache* frames = ge::SpriteFrameCache::getInstance();
  log.take();
  for (const char* code : {"01", "03", "08"}) {
    SCOPED_TRACE(code);
    DataGunType* type = catalogueType(code);
    SelectGun* browser = openBrowser(type);
    EXPECT_EQ(browser->getTitleLabel()->getString(), type->getName());
    ge::SpriteFrame* girl = frames->getSpriteFrameByName(std::string("girl_") + code + ".png");
    ge::SpriteFrame* title = frames->getSpriteFrameByName(std::string("button_gun_type_") + code + ".png");
    // Checked before the comparison below, because a missing frame and a sprite without a frame
    // would both be null and compare equal.
    ASSERT_NE(girl, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(browser->getGirlSprite()->getSpriteFrame(), girl);
    EXPECT_EQ(browser->getTitleSprite()->getSpriteFrame(), title);
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
  // Every member of the layout was there and of its class.
  for (const std::string& line : log.take()) EXPECT_EQ(line.find("function:"), std::string::npos) << line;
}

TEST_F(SelectGunTest, ThePageIndicatorTakesThePlaceholdersPlaceAndThePlaceholderGoes) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  QXPageController* dots = browser->getPageController();
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->getParent(), browser);
  // The layout's placeholder: 50 % of 1280 across, 48 up, anchor in the middle.
  EXPECT_EQ(dots->getPosition(), Vec2(640, 48));
  EXPECT_EQ(dots->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Goes by the member name, since the new indicator is itself a child of the browser and a count
  // of children would not tell the two apart.
  for (ge::Node* child : browser->getChildren()) EXPECT_NE(child->getMemberName(), "sp_pageController");
}

// --- page buttons and swipes ----------------------------------------------------------

TEST_F(SelectGunTest, PageButtonsMoveOnePageWithinTheEndsAndAlwaysRequestTheInterstitial) {
  SelectGun* browser = openBrowser(catalogueType("04"));  // 3 pages
  // Drops the requests made while the browser opened, so that the count at the end covers the six
  // taps alone.
  forgetOutput();
  struct Step {
    Vec2 button;
    int page;
  };
  // The first tap tries to go back from page 0 and the fourth to go on from page 2, the last of
  // three; both must leave the page as it is.
  const Step steps[] = {{kPrevButton, 0}, {kNextButton, 1}, {kNextButton, 2},
                        {kNextButton, 2}, {kPrevButton, 1}, {kPrevButton, 0}};
  for (const Step& step : steps) {
    tapAt(step.button);
    // The page changes at once, the dots with the first steps of the view,
    // long before it arrives 0.2 s later.
    EXPECT_EQ(page(browser), step.page);
    run(0.05);
    EXPECT_EQ(browser->getPageController()->getCurrentPage(), step.page);
    run(0.2);
    EXPECT_FLOAT_EQ(browser->getTableView()->getContentOffset().x, -1000.0f * step.page);
  }
  // Six taps give six requests, although two of them moved no page.
  EXPECT_EQ(adPositions(), Strings(6, "11"));
}

TEST_F(SelectGunTest, ASwipeTurnsThePageByItsLengthOrItsSpeed) {
  struct Case {
    const char* what;
    float fromX;
    float dx;
    double seconds;
    int page;
  };
  // A slow swipe turns the page from 100 points on, so 99 springs back. A swipe of 30 points turns
  // it only when it is fast. The last case runs from 1130 to 150, within the view's 140 to 1140,
  // and still moves a single page.
  const Case cases[] = {
      {"slow 99 points left", 640, -99, 1.0, 0},
      {"slow 100 points left", 640, -100, 1.0, 1},
      {"slow 30 points left", 640, -30, 1.0, 0},
      {"30 points left in 20 clock ticks", 640, -30, 20e-6, 1},
      {"100 points right from the first page", 640, 100, 1.0, 0},
      {"right across the whole page", 1130, -980, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectGun* browser = openBrowser(catalogueType("04"));
    // The height is that of the gap between the previews, so the drag does not begin on a gun.
    swipe(Vec2(c.fromX, kOnPageGap.y), c.dx, c.seconds);
    EXPECT_EQ(page(browser), c.page);
    run(0.3);
    EXPECT_EQ(browser->getPageController()->getCurrentPage(), c.page);
    EXPECT_FLOAT_EQ(browser->getTableView()->getContentOffset().x, -1000.0f * c.page);
    EXPECT_EQ(runningBrowser(), browser);  // a swipe opens no gun
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

// --- back ----------------------------------------------------------------------------

TEST_F(SelectGunTest, BackButtonAndBackKeyBothPopToTheMenuAndRequestInterstitialTwo) {
  // Each pass opens a new browser and the back action itself removes it, so no popScene is needed
  // at the end of the loop.
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "key" : "button");
    ASSERT_NE(openBrowser(catalogueType("01")), nullptr);
    ge::Scene* menu = ge::Director::getInstance()->getSceneStack().front();
    forgetOutput();
    if (byKey) {
      driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
    } else {
      tapAt(kBackButton);
    }
    // Read before the next frame runs: the request goes out while the tap or key is handled, not
    // when the scene changes.
    EXPECT_EQ(adPositions(), Strings{"2"});
    run(kFrame);
    EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), menu);
    EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 1u);
  }
}

TEST_F(SelectGunTest, OtherKeysReleasesAndKeysUnderAPushedScreenDoNothing) {
  openBrowser(catalogueType("01"));
  forgetOutput();
  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACKSPACE);
  // A release with no press before it; the browser must act on the press alone.
  driver->keyUp(ge::EventKeyboard::KeyCode::KEY_BACK);
  run(kFrame);
  EXPECT_NE(runningBrowser(), nullptr);

  ge::Director::getInstance()->pushScene(ge::Scene::create());
  run(kFrame);
  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
  run(kFrame);
  // The menu, the browser and the empty scene. The browser is still on the stack but not in front,
  // so the back key must pop nothing.
  EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 3u);
  EXPECT_TRUE(adPositions().empty());
}

// --- touches ---------------------------------------------------------------------------

// A listener heard after every scene-graph one: it only hears what nobody swallowed.
class TouchProbe {
 public:
  TouchProbe() {
    listener = ge::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](ge::Touch*, ge::Event*) {
      ++heard;
      // Declines every touch, so the probe counts it without claiming it.
      return false;
    };
    ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  }
  // The lambda holds this, so the listener must go before the probe does; a later touch would
  // otherwise write to a dead object.
  ~TouchProbe() { ge::Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }
  int heard = 0;

 private:
  ge::EventListenerTouchOneByOne* listener;
};

TEST_F(SelectGunTest, TheScreenSwallowsOnlyTouchesThatBeginOutsideTheTableView) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  ASSERT_NE(browser, nullptr);
  struct Case {
    Vec2 where;
    bool passesThrough;
  };
  // On a 1280-point screen the table view spans x from 140 to 1140. The points at 141 and 139, and
  // at 1139 and 1141, lie one point to either side of its edges.
  const Case cases[] = {
      {{640, 300}, true},    // on the page
      {{141, 10}, true},     // just inside the left edge
      {{1139, 710}, true},   // just inside the top right corner
      {{139, 300}, false},   // the left margin
      {{1141, 300}, false},  // the right margin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.where.x << "," << c.where.y);
    // A new probe for each case, so its count starts at zero.
    TouchProbe probe;
    tapAt(c.where);
    run(kFrame);
    EXPECT_EQ(probe.heard, c.passesThrough ? 1 : 0);
  }
  EXPECT_NE(runningBrowser(), nullptr);
}

// --- guide cover ---------------------------------------------------------------------------

TEST_F(SelectGunTest, TheGuideCoversTheScreenUntilAGunPreviewHasBeenTapped) {
  struct Case {
    const char* what;
    bool stored;
    bool guideDone;
    bool shown;
  };
  // The fresh install has to come first, because the other cases write the key and nothing in the
  // loop removes it again.
  for (const Case& c : {Case{"fresh install", false, false, true}, Case{"guide not done", true, false, true},
                        Case{"guide done", true, true, false}}) {
    SCOPED_TRACE(c.what);
    if (c.stored) setSetting(kGuideKey, c.guideDone);
    SelectGun* browser = openBrowser(catalogueType("01"));
    ge::Layer* cover = browser->getNewPlayerLayer();
    EXPECT_EQ(cover->isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(cover->getLocalZOrder(), SelectGun::kNewPlayerCoverZOrder);
    }
    ge::Director::getInstance()->popScene();
    run(kFrame);
  }
}

TEST_F(SelectGunTest, ALockedGunThatStaysShutStillEndsTheGuideForTheNextEntry) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  ASSERT_TRUE(browser->getNewPlayerLayer()->isVisible());
  SelectGunCell* cell = shownCell(browser, 0);
  // The cover is visible at this point, yet the tap has to get through to the preview beneath it.
  tapNode(cell->getRightPreview()->getTouchLayer());  // gun 02, locked for a version-10 player
  run(kFrame);
  EXPECT_EQ(runningBrowser(), browser);
  EXPECT_TRUE(ge::UserDefault::getInstance()->getBoolForKey(kGuideKey, false));

  // Pushing a scene and popping it makes the same browser enter again, and only then is the cover
  // expected to follow the stored flag.
  ge::Director::getInstance()->pushScene(ge::Scene::create());
  run(kFrame);
  ge::Director::getInstance()->popScene();
  run(kFrame);
  EXPECT_FALSE(browser->getNewPlayerLayer()->isVisible());
}

TEST_F(SelectGunTest, AnOpenedGunComesBackToTheBrowserOnItsPage) {
  SelectGun* browser = openBrowser(catalogueType("01"));
  tapAt(kNextButton);
  run(0.3);
  log.take();
  forgetOutput();
  // Page 1 holds the guns at positions 2 and 3 of the list, so its left preview is gun 03.
  tapNode(shownCell(browser, 1)->getLeftPreview()->getTouchLayer());  // gun 03, locked
  run(kFrame);
  EXPECT_EQ(runningBrowser(), browser);

  // Unlocked while its preview is already on screen: the next tap must see the new state without
  // the cell being rebuilt.
  DataManager::unlockGun("01", "03");
  tapNode(shownCell(browser, 1)->getLeftPreview()->getTouchLayer());
  run(kFrame);
  ASSERT_NE(runningGun(), nullptr);
  EXPECT_EQ(runningGun()->getGunInfo()->getIndex(), "03");
  // The list was emptied after the page button, so this one request also shows that the tap on the
  // locked gun sent none.
  EXPECT_EQ(adPositions(), Strings{"3"});

  driver->pressKey(ge::EventKeyboard::KeyCode::KEY_BACK);
  run(kFrame);
  EXPECT_EQ(runningBrowser(), browser);
  EXPECT_EQ(page(browser), 1);
  const Strings lines = log.take();
  // The log was emptied after the browser had first opened, so this line can only come from its
  // return to the front.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "selectgun onenter"), lines.end());
}

// --- bad assets --------------------------------------------------------------------------

TEST_F(SelectGunTest, APreviewThatCannotBeReadLeavesAHoleNotACrash) {
  // Written before the browser opens, because page 0 is filled during opening and gun 02 is its
  // right half.
  folder.write("ccb/Gun/01/gun_preview_01_02.ccbi", "{ not a layout");
  SelectGun* browser = openBrowser(catalogueType("01"));
  ASSERT_NE(browser, nullptr);
  SelectGunCell* cell = shownCell(browser, 0);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->getLeftPreview(), nullptr);
  EXPECT_EQ(cell->getRightPreview(), nullptr);
  // Pages are counted from the guns and not from the previews that could be read, so all three
  // remain and paging goes on as usual.
  EXPECT_EQ(browser->numberOfCellsInTableView(browser->getTableView()), 3);
  tapAt(kNextButton);
  run(0.3);
  EXPECT_EQ(page(browser), 1);
}

}  // namespace
