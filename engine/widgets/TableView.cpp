/*
 * Shows a long list of cells while keeping only those in view in the container. A layout asks the
 * data source for every cell's size and stores the running start positions; after that each offset
 * change arrives in onScrolled, which recycles cells that left the view and asks the data source
 * for those that entered. Recycled cells wait in a queue from which the data source may take them
 * with dequeueCell. Changed data is picked up only by a new layout, through reloadData.
 */
#include "widgets/TableView.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Touch.h"

namespace ge {

// The data source must be set before the reload, which measures the cells through it.
TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize, Node* container) {
  auto* table = createRef<TableView>(viewSize, container);
  if (!table) return nullptr;
  table->setDataSource(dataSource);
  table->reloadData();
  return table;
}

bool TableView::initWithViewSize(Size viewSize, Node* container) {
  if (!ScrollView::initWithViewSize(viewSize, container)) return false;
  ScrollView::setDirection(Direction::VERTICAL);
  return true;
}

TableView::~TableView() = default;

// The same delegate is held twice: here for cell events and in ScrollView for scrollViewDidScroll.
void TableView::setDelegate(TableViewDelegate* delegate) {
  _tableDelegate = delegate;
  ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (_fillOrder == order) return;
  _fillOrder = order;
  if (_laidOut) relayout(true);
}

void TableView::setDirection(Direction direction) {
  if (direction == getDirection()) return;
  ScrollView::setDirection(direction);
  if (_laidOut) relayout(true);
}

void TableView::reloadData() { relayout(!_laidOut); }

// The old cell is recycled first, so the data source can dequeue it for the same index. Positions
// are not measured again; a cell whose size changed needs reloadData.
void TableView::updateCellAtIndex(ssize_t idx) {
  if (idx < 0 || idx >= layoutCount()) return;
  if (_cellsUsed.count(idx)) moveCellOutOfSight(idx);
  showCell(idx);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
  auto it = _cellsUsed.find(idx);
  return it != _cellsUsed.end() ? it->second.get() : nullptr;
}

TableViewCell* TableView::dequeueCell() {
  if (_cellsFreed.empty()) return nullptr;
  RefPtr<TableViewCell> cell = std::move(_cellsFreed.front());
  _cellsFreed.pop_front();
  // The local reference ends with this function and may be the last one. The extra retain,
  // balanced by autorelease, keeps the cell alive until the caller has taken it.
  cell->retain();
  cell->autorelease();
  return cell.get();
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
  if (idx < 0 || idx >= layoutCount()) return Vec2::ZERO;
  const float start = _positions[idx];
  if (getDirection() == Direction::HORIZONTAL) return Vec2(start, 0);
  if (_fillOrder == VerticalFillOrder::BOTTOM_UP) return Vec2(0, start);
  // Positions count from cell 0, which sits at the top here, while y counts from the bottom. With
  // heights 50, 30 and 20, cell 1 starts at 50 and gets y = 100 - 50 - 30 = 20.
  const float height = _positions[idx + 1] - start;
  return Vec2(0, getContainer()->getContentSize().height - start - height);
}

ssize_t TableView::indexFromOffset(Vec2 offset) const {
  const ssize_t n = layoutCount();
  const float along = alongFromOffset(offset);
  if (n == 0 || along < 0 || along >= _positions[n]) return TableViewCell::INVALID_INDEX;
  // The last start not beyond the point wins: with starts 0, 50, 80 and end 100, 50 gives cell 1.
  // Cells of zero size are passed over.
  return std::upper_bound(_positions.begin(), _positions.end(), along) - _positions.begin() - 1;
}

// --- touch -------------------------------------------------------------------------

bool TableView::onTouchBegan(Touch* touch) {
  if (!ScrollView::onTouchBegan(touch)) return false;
  _touchedCell.reset(cellUnderTouch(touch));
  return true;
}

void TableView::onTouchMoved(Touch* touch) {
  ScrollView::onTouchMoved(touch);
  // Once dragged, the touch can no longer be a tap, even if the finger returns to the cell.
  if (isTracking(touch) && isTouchMoved()) _touchedCell.reset();
}

