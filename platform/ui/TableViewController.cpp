/*
 * Runs a table with itself as data source and delegate. LoadView builds the table, points both
 * roles back at the controller and installs it as the view; ViewWillAppear later clears the
 * selected row. The row methods describe an empty table until a subclass overrides them.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/TableViewCell.h"

namespace ui {

TableViewController::TableViewController(TableView::Style style) : style_(style) {}

TableViewController::~TableViewController() = default;

std::shared_ptr<TableView> TableViewController::GetTableView() {
    return std::static_pointer_cast<TableView>(GetView());
}

void TableViewController::LoadView() {
    auto table = View::Make<TableView>(style_);
    // shared_from_this() needs a shared_ptr to own the controller already, so the view cannot be
    // loaded from a constructor.
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->SetDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->SetDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    SetView(table);
}

void TableViewController::ViewWillAppear(bool animated) {
    ViewController::ViewWillAppear(animated);
    if (!clearsSelection_) return;
    auto table = GetTableView();
    if (auto selected = table->IndexPathForSelectedRow()) table->DeselectRow(*selected, animated);
}

int TableViewController::NumberOfRows(TableView&, int) {
    return 0;
}

std::shared_ptr<TableViewCell> TableViewController::CellForRow(TableView&, const IndexPath&) {
    return nullptr;
}

}  // namespace ui
