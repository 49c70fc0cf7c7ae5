#pragma once
// One row (or column) of a TableView. The table sets its index when it shows
// the cell and resets it when the cell goes to the queue of reusable cells.

#include <sys/types.h>

#include "core/Node.h"

namespace ge {

class TableViewCell : public Node {
 public:
  static constexpr ssize_t INVALID_INDEX = -1;
  static TableViewCell* create();
  ssize_t getIdx() const { return _idx; }
  void setIdx(ssize_t idx) { _idx = idx; }
  // Back to no index.
  void reset() { _idx = INVALID_INDEX; }

 private:
  ssize_t _idx = INVALID_INDEX;
};

}  // namespace ge
