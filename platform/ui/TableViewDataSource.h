#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"

namespace ui {

class TableView;
class TableViewCell;

// Where a table view gets its rows: sections (one unless told), a row count per section and a
// cell per row (usually from TableView::DequeueReusableCell, bound to the row's data), and the
// optional header and footer texts of each section.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int NumberOfSections(TableView& /*table*/) { return 1; }
    virtual int NumberOfRows(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> CellForRow(TableView& table, const IndexPath& path) = 0;
    virtual std::optional<std::string> TitleForHeader(TableView& /*table*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> TitleForFooter(TableView& /*table*/, int /*section*/) {
        return std::nullopt;
    }
};

}  // namespace ui
