// TableView: cells laid out from the data source, only the visible ones
// present, reuse through the queue, reloads and taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"
#include "widgets/TableView.h"

namespace ge {
namespace {

using Dir = ScrollView::Direction;
using Fill = TableView::VerticalFillOrder;
constexpr float kHeight = 720;

// Cells of given sizes; counts what it makes and what it gets back.
struct Cells : TableViewDataSource, TableViewDelegate {
  // at() throws on an index outside sizes, so a table that asks past the end fails the test
  // instead of reading stray memory.
  Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return sizes.at(idx); }
  ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(sizes.size()); }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
    ++asked;
    if (nullCells) return nullptr;
    TableViewCell* cell = table->dequeueCell();
    if (cell) {
      ++recycled;
      // Whatever index the cell had before must be cleared by the time it comes out of the queue.
      EXPECT_EQ(cell->getIdx(), TableViewCell::INVALID_INDEX) << "a queued cell has no index";
      EXPECT_TRUE(made.count(cell)) << "the queue hands back a cell made before";
    } else {
      cell = TableViewCell::create();
      made.insert(cell);
    }
    // Set on reused cells too, since a dequeued cell may have been sized for another index.
    cell->setContentSize(sizes.at(idx));
    return cell;
  }
  // Keeps the index rather than the pointer, because the same cell can stand for another index
  // after a scroll.
  void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
  void scrollViewDidScroll(ScrollView* view) override {
    ++scrolled;
    auto* table = static_cast<TableView*>(view);
    // The cells are current when the delegate hears of the scroll.
    for (ssize_t i = 0; i < static_cast<ssize_t>(sizes.size()); ++i) {
      if (TableViewCell* cell = table->cellAtIndex(i)) {
        EXPECT_EQ(cell->getIdx(), i);
      }
    }
  }

  std::vector<Size> sizes;
  std::set<TableViewCell*> made;
  int asked = 0;
  int recycled = 0;
  int scrolled = 0;
  bool nullCells = false;
  std::vector<ssize_t> touched;
};

// Runs a headless engine with one scene for each test. Tables hold pointers to the cells member,
// which is their data source and delegate at once, so it has to outlive them.
class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    step();
  }
  void TearDown() override {
    // A test may install a sink that captures its own locals by reference; those are gone by now,
    // so the sink must go before anything else logs.
    setLogSink(nullptr);
    // Members are destroyed in reverse order, so without this reset cells would go before the
    // driver.
    driver.reset();
  }

  // The browser's arrangement: a horizontal table of 1000-point pages.
  TableView* makeTable(Size view, Dir direction, Fill fill = Fill::TOP_DOWN) {
    TableView* table = TableView::create(&cells, view);
    table->setDirection(direction);
    table->setVerticalFillOrder(fill);
    table->setDelegate(&cells);
    // The shift of 140 makes world and table x differ, so a tap that skipped the conversion would
    // land wrongly.
    table->setPosition(Vec2(140, 0));
    scene->addChild(table);
    step();
    return table;
  }
  void step(int frames = 1) { driver->step(frames); }
  // Tests give points with y upwards and the driver gets them flipped: (500, 300) becomes (500,
  // 420).
  static Vec2 px(Vec2 p) { return Vec2(p.x, kHeight - p.y); }
  void down(Vec2 p) { driver->touchDown(px(p)); }
  void move(Vec2 p) { driver->touchMove(px(p)); }
  void up(Vec2 p) { driver->touchUp(px(p)); }

  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
  Cells cells;
};

TEST_F(TableViewTest, OnlyVisibleCellsArePresentAndScrolledOutCellsAreReused) {
  cells.sizes.assign(10, Size(1000, 720));
  TableView* table = makeTable(Size(1000, 720), Dir::HORIZONTAL);
  EXPECT_EQ(table->getContentSize(), Size(10000, 720));
  // Steps of 250 are exact in a float, so the loop ends on -9000 precisely, the offset of the last
  // page.
  for (float x = 0; x >= -9000; x -= 250) {
    SCOPED_TRACE(x);
    table->setContentOffset(Vec2(x, 0));
    EXPECT_LE(table->getShownCellCount(), 2u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), table->getShownCellCount());
    // At x = -1250 this gives page 1, and since 1250 is no multiple of 1000, page 2 must be
    // present as well. At -9000 page 9 fills the view and asking for cell 10 must give null.
    const ssize_t first = static_cast<ssize_t>(-x / 1000);
    ASSERT_NE(table->cellAtIndex(first), nullptr);
    EXPECT_EQ(table->cellAtIndex(first)->getPosition(), Vec2(first * 1000.0f, 0));
    const bool straddles = static_cast<int>(x) % 1000 != 0;
    EXPECT_EQ(table->cellAtIndex(first + 1) != nullptr, straddles);
  }
  EXPECT_GT(cells.recycled, 0);
  // At -250 pages 0 and 1 each need a cell. At -1250 pages 1 and 2 are in view, and page 2 can
  // take the cell made for page 0.
  EXPECT_EQ(cells.made.size(), 2u) << "ten pages are shown with two cells";
}

