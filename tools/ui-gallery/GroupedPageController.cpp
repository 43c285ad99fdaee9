/*
 * Shows two grouped tables in a navigation controller, one pushed over the other. Both are
 * SampleTable, which builds its cells once in ViewDidLoad and keeps them in sections_; the table
 * view's questions about counts, cells and titles are answered from that store. The page's own
 * ViewDidLoad titles the first table, then pushes the second with a button that pops it again.
 */
#include "tools/ui-gallery/GroupedPageController.h"

#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

struct Section {
    std::string header, footer;
    std::vector<std::shared_ptr<ui::TableViewCell>> rows;
};

// The configuration is a value, so the changes made to it reach the cell only when it is set back.
// With the defaults the row has just its main text.
std::shared_ptr<ui::TableViewCell> Row(const std::string& text, const std::string& value = "",
                                       std::shared_ptr<gfx::Image> image = nullptr) {
    auto cell = ui::View::Make<ui::TableViewCell>(ui::TableViewCell::Style::kValue1);
    auto config = cell->DefaultContentConfiguration();
    config.text = text;
    config.secondaryText = value;
    config.image = std::move(image);
    cell->SetContentConfiguration(config);
    return cell;
}

class SampleTable : public ui::TableViewController {
  public:
    SampleTable() : TableViewController(ui::TableView::Style::kGrouped) {}
    void ViewDidLoad() override {
        TableViewController::ViewDidLoad();
        auto on = Row("Switch on");
        auto sw = ui::View::Make<ui::Switch>();
        sw->SetOn(true);
        on->SetAccessoryView(sw);
        // The switch is what the user operates here, so the row itself shows no selection. The
        // other rows with a control do the same.
        on->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
        auto off = Row("Switch off");
        off->SetAccessoryView(ui::View::Make<ui::Switch>());
        off->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
        auto stepper = ui::View::Make<ui::Stepper>();
        stepper->SetMaximum(5);
        stepper->SetValue(2);
        // The number in the text repeats the stepper's value by hand; no handler links the two.
        auto numeric = Row("Decimals: 2");
        numeric->SetAccessoryView(stepper);
        numeric->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
        auto disclosure = Row("Theme", "Default");
        disclosure->SetAccessoryType(ui::TableViewCell::AccessoryType::kDisclosureIndicator);
        auto checked = Row("Dark");
        checked->SetAccessoryType(ui::TableViewCell::AccessoryType::kCheckmark);
        auto image = Row("App Icon", "", ui::ImageCatalog::SystemSymbol("settings"));
        image->SetAccessoryType(ui::TableViewCell::AccessoryType::kDisclosureIndicator);
        auto focused = Row("Focused row", "Return");
        // Filled before the focus call below, whose path {2, 0} means the first row of the third
        // section, "Focused row".
        sections_ = {
            {"Appearance", "", {disclosure, checked, image}},
            {"Calculator",
             "A footer long enough to wrap: the table keeps 16 points at each side and lets the "
             "text run onto as many lines as it needs.",
             {on, off, numeric}},
            {"", "", {focused, Row("Version", "1.0")}},
        };
        // As after a Tab: the ring shows.
        GetTableView()->SetFocusedRow(ui::IndexPath{2, 0}, true);
    }
    int NumberOfSections(ui::TableView&) override { return static_cast<int>(sections_.size()); }
    int NumberOfRows(ui::TableView&, int s) override {
        return static_cast<int>(sections_[s].rows.size());
    }
    // Returns the same cell object each time, so a switch keeps its state when its row scrolls
    // away and back. The indices are not checked and must lie within the counts reported above.
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView&, const ui::IndexPath& p) override {
        return sections_[p.section].rows[p.row];
    }
    // A section without a header gives an empty string, not nullopt; footers work the same way.
    std::optional<std::string> TitleForHeader(ui::TableView&, int s) override {
        return sections_[s].header;
    }
    std::optional<std::string> TitleForFooter(ui::TableView&, int s) override {
        return sections_[s].footer;
    }

  private:
    std::vector<Section> sections_;
};

}  // namespace

GroupedPageController::GroupedPageController()
    : NavigationController(std::make_shared<SampleTable>()) {}

void GroupedPageController::ViewDidLoad() {
    NavigationController::ViewDidLoad();
    // The table handed to the base class in the constructor, so the list of controllers is not
    // empty here.
    auto root = ViewControllers().front();
    root->SetTitle("Settings");
    auto table = std::make_shared<SampleTable>();
    table->SetTitle("Grouped");
    // The table's navigation item owns the button and its handler, so capturing the table strongly
    // would keep it alive for good.
    std::weak_ptr<ui::ViewController> weak = table;
    table->GetNavigationItem()->SetRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::kStop, [weak] {
            // The navigation controller is looked up at the press, because the table has none
            // until it is pushed. If either is gone, the press does nothing.
            if (auto t = weak.lock())
                if (auto nav = t->GetNavigationController()) nav->PopViewController(true);
        }));
    PushViewController(table, false);
    GetNavigationBar()->SetTintColor(ui::Color::SystemBlue());
}
