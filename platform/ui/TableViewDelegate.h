#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace ui {

class TableView;
class TableViewCell;

// Row heights, display and selection notifications of a table view, beside the scroll hooks.
class TableViewDelegate : public ScrollViewDelegate {
  public:
    // A height, or TableView::kAutomaticDimension to measure the row's cell. Default: the
    // table's RowHeight().
    virtual double HeightForRow(TableView& table, const IndexPath& path);
    // The height assumed for an automatic row until it is measured. Default: the table's
    // EstimatedRowHeight().
    virtual double EstimatedHeightForRow(TableView& table, const IndexPath& path);
    // Before the cell is first drawn for the row.
    virtual void WillDisplayCell(TableView& /*table*/, TableViewCell& /*cell*/,
                                 const IndexPath& /*path*/) {}
    // The row's cell left the view (or its row was deleted) and goes back to its queue.
    virtual void DidEndDisplayingCell(TableView& /*table*/, TableViewCell& /*cell*/,
                                      const IndexPath& /*path*/) {}
    // The user selected the row (a tap, or a key on its focused row).
    virtual void DidSelectRow(TableView& /*table*/, const IndexPath& /*path*/) {}
};

}  // namespace ui
