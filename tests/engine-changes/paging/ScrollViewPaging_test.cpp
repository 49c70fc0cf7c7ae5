// Paged scrolling on the engine's scroll view: the page a release ends on,
// the snap that takes it there, page moves by code, and the view's own
// behaviour when paging is off.

#include "engine-changes/paging/ScrollViewPaging.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"
#include "widgets/ScrollView.h"

namespace {

using ge::Paging;
using ge::ScrollView;
using ge::Size;
using ge::Vec2;

constexpr float kPage = 1000;
constexpr int kPages = 5;
constexpr long kSlow = 1000000;  // ticks: one second of processor time

class RecordingDelegate : public ge::ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView* view) override { pagesSeen.push_back(Paging(*view).currentPage()); }
  std::vector<int> pagesSeen;
};

// A horizontal 1000 x 600 view at the window's bottom left over five
// 1000-point pages, paged, on a running scene; the processor clock is ours.
class PagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousClock = ge::setProcessorClock([this] { return ticks; });
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    view = makeView(Size(kPage * kPages, 600));
    Paging(*view).setPaged(true);
    ge::Scene* scene = ge::Scene::create();
    scene->addChild(view.get());
    ge::Director::getInstance()->runWithScene(scene);
    driver->step(1, 0);
  }
  void TearDown() override {
    view.reset();
    driver.reset();
    ge::AutoreleasePool::current().clear();
    ge::setProcessorClock(std::move(previousClock));
  }

  static ge::RefPtr<ScrollView> makeView(Size content, ScrollView::Direction direction = ScrollView::Direction::HORIZONTAL) {
    ge::RefPtr<ScrollView> made(ScrollView::create(Size(kPage, 600)));
    made->setDirection(direction);
    made->setContentSize(content);
    return made;
  }

  // Puts the view on `page` through a finished page move.
  void startOnPage(int page) {
    Paging(*view).qxMoveToPageWithAnimation(page);
    finishSnap();
    ASSERT_EQ(Paging(*view).currentPage(), page);
  }
  void finishSnap() { driver->step(3, 0.1f); }
  // Adds another view to the running scene, so its snaps run.
  static void show(ScrollView& other) { ge::Director::getInstance()->getRunningScene()->addChild(&other); }

  // A finger from x = 500 moved by dx points (content follows exactly once
  // past the engine's move threshold), lifted `duration` ticks after it came
  // down; the snap is not stepped.
  void swipe(float dx, long duration) {
    const float y = 720 - 300;
    driver->touchDown(Vec2(500, y));
    driver->step(1, 0);
    driver->touchMove(Vec2(500 + dx, y));
    ticks += duration;
    driver->touchUp(Vec2(500 + dx, y));
  }

  // The same gesture through the paging steps themselves, for distances a
  // finger cannot cover inside the view.
  void release(ScrollView& target, float distance, long duration) {
    Paging paging(target);
    paging.__pageTouchBegan();
    const Vec2 start = target.getContentOffset();
    const bool across = target.getDirection() == ScrollView::Direction::HORIZONTAL;
    target.setContentOffset(across ? Vec2(start.x - distance, start.y) : Vec2(start.x, start.y - distance));
    ticks += duration;
    if (paging.__pageTouchEnd()) paging.__pageClearTouch();
  }

  long ticks = 5000;
  std::function<long()> previousClock;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
  ge::RefPtr<ScrollView> view;
};

// --- the page a release ends on --------------------------------------------------

