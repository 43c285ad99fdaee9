/*
 * Falls back on the table-wide height and estimate for rows, whatever their index path, unless a
 * delegate overrides them.
 */
#include "platform/ui/TableViewDelegate.h"

#include "platform/ui/TableView.h"

namespace ui {

double TableViewDelegate::HeightForRow(TableView& table, const IndexPath&) {
    return table.RowHeight();
}

double TableViewDelegate::EstimatedHeightForRow(TableView& table, const IndexPath&) {
    return table.EstimatedRowHeight();
}

}  // namespace ui