TEST_F(TableViewTest, DequeueHandsBackARecycledCellOnce) {
  cells.sizes.assign(10, Size(1000, 720));
  TableView* table = makeTable(Size(1000, 720), Dir::HORIZONTAL);
  TableViewCell* first = table->cellAtIndex(0);
  table->setContentOffset(Vec2(-500, 0));
  TableViewCell* second = table->cellAtIndex(1);
  ASSERT_NE(second, nullptr);
  table->setContentOffset(Vec2(-3000, 0));  // 0 and 1 leave; 3 takes the first queued
  // The queue is first in, first out: the cell of page 0 went in before that of page 1, so it
  // comes out first.
  EXPECT_EQ(table->cellAtIndex(3), first);
  EXPECT_EQ(table->getQueuedCellCount(), 1u);
  TableViewCell* queued = table->dequeueCell();
  EXPECT_EQ(queued, second);
  // A queued cell is out of the container, so it can be added again without having two parents.
  EXPECT_EQ(queued->getParent(), nullptr);
  EXPECT_EQ(table->dequeueCell(), nullptr);
}

// One row of the layout test: positions[i] is both where cell i must lie and the offset the table
// must report for it.
struct LayoutCase {
  std::string name;
  Dir direction;
  Fill fill;
  std::vector<Vec2> positions;
  Size content;
};

TEST_F(TableViewTest, CellsFollowTheDirectionAndFillOrder) {
  // The sizes 100, 200 and 50 add up to 350 along the scroll axis, while the other axis takes the
  // 500 of the view. Top down counts from the upper end: 350 - 100 = 250, 250 - 200 = 50, 50 - 50
  // = 0.
  const std::vector<LayoutCase> cases = {
      {"horizontal", Dir::HORIZONTAL, Fill::TOP_DOWN, {{0, 0}, {100, 0}, {300, 0}}, {350, 500}},
      {"vertical bottom up", Dir::VERTICAL, Fill::BOTTOM_UP, {{0, 0}, {0, 100}, {0, 300}}, {500, 350}},
      {"vertical top down", Dir::VERTICAL, Fill::TOP_DOWN, {{0, 250}, {0, 50}, {0, 0}}, {500, 350}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears sizes and counters but keeps the address, which the tables point at.
    cells = Cells();
    cells.sizes = {{100, 100}, {200, 200}, {50, 50}};
    TableView* table = makeTable(Size(500, 500), c.direction, c.fill);
    EXPECT_EQ(table->getContentSize(), c.content);
    ASSERT_EQ(table->getShownCellCount(), 3u);
    for (ssize_t i = 0; i < 3; ++i) {
      EXPECT_EQ(table->cellAtIndex(i)->getPosition(), c.positions[i]) << "cell " << i;
      EXPECT_EQ(table->offsetFromIndex(i), c.positions[i]);
      // One point inwards avoids the shared edges; 100, for instance, ends cell 0 and begins cell
      // 1 in the horizontal case.
      EXPECT_EQ(table->indexFromOffset(c.positions[i] + Vec2(1, 1)), i);
    }
    // The old table must leave the scene before the next round replaces the data it reads.
    table->removeFromParent();
  }
}

TEST_F(TableViewTest, TopDownTableStartsWithTheFirstCellAtTheTop) {
  cells.sizes.assign(10, Size(300, 100));
  TableView* table = makeTable(Size(300, 250), Dir::VERTICAL, Fill::TOP_DOWN);
  // Ten cells of 100 make 1000 points; 250 - 1000 = -750 brings the top of the content to the top
  // of the view.
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -750));
  EXPECT_EQ(table->getShownCellCount(), 3u);  // 0 and 1 whole, 2 half
  TableViewCell* first = table->cellAtIndex(0);
  ASSERT_NE(first, nullptr);
  // Nodes measure from their lower left corner, so the top left is at the full height: 100 for the
  // cell, 250 for the table.
  const Vec2 topLeft = first->convertToWorldSpace(Vec2(0, 100));
  EXPECT_EQ(topLeft, table->convertToWorldSpace(Vec2(0, 250)));
  EXPECT_EQ(table->cellAtIndex(3), nullptr);
}