struct ReleaseCase {
  const char* name;
  int startPage;
  float distance;  // positive: swiped toward the next page
  long duration;   // ticks
  int expectedPage;
  friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

class ReleaseRule : public PagingTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseRule, EndsOnTheExpectedWholePage) {
  const ReleaseCase& c = GetParam();
  startOnPage(c.startPage);
  release(*view, c.distance, c.duration);
  finishSnap();
  EXPECT_EQ(Paging(*view).currentPage(), c.expectedPage);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -c.expectedPage * kPage);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, ReleaseRule,
    ::testing::Values(ReleaseCase{"slow99Back", 1, 99, kSlow, 1},
                      ReleaseCase{"slow100Next", 1, 100, kSlow, 2},
                      ReleaseCase{"slowMinus99Back", 1, -99, kSlow, 1},
                      ReleaseCase{"slowMinus100Previous", 1, -100, kSlow, 0},
                      ReleaseCase{"twoAndAHalfPagesMovesOne", 1, 2500, kSlow, 2},
                      ReleaseCase{"twoAndAHalfPagesBackMovesOne", 3, -2500, kSlow, 2},
                      ReleaseCase{"pastTheFirstPageStaysOnIt", 0, -300, kSlow, 0},
                      ReleaseCase{"pastTheLastPageStaysOnIt", 4, 300, kSlow, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Speed is the distance over the ticks, truncated to a whole number first.
INSTANTIATE_TEST_SUITE_P(
    Flicks, ReleaseRule,
    ::testing::Values(ReleaseCase{"onePointPerTickTurns", 1, 50, 50, 2},
                      ReleaseCase{"justBelowOnePointPerTickStays", 1, 50, 51, 1},
                      ReleaseCase{"aFifthOfAPointPerTickStays", 1, 50, 250, 1},
                      ReleaseCase{"backwardsOnePointPerTickTurnsBack", 1, -50, 50, 0},
                      ReleaseCase{"anUnchangedClockCountsAsNoSpeed", 1, 50, 0, 1},
                      ReleaseCase{"aFastFlickAtTheEndStaysOnTheLastPage", 4, 50, 10, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// With 1005-point pages a tenth is 100.5: only whole points of distance count.
TEST_F(PagingTest, TheDistanceIsTruncatedBeforeItIsComparedWithATenthOfAPage) {
  Paging(*view).setPageAdjustSize(Size(5, 0));
  release(*view, 100.9f, kSlow);
  EXPECT_EQ(Paging(*view).currentPage(), 0);
  finishSnap();
  release(*view, 101, kSlow);
  EXPECT_EQ(Paging(*view).currentPage(), 1);
}

TEST_F(PagingTest, RealFingerSwipesOf99And100PointsOnThousandPointPages) {
  swipe(-99, kSlow);
  finishSnap();
  EXPECT_EQ(Paging(*view).currentPage(), 0);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);

  swipe(-100, kSlow);
  finishSnap();
  EXPECT_EQ(Paging(*view).currentPage(), 1);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -kPage);

  swipe(300, kSlow);
  finishSnap();
  EXPECT_EQ(Paging(*view).currentPage(), 0);
}

TEST_F(PagingTest, AQuickShortRealFlickTurnsThePage) {
  swipe(-40, 40);
  finishSnap();
  EXPECT_EQ(Paging(*view).currentPage(), 1);
}

TEST_F(PagingTest, ATapLeavesThePageAndStartsNoSnap) {
  startOnPage(2);
  driver->tap(Vec2(500, 420));
  EXPECT_EQ(Paging(*view).currentPage(), 2);
  EXPECT_FALSE(view->isAnimatingScroll());
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -2 * kPage);
}

// --- the last page and the page adjust size ----------------------------------------

struct AdjustCase {
  const char* name;
  float contentWidth;
  int startPage;
  float distance;
  int expectedPage;
  float expectedOffset;
  friend void PrintTo(const AdjustCase& c, std::ostream* os) { *os << c.name; }
};

class LastPage : public PagingTest, public ::testing::WithParamInterface<AdjustCase> {};

// Pages of 800 points (the view less 200): the last whole page ends flush with
// the content's far edge; a fractional last page is never reached.
TEST_P(LastPage, EndsWhereTheRuleSays) {
  const AdjustCase& c = GetParam();
  ge::RefPtr<ScrollView> adjusted = makeView(Size(c.contentWidth, 600));
  show(*adjusted);
  Paging paging(*adjusted);
  paging.setPaged(true);
  paging.setPageAdjustSize(Size(-200, 0));
  // A page move goes by the view width; put the offset on the 800-point page.
  paging.qxMoveToPageWithAnimation(c.startPage);
  adjusted->stopAnimatedScroll();
  adjusted->setContentOffset(Vec2(-c.startPage * 800.0f, 0));

  release(*adjusted, c.distance, kSlow);
  finishSnap();
  EXPECT_EQ(paging.currentPage(), c.expectedPage);
  EXPECT_FLOAT_EQ(adjusted->getContentOffset().x, c.expectedOffset);
}

INSTANTIATE_TEST_SUITE_P(
    AdjustedPages, LastPage,
    ::testing::Values(AdjustCase{"toAWholeLastPageFlushWithTheEnd", 4000, 3, 200, 4, -3000},
                      AdjustCase{"toAnInnerPageWithoutAdjustment", 4000, 2, 200, 3, -2400},
                      AdjustCase{"pastAFractionalLastPageTruncates", 3900, 3, 200, 3, -2400},
                      AdjustCase{"pastAWholeLastPageStaysFlush", 4000, 4, 200, 4, -3000}),
    [](const auto& info) { return std::string(info.param.name); });

// Content shorter than one page has a last page below zero; a release still
// ends on page 0 at offset 0 instead of a page before the first.
TEST_F(PagingTest, ContentShorterThanAPageAlwaysEndsOnPageZero) {
  for (float width : {0.0f, 400.0f}) {
    for (float distance : {150.0f, -150.0f}) {
      SCOPED_TRACE(testing::Message() << "content " << width << ", swipe " << distance);
      ge::RefPtr<ScrollView> shortView = makeView(Size(width, 600));
      show(*shortView);
      Paging(*shortView).setPaged(true);
      release(*shortView, distance, kSlow);
      EXPECT_EQ(Paging(*shortView).currentPage(), 0);
      finishSnap();
      EXPECT_FLOAT_EQ(shortView->getContentOffset().x, 0);
    }
  }
}

TEST_F(PagingTest, VerticalPagesUseTheViewHeightAndTheYOffset) {
  ge::RefPtr<ScrollView> vertical = makeView(Size(kPage, 3000), ScrollView::Direction::VERTICAL);
  show(*vertical);
  Paging paging(*vertical);
  paging.setPaged(true);

  release(*vertical, 59, kSlow);  // a tenth of 600 is 60
  finishSnap();
  EXPECT_EQ(paging.currentPage(), 0);
  release(*vertical, 60, kSlow);
  finishSnap();
  EXPECT_EQ(paging.currentPage(), 1);
  EXPECT_FLOAT_EQ(vertical->getContentOffset().y, -600);
  EXPECT_FLOAT_EQ(vertical->getContentOffset().x, 0);

  paging.qxMoveToPageWithAnimation(3);
  finishSnap();
  EXPECT_FLOAT_EQ(vertical->getContentOffset().y, -1800);
}

// --- the snap ------------------------------------------------------------------------

TEST_F(PagingTest, TheCurrentPageChangesAtTheStartOfATwoTenthsSecondSnap) {
  RecordingDelegate delegate;
  view->setDelegate(&delegate);
  swipe(-300, kSlow);
  const float released = view->getContentOffset().x;
  EXPECT_EQ(Paging(*view).currentPage(), 1) << "before any frame of the snap";
  EXPECT_FLOAT_EQ(released, -300);
  delegate.pagesSeen.clear();

  driver->step(1, 0);  // the engine's first tick of an action counts no time
  EXPECT_FLOAT_EQ(view->getContentOffset().x, released);
  driver->step(1, 0.1f);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, (released - kPage) / 2) << "halfway after 0.1 s";
  EXPECT_TRUE(view->isAnimatingScroll());
  driver->step(1, 0.1f);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -kPage);
  driver->step(1, 0.1f);
  EXPECT_FALSE(view->isAnimatingScroll());
  EXPECT_FALSE(view->isDecelerating()) << "a paged release does not decelerate";

  ASSERT_FALSE(delegate.pagesSeen.empty());
  for (int page : delegate.pagesSeen) EXPECT_EQ(page, 1);
  view->setDelegate(nullptr);
}

