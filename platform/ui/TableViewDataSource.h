#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

namespace ui {

class TableView;
class TableViewCell;

// Where a table view gets its rows: one section, a row count and a cell per row (usually
// from TableView::DequeueReusableCell, bound to the row's data).
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int NumberOfRows(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> CellForRow(TableView& table, const IndexPath& path) = 0;
};

}  // namespace ui
