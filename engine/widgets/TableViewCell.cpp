/*
 * Creates cells, which hold INVALID_INDEX until setIdx is called.
 */
#include "widgets/TableViewCell.h"

namespace ge {

TableViewCell* TableViewCell::create() { return createRef<TableViewCell>(); }

}  // namespace ge