TEST_F(PagingTest, ATouchRecordsItsStartAndASnapClearsIt) {
  view->setContentOffset(Vec2(-1234.7f, 0));
  ticks = 777;
  driver->touchDown(Vec2(500, 420));
  EXPECT_EQ(Paging(*view).touchStartTime(), 777);
  EXPECT_EQ(Paging(*view).touchStartOffset(), -1234) << "truncated toward zero";
  EXPECT_EQ(Paging(*view).targetPage(), Paging::kNoTargetPage);

  driver->touchMove(Vec2(300, 420));
  ticks += kSlow;
  driver->touchUp(Vec2(300, 420));
  EXPECT_EQ(Paging(*view).currentPage(), 1);
  EXPECT_EQ(Paging(*view).touchStartTime(), 0);
  EXPECT_EQ(Paging(*view).touchStartOffset(), 0);
  EXPECT_EQ(Paging(*view).targetPage(), 1);
}

// --- page moves by code ----------------------------------------------------------------

TEST_F(PagingTest, MovingToThePageShownDoesNothing) {
  startOnPage(2);
  Paging(*view).qxMoveToPageWithAnimation(2);
  EXPECT_FALSE(view->isAnimatingScroll());
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -2 * kPage);
}

TEST_F(PagingTest, MovingToAnyOtherPageSetsItAtOnceWithoutBoundsChecks) {
  for (int page : {3, 7, -1, 0}) {
    SCOPED_TRACE(page);
    Paging(*view).qxMoveToPageWithAnimation(page);
    EXPECT_EQ(Paging(*view).currentPage(), page);
    EXPECT_TRUE(view->isAnimatingScroll());
    driver->step(1, 0);
    driver->step(1, 0.1f);
    EXPECT_TRUE(view->isAnimatingScroll()) << "0.2 s long";
    driver->step(1, 0.1f);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -page * kPage);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
  }
}

