/*
 * Drives a navigation controller in a sheet with key presses and checks where the keyboard focus
 * goes. The fixture shows a screen with its own key command, then presents the sheet over it, so
 * tests can tell which of the two receives a key. Focus reduces the controller's state to a short
 * word such as "back" or "row 1", and Walk collects those words over several Tab presses. Tests
 * push further pages to give the bar a back button and the focus other rows to visit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

using ui::IndexPath;

// These are USB HID keyboard usage codes, which name physical keys rather than characters, as
// KeyPress expects.
constexpr int kReturn = 40, kEscape = 41, kTab = 43, kRight = 79, kLeft = 80, kDown = 81, kUp = 82,
              kDigit5 = 34;

// A grouped page of kept rows; selecting a row runs its handler.
class Page : public ui::TableViewController {
  public:
    explicit Page(int rows) : TableViewController(ui::TableView::Style::kGrouped) {
        for (int i = 0; i < rows; ++i) {
            auto cell = ui::View::Make<ui::TableViewCell>(ui::TableViewCell::Style::kValue1);
            auto config = cell->DefaultContentConfiguration();
            config.text = "row " + std::to_string(i);
            cell->SetContentConfiguration(config);
            cells.push_back(cell);
        }
    }
    int NumberOfRows(ui::TableView&, int) override { return static_cast<int>(cells.size()); }
    // The section is ignored, so the page is meant for a single section; the tests use section 0.
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView&, const IndexPath& p) override {
        return cells[p.row];
    }
    void DidSelectRow(ui::TableView&, const IndexPath& p) override {
        selected.push_back(p.row);
        if (onSelect) onSelect(p.row);
    }
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    std::vector<int> selected;
    std::function<void(int)> onSelect;
};

// The main screen behind: a key command on "5".
class Behind : public ui::ViewController {
  public:
    Behind() {
        ui::KeyCommand five;
        five.input = "5";
        five.action = "typeFive";
        // Counts how often the command gets through. The count stays at 0 while the sheet holds
        // the focus.
        five.handler = [this](const ui::KeyCommand&) { ++fives; };
        AddKeyCommand(five);
    }
    bool CanBecomeFirstResponder() const override { return true; }
    int fives = 0;
};

class KeyboardFocusTest : public ::testing::Test {
  protected:
    // The order matters: the screen behind must be in the window before it can present, and the
    // controller gets its root page, focus setting and sheet style before it is presented. The
    // final advance gives the presentation time to settle before a test sends keys.
    KeyboardFocusTest() : host(host::HostOptions::Sized({600, 800})) {
        host.SetRootViewController(behind);
        host.RunTurn();
        root = std::make_shared<Page>(2);
        root->SetTitle("Root");
        nav = std::make_shared<ui::NavigationController>(root);
        nav->SetHoldsKeyboardFocus(true);
        close = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::kStop,
                                                    [this] { nav->Dismiss(true); });
        // The pushed page in the Tab test is given this same item, so its button has the same
        // effect there.
        root->GetNavigationItem()->SetRightBarButtonItem(close);
        nav->SetModalPresentationStyle(ui::ModalPresentationStyle::kSheet);
        behind->Present(nav, false);
        host.Advance(0.5);
    }
    void Key(int usage, uint32_t modifiers = 0) { host.KeyPress(usage, modifiers); }
    // A focused button is looked at before a row. A button that is not the back button is reported
    // as "close", which holds because the tests put no other item in the bar.
    std::string Focus() {
        if (auto b = nav->FocusedButton())
            return b == nav->GetNavigationBar()->BackButton() ? "back" : "close";
        if (auto r = nav->FocusedRow()) return "row " + std::to_string(r->row);
        return "none";
    }
    std::vector<std::string> Walk(int keys, uint32_t modifiers = 0) {
        std::vector<std::string> seen;
        for (int i = 0; i < keys; ++i) {
            Key(kTab, modifiers);
            seen.push_back(Focus());
        }
        return seen;
    }
    host::HeadlessHost host;
    std::shared_ptr<Behind> behind = std::make_shared<Behind>();
    std::shared_ptr<Page> root;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::BarButtonItem> close;
};

TEST_F(KeyboardFocusTest, TabWalksTheBarThenTheRowsAndWraps) {
    auto page = std::make_shared<Page>(3);
    page->GetNavigationItem()->SetRightBarButtonItem(close);
    nav->PushViewController(page, false);
    // Nothing has the focus at first, so the first Tab lands on the back button. Five stops follow
    // in order, and the sixth press wraps round to the start.
    EXPECT_EQ(Walk(6),
              (std::vector<std::string>{"back", "close", "row 0", "row 1", "row 2", "back"}));
    // Going backwards from "back" wraps to the last row and then moves up.
    EXPECT_EQ(Walk(2, ui::kModShift), (std::vector<std::string>{"row 2", "row 1"}));
    EXPECT_TRUE(nav->ShowsFocusRing());
    EXPECT_TRUE(page->cells[1]->IsFocused());
}

TEST_F(KeyboardFocusTest, UpAndDownStopAtTheEnds) {
    auto page = std::make_shared<Page>(3);
    page->cells[1]->SetCanTakeFocus(false);
    nav->PushViewController(page, false);
    // With no focus yet, Up starts from the bottom row. Unlike Tab, the arrows stay among the
    // rows: at row 0 another Up neither wraps nor enters the bar.
    Key(kUp);
    EXPECT_EQ(Focus(), "row 2");
    Key(kUp);
    EXPECT_EQ(Focus(), "row 0");  // row 1 takes no focus
    Key(kUp);
    EXPECT_EQ(Focus(), "row 0");
    Key(kDown);
    Key(kDown);
    EXPECT_EQ(Focus(), "row 2");
}

TEST_F(KeyboardFocusTest, ReturnSelectsOrFlipsAndTheSideKeysSetSwitchesAndSteppers) {
    auto sw = ui::View::Make<ui::Switch>();
    auto st = ui::View::Make<ui::Stepper>();
    // The stepper goes 0, 1, 2, so the third press to the right has no effect and two changes are
    // counted.
    st->SetMaximum(2);
    int switchChanges = 0, stepperChanges = 0;
    sw->AddAction(ui::kValueChanged, [&](ui::Control&) { ++switchChanges; });
    st->AddAction(ui::kValueChanged, [&](ui::Control&) { ++stepperChanges; });
    auto page = std::make_shared<Page>(3);
    page->cells[0]->SetAccessoryView(sw);
    page->cells[1]->SetAccessoryView(st);
    nav->PushViewController(page, false);
    Key(kDown);
    // Return on a row with a switch flips the switch instead of selecting the row, which is why
    // the page's selection list later holds row 2 alone.
    Key(kReturn);
    EXPECT_TRUE(sw->IsOn());
    EXPECT_EQ(switchChanges, 1);
    Key(kRight);  // already on
    EXPECT_EQ(switchChanges, 1);
    Key(kLeft);
    EXPECT_FALSE(sw->IsOn());
    EXPECT_EQ(switchChanges, 2);
    Key(kDown);
    Key(kRight);
    Key(kRight);
    Key(kRight);  // at the limit
    EXPECT_DOUBLE_EQ(st->Value(), 2);
    EXPECT_EQ(stepperChanges, 2);
    Key(kLeft);
    EXPECT_DOUBLE_EQ(st->Value(), 1);
    Key(kDown);
    Key(kReturn);
    EXPECT_EQ(page->selected, (std::vector<int>{2}));
    EXPECT_TRUE(page->selected.size() == 1 && switchChanges == 2);
}

TEST_F(KeyboardFocusTest, APushedPageStartsOnItsCheckedRowAndAPopGivesTheFocusBack) {
    // The handler pushes with animation, so the test advances the clock after Return before it
    // looks at the new page.
    root->onSelect = [this](int) {
        auto list = std::make_shared<Page>(4);
        list->cells[2]->SetAccessoryType(ui::TableViewCell::AccessoryType::kCheckmark);
        nav->PushViewController(list, true);
    };
    Key(kDown);
    Key(kDown);
    EXPECT_EQ(Focus(), "row 1");
    Key(kReturn);
    host.Advance(0.4);
    EXPECT_EQ(nav->ViewControllers().size(), 2u);
    // The new page takes its starting focus from the checkmark on row 2, not from row 1, which was
    // focused on the page below.
    EXPECT_EQ(Focus(), "row 2");
    Key(kEscape);
    host.Advance(0.4);
    EXPECT_EQ(nav->ViewControllers().size(), 1u);
    // The pop restores the row that led to the pushed page.
    EXPECT_EQ(Focus(), "row 1");
    EXPECT_TRUE(root->cells[1]->IsFocused());
    Key(kEscape);  // at the root: the presentation closes
    host.Advance(0.5);
    EXPECT_FALSE(behind->PresentedViewController());
}

TEST_F(KeyboardFocusTest, AFocusedRowBelowTheFoldScrollsIntoView) {
    auto page = std::make_shared<Page>(40);
    nav->PushViewController(page, false);
    host.RunTurn();
    Key(kUp);  // the last row
    auto table = page->GetTableView();
    gfx::Rect row = table->RectForRow({0, 39});
    // Row frames are in content coordinates, so the visible range runs from the content offset to
    // the offset plus the table's height. The row must lie wholly inside it.
    EXPECT_GE(row.MinY(), table->ContentOffset().y);
    EXPECT_LE(row.MaxY(), table->ContentOffset().y + table->Bounds().Height());
    EXPECT_TRUE(table->CellForRow({0, 39}));
}

TEST_F(KeyboardFocusTest, TheRingShowsAfterAKeyAndGoesAfterAClick) {
    Key(kDown);
    EXPECT_TRUE(nav->ShowsFocusRing());
    EXPECT_TRUE(root->cells[0]->IsFocused());
    // The title is a harmless place to click: it is not a row or a button, so the click changes
    // the ring and leaves the focus alone.
    auto title = nav->GetNavigationBar()->TitleLabel();
    host.MouseDown(title->ConvertPointTo(title->Bounds().Center(), nullptr));
    host.MouseUp(title->ConvertPointTo(title->Bounds().Center(), nullptr));
    EXPECT_FALSE(nav->ShowsFocusRing());
    EXPECT_EQ(Focus(), "row 0");  // still focused, without a ring
}

TEST_F(KeyboardFocusTest, KeysBehindDoNotRunWhileFocusIsHeldAndDoAfterwards) {
    Key(kDigit5);
    EXPECT_EQ(behind->fives, 0);
    // The root page has no back button, so the first Tab reaches the close button.
    Key(kTab);
    EXPECT_EQ(Focus(), "close");
    Key(kReturn);  // the close button
    host.Advance(0.5);
    EXPECT_FALSE(behind->PresentedViewController());
    Key(kDigit5);
    EXPECT_EQ(behind->fives, 1);
}

}  // namespace