// The delegate hears the tap after the view has let go of the touch, so it
// may reload, scroll or remove the table.
void TableView::onTouchEnded(Touch* touch) {
  if (!isTracking(touch)) return;
  RefPtr<TableView> keep(this);
  RefPtr<TableViewCell> cell = std::move(_touchedCell);
  _touchedCell.reset();
  // Worked out before ScrollView handles the release, while the touch is still tracked. A running
  // tween may have moved another cell under a still finger, so the cell is looked up again.
  const bool tap = cell && !isTouchMoved() && cellUnderTouch(touch) == cell.get();
  ScrollView::onTouchEnded(touch);
  if (tap && _tableDelegate) _tableDelegate->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(Touch* touch) {
  if (isTracking(touch)) _touchedCell.reset();
  ScrollView::onTouchCancelled(touch);
}

void TableView::onScrolled() {
  // Cells come first, so the delegate finds them matching the new offset.
  updateVisibleCells();
  ScrollView::onScrolled();
}

// --- private ---------------------------------------------------------------------------

ssize_t TableView::cellCount() const {
  return _dataSource ? std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(const_cast<TableView*>(this)))
                     : 0;
}

ssize_t TableView::layoutCount() const {
  return _positions.empty() ? 0 : static_cast<ssize_t>(_positions.size()) - 1;
}

// Shown cells are recycled before measuring, so all visible ones are requested afresh. Positions
// must precede the content size, which is taken from their last entry.
void TableView::relayout(bool resetOffset) {
  while (!_cellsUsed.empty()) moveCellOutOfSight(_cellsUsed.begin()->first);
  updateCellPositions();
  updateContentSize(resetOffset);
  _laidOut = true;
}

void TableView::updateCellPositions() {
  const ssize_t n = cellCount();
  // One entry more than there are cells: the last holds the total, so every cell's end can be read
  // as the next start.
  _positions.assign(static_cast<size_t>(n) + 1, 0.0f);
  const bool horizontal = getDirection() == Direction::HORIZONTAL;
  float along = 0;
  bool warned = false;
  for (ssize_t i = 0; i < n; ++i) {
    _positions[i] = along;
    const Size size = _dataSource->tableCellSizeForIndex(this, i);
    const float extent = horizontal ? size.width : size.height;
    if (extent < 0 && !warned) {
      logAt(LogPriority::Warn, "TABLE", "negative cell size at index %zd, taken as 0", i);
      warned = true;
    }
    // Negative sizes add nothing, so positions never decrease; the binary searches depend on that.
    along += std::max(0.0f, extent);
  }
  _positions[n] = along;
}

// The first layout (and a new direction or fill order) starts at cell 0;
// later reloads keep the offset, brought within the new bounds.
void TableView::updateContentSize(bool resetOffset) {
  const float total = _positions.back();
  const Size view = getViewSize();
  const bool horizontal = getDirection() == Direction::HORIZONTAL;
  setContentSize(horizontal ? Size(total, view.height) : Size(view.width, total));
  Vec2 target = getContentOffset();
  if (resetOffset) {
    const bool topDown = !horizontal && _fillOrder == VerticalFillOrder::TOP_DOWN;
    // Cell 0 is at the container's top when filling downwards, so the start is the lowest offset:
    // content 500 high in a view of 200 begins at y = -300.
    target = Vec2(0, topDown ? minContainerOffset().y : 0);
  }
  target = clampOffset(target);
  if (target != getContentOffset()) {
    setContentOffset(target);
  } else {
    // An unchanged offset triggers no scroll callback, yet the cells were all recycled and must be
    // shown again.
    onScrolled();
  }
}

void TableView::moveCellOutOfSight(ssize_t idx) {
  auto it = _cellsUsed.find(idx);
  if (it == _cellsUsed.end()) return;
  // Holds the cell while the map entry goes. The entry is erased before the delegate is called, so
  // cellAtIndex no longer finds the cell then.
  RefPtr<TableViewCell> cell = it->second;
  _cellsUsed.erase(it);
  if (_tableDelegate) _tableDelegate->tableCellWillRecycle(this, cell.get());
  cell->reset();
  if (cell->getParent() == getContainer()) getContainer()->removeChild(cell.get(), true);
  _cellsFreed.push_back(cell);
}

