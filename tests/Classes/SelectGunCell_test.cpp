// A browser page: its size, where its two previews go, how a reused cell is
// refilled, and what a preview that cannot be read leaves behind.

#include "SelectGunCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RangeTestSupport.h"
#include "SelectGunCellOneGun.h"

namespace {

using ge::Vec2;

// Fills browser cells with pairs of guns and checks which previews hang in them, where they sit
// and which way they face. The tests compare two views of a cell, its left and right preview
// pointers and its actual children, so a preview that was replaced but not removed is noticed.
// Most reuse one cell for several updateWithInfo calls, which makes each later call a test of
// clearing the previous page as well.
class SelectGunCellTest : public rangetest::GunScreenTest {
 protected:
  static std::vector<SelectGunCellOneGun*> previewsOf(const SelectGunCell* cell) {
    std::vector<SelectGunCellOneGun*> out;
    for (ge::Node* child : cell->getChildren()) {
      if (auto* preview = dynamic_cast<SelectGunCellOneGun*>(child)) out.push_back(preview);
    }
    return out;
  }
  // Turns a missing preview into "none", so one comparison covers both an expected gun and an
  // expected gap.
  static std::string indexOf(const SelectGunCellOneGun* preview) {
    return preview ? preview->getGunInfo()->getIndex() : "none";
  }
};

TEST_F(SelectGunCellTest, ANewCellIsOneBrowserPageWide) {
  SelectGunCell* cell = SelectGunCell::createNode();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getContentSize(), ge::Size(1000, 720));
  EXPECT_TRUE(previewsOf(cell).empty());
}

TEST_F(SelectGunCellTest, ThePairGoesLeftAtTheOriginAndMirroredAtSixHundred) {
  DataGunInfo* first = catalogueGun("04", "03");
  SelectGunCell* cell = SelectGunCell::createNode();
  // Read from gun 04:03 but also compared with 04:04 and 04:05, so the test relies on those
  // layouts drawing their guns facing the same way.
  const bool drawnFlip = SelectGunCellOneGun::createNode(first, "left")->getGunSprite()->isFlippedX();

  struct Case {
    const char* what;
    DataGunInfo* left;
    DataGunInfo* right;
    size_t previews;
  };
  const Case cases[] = {
      {"a full page", first, catalogueGun("04", "04"), 2},
      {"the last gun alone", catalogueGun("04", "05"), nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cell is the same in both rows, so the second one must also drop the right preview left
    // by the full page.
    cell->updateWithInfo(c.left, c.right);
    EXPECT_EQ(previewsOf(cell).size(), c.previews);
    EXPECT_EQ(cell->getChildrenCount(), c.previews);
    SelectGunCellOneGun* left = cell->getLeftPreview();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getGunInfo(), c.left);
    EXPECT_EQ(left->getParent(), cell);
    EXPECT_EQ(left->getPosition(), Vec2(0, 0));
    EXPECT_EQ(left->getGunSprite()->isFlippedX(), drawnFlip);
    SelectGunCellOneGun* right = cell->getRightPreview();
    if (c.right == nullptr) {
      EXPECT_EQ(right, nullptr);
      for (SelectGunCellOneGun* p : previewsOf(cell)) EXPECT_NE(p->getPositionX(), 600);
      continue;
    }
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getGunInfo(), c.right);
    // A preview is 400 wide, so starting at 600 it ends exactly at the page width of 1000.
    EXPECT_EQ(right->getPosition(), Vec2(600, 0));
    EXPECT_NE(right->getGunSprite()->isFlippedX(), drawnFlip);
  }
}

TEST_F(SelectGunCellTest, EachRefillReplacesBothPreviewsWithNewOnes) {
  SelectGunCell* cell = SelectGunCell::createNode();
  cell->updateWithInfo(catalogueGun("01", "01"), catalogueGun("01", "02"));
  // Holding references keeps the replaced previews alive after the cell lets them go. Their parent
  // can then still be read, and a new preview cannot reuse an old address and defeat the pointer
  // comparison below.
  ge::RefPtr<SelectGunCellOneGun> oldLeft(cell->getLeftPreview());
  ge::RefPtr<SelectGunCellOneGun> oldRight(cell->getRightPreview());

  struct Refill {
    const char* left;
    const char* right;  // null: no right gun
  };
  for (const Refill& r : {Refill{"03", "04"}, Refill{"05", nullptr}, Refill{"01", "02"}}) {
    SCOPED_TRACE(r.left);
    cell->updateWithInfo(catalogueGun("01", r.left), r.right ? catalogueGun("01", r.right) : nullptr);
    EXPECT_EQ(oldLeft->getParent(), nullptr);
    // Null in the last refill, because the one before it, gun 05 alone, had no right preview.
    if (oldRight) {
      EXPECT_EQ(oldRight->getParent(), nullptr);
    }
    EXPECT_NE(cell->getLeftPreview(), oldLeft.get());
    EXPECT_EQ(indexOf(cell->getLeftPreview()), r.left);
    EXPECT_EQ(indexOf(cell->getRightPreview()), r.right ? r.right : "none");
    EXPECT_EQ(previewsOf(cell).size(), r.right ? 2u : 1u);
    oldLeft = cell->getLeftPreview();
    oldRight = cell->getRightPreview();
  }
}

TEST_F(SelectGunCellTest, APreviewThatCannotBeReadIsLeftOutAndTheOtherStays) {
  // Gun 02 breaks the right slot in the first update and gun 03 the left slot in the second, so
  // both sides are covered.
  folder.write("ccb/Gun/01/gun_preview_01_02.ccbi", "{ broken");
  folder.write("ccb/Gun/01/gun_preview_01_03.ccbi", "{ broken");
  SelectGunCell* cell = SelectGunCell::createNode();

  cell->updateWithInfo(catalogueGun("01", "01"), catalogueGun("01", "02"));
  EXPECT_EQ(indexOf(cell->getLeftPreview()), "01");
  EXPECT_EQ(cell->getRightPreview(), nullptr);
  EXPECT_EQ(previewsOf(cell).size(), 1u);

  cell->updateWithInfo(catalogueGun("01", "03"), catalogueGun("01", "04"));
  EXPECT_EQ(cell->getLeftPreview(), nullptr);
  ASSERT_NE(cell->getRightPreview(), nullptr);
  EXPECT_EQ(indexOf(cell->getRightPreview()), "04");
  // The right preview stays at 600 and does not slide into the empty left slot.
  EXPECT_EQ(cell->getRightPreview()->getPosition(), Vec2(600, 0));
  EXPECT_EQ(previewsOf(cell).size(), 1u);
}

TEST_F(SelectGunCellTest, EnteringTheStageIsLogged) {
  SelectGunCell* cell = SelectGunCell::createNode();
  cell->updateWithInfo(catalogueGun("01", "01"), nullptr);
  // Drops what building and filling the cell logged, leaving only the lines from entering.
  log.take();
  show(cell);
  const std::vector<std::string> lines = log.take();
  // Compares whole lines and wants exactly one, so a second entry would fail as surely as a
  // missing one.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SelectGunCell_onEnter"), 1);
}

}  // namespace
