/*
 * Fills a table cell with up to two gun previews, which are made new on each refill because a
 * preview is tied to its gun and side when it is created.
 */
#include "SelectGunCell.h"

#include "SelectGunCellOneGun.h"
#include "core/Log.h"

SelectGunCell* SelectGunCell::create() { return ge::createRef<SelectGunCell>(); }

SelectGunCell* SelectGunCell::createNode() {
  SelectGunCell* cell = create();
  if (cell != nullptr) cell->initUI();
  return cell;
}

SelectGunCell::~SelectGunCell() { ge::log("~SelectGunCell"); }

void SelectGunCell::initUI() { setContentSize(ge::Size(kWidth, kHeight)); }

void SelectGunCell::updateWithInfo(DataGunInfo* left, DataGunInfo* right) {
  if (leftPreview != nullptr) leftPreview->removeFromParent();
  if (rightPreview != nullptr) rightPreview->removeFromParent();
  // The cell keeps plain pointers to its children, so they are cleared once the children are
  // removed; a preview that then cannot be made leaves null, not a stale pointer.
  leftPreview = nullptr;
  rightPreview = nullptr;
  leftPreview = addPreview(left, "left", 0);
  if (right != nullptr) rightPreview = addPreview(right, "right", kRightPreviewX);
}

SelectGunCellOneGun* SelectGunCell::addPreview(DataGunInfo* gun, const char* side, float x) {
  if (gun == nullptr) return nullptr;
  SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(gun, side);
  if (preview == nullptr) return nullptr;
  preview->setPosition(x, 0);
  addChild(preview);
  return preview;
}

void SelectGunCell::onEnter() {
  ge::log("SelectGunCell_onEnter");
  ge::TableViewCell::onEnter();
}