// A data source may hand back a cell it kept rather than dequeued: take it
// out of wherever it still is so it is shown once.
void TableView::showCell(ssize_t idx) {
  RefPtr<TableViewCell> cell(_dataSource ? _dataSource->tableCellAtIndex(this, idx) : nullptr);
  // The index stays empty and is asked for again at the next update while in view.
  if (!cell) {
    logAt(LogPriority::Error, "TABLE", "the data source gave no cell for index %zd", idx);
    return;
  }
  std::erase_if(_cellsUsed, [&](const auto& entry) { return entry.second == cell; });
  std::erase_if(_cellsFreed, [&](const RefPtr<TableViewCell>& c) { return c == cell; });
  if (cell->getParent() != getContainer()) {
    if (cell->getParent()) cell->removeFromParentAndCleanup(false);
    getContainer()->addChild(cell.get());
  }
  cell->setIdx(idx);
  // offsetFromIndex gives the cell's lower-left corner, so the anchor must be there too.
  cell->setAnchorPoint(Vec2::ZERO);
  cell->setPosition(offsetFromIndex(idx));
  _cellsUsed[idx] = cell;
}

void TableView::updateVisibleCells() {
  // Data source and delegate calls below may scroll the table; a nested pass would change
  // _cellsUsed under this one.
  if (_updatingCells) return;
  _updatingCells = true;
  const ssize_t n = layoutCount();
  const Vec2 offset = getContentOffset();
  const Node* container = getContainer();
  const Size view = getViewSize();
  // The view's corners in container space: an offset of -120 gives 120 at scale 1 and 60 at scale
  // 2.
  const Vec2 lo(-offset.x / container->getScaleX(), -offset.y / container->getScaleY());
  const Vec2 hi((view.width - offset.x) / container->getScaleX(), (view.height - offset.y) / container->getScaleY());
  float a0 = alongFromOffset(lo), a1 = alongFromOffset(hi);
  if (a0 > a1) std::swap(a0, a1);
  // Cell i is visible when [start_i, end_i) meets [a0, a1).
  const auto first = _positions.begin();
  const auto last = first + n;  // _positions[n] is the end of the last cell
  // With starts 0, 50, 80 and end 100, a view from 50 to 80 gives start = 1 and end = 1, as cells
  // merely touching the edges are left out. Beyond either end of the content the range is empty.
  const ssize_t start = std::max<ssize_t>(0, std::upper_bound(first, last + 1, a0) - first - 1);
  const ssize_t end = std::min<ssize_t>(n - 1, std::lower_bound(first, last, a1) - first - 1);

  // Collected first, because recycling erases from the map being walked. Recycling before showing
  // lets the new cells reuse the old ones.
  std::vector<ssize_t> gone;
  for (const auto& [idx, cell] : _cellsUsed) {
    if (idx < start || idx > end) gone.push_back(idx);
  }
  for (ssize_t idx : gone) moveCellOutOfSight(idx);
  for (ssize_t idx = start; idx <= end; ++idx) {
    if (!_cellsUsed.count(idx)) showCell(idx);
  }
  _updatingCells = false;
}

// Distance from the start of cell 0 to a point in the container, the measure _positions uses.
float TableView::alongFromOffset(Vec2 offset) const {
  if (getDirection() == Direction::HORIZONTAL) return offset.x;
  if (_fillOrder == VerticalFillOrder::BOTTOM_UP) return offset.y;
  return getContainer()->getContentSize().height - offset.y;
}

TableViewCell* TableView::cellUnderTouch(const Touch* touch) const {
  const Vec2 world = touch->getLocation();
  // A cell cut by the view's edge reaches outside it, and a touch there must not hit it.
  if (!getViewRect().containsPoint(world)) return nullptr;
  return cellAtIndex(indexFromOffset(getContainer()->convertToNodeSpace(world)));
}

}  // namespace ge