// The browser makes its table (vertical by default) and then turns it.
TEST_F(TableViewTest, ChangingTheDirectionLaysTheCellsOutAgain) {
  cells.sizes.assign(4, Size(1000, 720));
  // Built without makeTable so that the direction changes on a table already laid out. No frame is
  // stepped, so the new layout must be in place when setDirection returns.
  TableView* table = TableView::create(&cells, Size(1000, 720));
  scene->addChild(table);
  EXPECT_EQ(table->getDirection(), Dir::VERTICAL);
  EXPECT_EQ(table->getContentSize(), Size(1000, 2880));
  table->setDirection(Dir::HORIZONTAL);
  EXPECT_EQ(table->getContentSize(), Size(4000, 720));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  ASSERT_NE(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
  table->setContentOffset(Vec2(-1500, 0));
  EXPECT_NE(table->cellAtIndex(1), nullptr);
  EXPECT_NE(table->cellAtIndex(2), nullptr);
  // Offset -1500 shows half of page 1 and half of page 2, and the cell from before the turn is
  // reused for one of them.
  EXPECT_EQ(cells.made.size(), 2u);
}

TEST_F(TableViewTest, ReloadAsksAnewAndKeepsTheOffsetWithinTheNewBounds) {
  cells.sizes.assign(10, Size(1000, 720));
  TableView* table = makeTable(Size(1000, 720), Dir::HORIZONTAL);
  table->setContentOffset(Vec2(-8000, 0));
  cells.sizes.assign(3, Size(1000, 720));
  const int askedBefore = cells.asked;
  table->reloadData();
  EXPECT_EQ(table->getContentSize(), Size(3000, 720));
  // With three pages the lowest offset is 1000 - 3000 = -2000, so -8000 is pulled back to it and
  // page 2 alone fills the view.
  EXPECT_EQ(table->getContentOffset(), Vec2(-2000, 0));
  EXPECT_EQ(table->getShownCellCount(), 1u);
  ASSERT_NE(table->cellAtIndex(2), nullptr);
  EXPECT_GT(cells.asked, askedBefore);

  // An empty source must clear the cells left from the last load.
  cells.sizes.clear();
  table->reloadData();
  EXPECT_EQ(table->getShownCellCount(), 0u);
  EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, ScrollReachesTheDelegateAfterTheCells) {
  cells.sizes.assign(10, Size(1000, 720));
  TableView* table = makeTable(Size(1000, 720), Dir::HORIZONTAL);
  // Setting the table up may already have scrolled it, so only the difference counts. That the
  // cells are current by then is checked inside scrollViewDidScroll.
  const int before = cells.scrolled;
  table->setContentOffset(Vec2(-1500, 0));
  EXPECT_EQ(cells.scrolled, before + 1);
}

TEST_F(TableViewTest, TapTouchesTheCellAndDragDoesNot) {
  cells.sizes.assign(10, Size(1000, 720));
  TableView* table = makeTable(Size(1000, 720), Dir::HORIZONTAL);
  // tap on cell 0
  down(Vec2(500, 300));
  // Three points of movement still count as a tap.
  up(Vec2(503, 300));
  // The braces make a list holding the single index 0.
  EXPECT_EQ(cells.touched, std::vector<ssize_t>{0});
  // a drag that ends where it began is no tap
  cells.touched.clear();
  down(Vec2(500, 300));
  // Start and end are equal, so only the movement in between can tell this from a tap.
  move(Vec2(400, 300));
  move(Vec2(500, 300));
  up(Vec2(500, 300));
  EXPECT_TRUE(cells.touched.empty());
  // Gives any motion left by the drag time to run out before the next touch.
  step(60);
  // a touch that ends outside the view is no tap
  down(Vec2(500, 300));
  // Height 800 is above the 720-point view, though x is still within it.
  up(Vec2(500, 700 + 100));
  EXPECT_TRUE(cells.touched.empty());
  // a tap on the second of two visible cells
  table->setContentOffset(Vec2(-500, 0));
  down(Vec2(1000, 300));  // table x 860, container x 1360: cell 1
  up(Vec2(1000, 300));
  EXPECT_EQ(cells.touched, std::vector<ssize_t>{1});
}

TEST_F(TableViewTest, MissingCellIsLoggedAndSkipped) {
  std::vector<std::string> lines;
  // Set before the table is made, because making it already asks for cells.
  setLogSink([&](LogPriority, std::string_view, std::string_view text) { lines.emplace_back(text); });
  cells.sizes.assign(3, Size(100, 100));
  cells.nullCells = true;
  TableView* table = makeTable(Size(500, 500), Dir::HORIZONTAL);
  EXPECT_EQ(table->getShownCellCount(), 0u);
  // rfind from position 0 tests for the prefix only; other log lines may be there too.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("TABLE: ", 0) == 0; }));
}

TEST_F(TableViewTest, DataSourceMayHandBackACellItKept) {
  // A careless data source that always returns the same cell.
  struct OneCell : TableViewDataSource {
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(100, 100); }
    ssize_t numberOfCellsInTableView(TableView*) override { return 3; }
    TableViewCell* tableCellAtIndex(TableView*, ssize_t) override { return cell.get(); }
    // The reference held here keeps the cell alive while the table drops and adds it again.
    RefPtr<TableViewCell> cell{TableViewCell::create()};
  } source;
  TableView* table = TableView::create(&source, Size(500, 500));
  scene->addChild(table);
  step();
  // Three indexes share one cell, which can be in the container only once.
  EXPECT_EQ(table->getShownCellCount(), 1u);
  EXPECT_EQ(table->getContainer()->getChildrenCount(), 1u);
  table->reloadData();
  EXPECT_EQ(table->getContainer()->getChildrenCount(), 1u);
  // The source is a local, so the table must be gone before it is destroyed.
  table->removeFromParent();
  step();
}

}  // namespace
}  // namespace ge
