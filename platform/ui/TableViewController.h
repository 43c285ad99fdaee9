#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A controller whose view is a table of the given style, and which is that table's data
// source and delegate through its own virtual methods.
class TableViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate {
  public:
    explicit TableViewController(TableView::Style style = TableView::Style::kPlain);
    ~TableViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<TableView> GetTableView();

    // Whether the selected row is deselected (animated) when the view comes back, as when the
    // page it pushed is popped.
    bool ClearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void SetClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void LoadView() override;
    void ViewWillAppear(bool animated) override;

    int NumberOfRows(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> CellForRow(TableView& table, const IndexPath& path) override;

  private:
    TableView::Style style_;
    bool clearsSelection_ = true;
};

}  // namespace ui