TEST_F(PagingTest, APageMoveIgnoresThePageAdjustSize) {
  Paging(*view).setPageAdjustSize(Size(-200, 0));
  Paging(*view).qxMoveToPageWithAnimation(2);
  finishSnap();
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -2 * kPage);
}

// --- without paging -----------------------------------------------------------------------

struct UnpagedCase {
  const char* name;
  bool paged;
  ScrollView::Direction direction;
  friend void PrintTo(const UnpagedCase& c, std::ostream* os) { *os << c.name; }
};

class WithoutPaging : public PagingTest, public ::testing::WithParamInterface<UnpagedCase> {};

// The same drag on a view that paging never touched gives the same offsets
// frame by frame: the engine's deceleration, and no page change.
TEST_P(WithoutPaging, ReleasesDecelerateAsTheEngineDoes) {
  const UnpagedCase& c = GetParam();
  view->setDirection(c.direction);
  Paging(*view).setPaged(c.paged);
  ge::RefPtr<ScrollView> plain = makeView(Size(kPage * kPages, 600), c.direction);

  auto dragAndTrack = [this](ScrollView& target) {
    target.removeFromParent();
    ge::Scene* scene = ge::Scene::create();
    scene->addChild(&target);
    ge::Director::getInstance()->replaceScene(scene);
    driver->step(1, 0);
    target.setContentOffset(Vec2(-1000, 0));
    driver->touchDown(Vec2(600, 420));
    driver->step(1);
    driver->touchMove(Vec2(560, 420));
    driver->step(1);
    driver->touchMove(Vec2(500, 420));
    driver->touchUp(Vec2(500, 420));
    std::vector<Vec2> offsets;
    const bool decelerating = target.isDecelerating();
    for (int frame = 0; frame < 30; ++frame) {
      driver->step(1);
      offsets.push_back(target.getContentOffset());
    }
    target.removeFromParent();
    return std::make_pair(decelerating, offsets);
  };
  const auto pagedRun = dragAndTrack(*view);
  const auto plainRun = dragAndTrack(*plain);

  EXPECT_TRUE(pagedRun.first);
  EXPECT_EQ(pagedRun.first, plainRun.first);
  ASSERT_EQ(pagedRun.second.size(), plainRun.second.size());
  for (size_t i = 0; i < pagedRun.second.size(); ++i) {
    EXPECT_FLOAT_EQ(pagedRun.second[i].x, plainRun.second[i].x) << "frame " << i;
    EXPECT_FLOAT_EQ(pagedRun.second[i].y, plainRun.second[i].y) << "frame " << i;
  }
  EXPECT_EQ(Paging(*view).currentPage(), 0);
  EXPECT_EQ(Paging(*view).targetPage(), Paging::kNoTargetPage);
  EXPECT_EQ(plain->getExtension(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Views, WithoutPaging,
    ::testing::Values(UnpagedCase{"pagingOff", false, ScrollView::Direction::HORIZONTAL},
                      UnpagedCase{"pagedButBothDirections", true, ScrollView::Direction::BOTH},
                      UnpagedCase{"pagingOffBothDirections", false, ScrollView::Direction::BOTH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagingTest, EveryHandleOnAViewSharesOneState) {
  ge::RefPtr<ScrollView> fresh = makeView(Size(kPage * 3, 600));
  EXPECT_FALSE(Paging(*fresh).isPaged()) << "switched off until setPaged";
  EXPECT_EQ(Paging(*fresh).currentPage(), 0);
  EXPECT_EQ(Paging(*fresh).targetPage(), Paging::kNoTargetPage);
  Paging(*fresh).setPaged(true);
  Paging(*fresh).setPageAdjustSize(Size(-10, 0));
  EXPECT_TRUE(Paging(*fresh).isPaged());
  EXPECT_EQ(Paging(*fresh).getPageAdjustSize(), Size(-10, 0));
}

}  // namespace
