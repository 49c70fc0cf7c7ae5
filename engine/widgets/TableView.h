#pragma once
// A scroll view that shows a list of cells from a data source, one after the
// other along its direction (horizontal: left to right; vertical: top down or
// bottom up by the fill order).
//
// Only the cells that overlap the view are in the container; a cell scrolled
// out goes to a queue of reusable cells, and the data source takes one back
// with dequeueCell when it is asked for a cell. The container's size and the
// cell positions are computed from the data source's sizes when the table is
// made, on reloadData, and when the direction or fill order changes.
//
// A tap - a touch that begins and ends on the same cell without the view
// having been dragged - reaches the delegate's tableCellTouched. The delegate
// also hears scrollViewDidScroll, after the visible cells have been updated.

#include <deque>
#include <map>
#include <vector>

#include <sys/types.h>

#include "widgets/ScrollView.h"
#include "widgets/TableViewCell.h"

namespace ge {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  // Defaults to cellSizeForTable for every index.
  virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
  virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
  // A cell for the index: from table->dequeueCell() when there is one, else new.
  virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
  virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
  virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
 public:
  enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

  // Asks the data source for its cells' count and sizes, and shows the first ones.
  static TableView* create(TableViewDataSource* dataSource, Size viewSize, Node* container = nullptr);
  bool initWithViewSize(Size viewSize, Node* container = nullptr) override;
  ~TableView() override;

  void setDataSource(TableViewDataSource* source) { _dataSource = source; }  // not owned
  TableViewDataSource* getDataSource() const { return _dataSource; }
  // Also the scroll delegate. Not owned.
  void setDelegate(TableViewDelegate* delegate);
  TableViewDelegate* getDelegate() const { return _tableDelegate; }
  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }
  // Vertical by default.
  void setDirection(Direction direction) override;

  // Every shown cell goes to the queue; sizes and positions are computed
  // again and the visible cells asked for anew. The offset is kept within
  // the new bounds.
  void reloadData();
  // Asks the data source again for one visible cell.
  void updateCellAtIndex(ssize_t idx);
  // The shown cell with that index, or null.
  TableViewCell* cellAtIndex(ssize_t idx) const;
  // A cell from the queue of reusable cells (autoreleased), or null.
  TableViewCell* dequeueCell();
  size_t getShownCellCount() const { return _cellsUsed.size(); }
  size_t getQueuedCellCount() const { return _cellsFreed.size(); }
  // The cell's origin in the container.
  Vec2 offsetFromIndex(ssize_t idx) const;
  // The index of the cell at a container point, or INVALID_INDEX.
  ssize_t indexFromOffset(Vec2 offset) const;


 protected:
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  void onScrolled() override;

 private:
  ssize_t cellCount() const;
  // Cells the current layout holds (the data source may have changed since).
  ssize_t layoutCount() const;
  void relayout(bool resetOffset);
  void updateCellPositions();
  void updateContentSize(bool resetOffset);
  void moveCellOutOfSight(ssize_t idx);
  void showCell(ssize_t idx);
  void updateVisibleCells();
  // Position along the direction, measured from where cell 0 starts.
  float alongFromOffset(Vec2 offset) const;
  TableViewCell* cellUnderTouch(const Touch* touch) const;

  TableViewDataSource* _dataSource = nullptr;
  TableViewDelegate* _tableDelegate = nullptr;
  VerticalFillOrder _fillOrder = VerticalFillOrder::TOP_DOWN;
  std::vector<float> _positions;  // cell i spans [_positions[i], _positions[i + 1])
  std::map<ssize_t, RefPtr<TableViewCell>> _cellsUsed;
  std::deque<RefPtr<TableViewCell>> _cellsFreed;
  RefPtr<TableViewCell> _touchedCell;
  bool _updatingCells = false;
  bool _laidOut = false;
};

}  // namespace ge
