/*
 * Shows the stored pages as a table in a popover and reports the row that was chosen. SetSource
 * has to come first: it anchors the popover, builds the table and records the largest size
 * allowed. When the view is about to appear, the popover shrinks to its content within that limit.
 * Rows are read from the shared CalcDatabase whenever the table asks, so no copy of the pages is
 * kept here.
 */
#include "app/scribble/ScribblePadPagePopoverController.h"

#include <algorithm>
#include <cassert>

#include "app/scribble/CalcDatabase.h"
#include "app/scribble/ScribblePadPageCell.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

// The controller must already be held by a shared_ptr, since shared_from_this supplies the
// delegate and data source. The width and height serve as the first preferred size and, through
// MaxSize, as the later upper limit.
void ScribblePadPagePopoverController::SetSource(const std::shared_ptr<ui::View>& source,
                                                 double width, double height) {
    SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
    auto self = std::static_pointer_cast<ScribblePadPagePopoverController>(shared_from_this());
    auto popover = GetPopoverPresentationController();
    popover->SetDelegate(self);
    popover->SetSourceView(source);
    gfx::Rect b = source->Bounds();
    // The anchor is 5 points taller than the source at both ends, which keeps the popover clear of
    // it: a source 30 high gives a rectangle from -5 to 35.
    popover->SetSourceRect(gfx::Rect{b.X(), b.Y() - 5, b.Width(), b.Height() + 10});
    popover->SetCanOverlapSourceViewRect(false);
    popover->SetPermittedArrowDirections(ui::kArrowUp);
    SetPreferredContentSize({width, height});
    MaxSize = gfx::Size{width, height};

    auto view = GetView();
    view->SetAccessibilityIdentifier("pagelist");
    Table = ui::View::Make<ui::TableView>(ui::TableView::Style::kPlain);
    Table->SetAccessibilityIdentifier("pagelist.table");
    Table->SetTranslatesAutoresizingMaskIntoConstraints(false);
    view->AddSubview(Table);
    ui::LayoutConstraint::Activate({
        Table->TopAnchor().ConstraintEqualTo(view->TopAnchor()),
        Table->BottomAnchor().ConstraintEqualTo(view->BottomAnchor()),
        Table->LeadingAnchor().ConstraintEqualTo(view->LeadingAnchor()),
        Table->TrailingAnchor().ConstraintEqualTo(view->TrailingAnchor()),
    });
    Table->SetDataSource(self);
    Table->SetDelegate(self);
    Table->SetAllowsSelection(true);
    Table->SetRowHeight(44);
    Table->SetSeparatorStyle(ui::TableView::SeparatorStyle::kSingleLine);
    Table->SetSeparatorInset({0, 0, 0, 0});
    Table->Register(ScribblePadPageCell::kReuseIdentifier,
                    [] { return ui::View::Make<ScribblePadPageCell>(); });
    // The handler is bound weakly, so the subscription stored in this controller does not keep the
    // controller alive.
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(self, [](ScribblePadPagePopoverController& c, const core::Notification&) {
            c.ApplyNewSizes();
        }));
}

void ScribblePadPagePopoverController::ApplyNewSizes() {
    // A view that is not loaded yet needs no request, and asking for it here could load it too
    // early.
    if (IsViewLoaded()) GetView()->SetNeedsLayout();
}

void ScribblePadPagePopoverController::ViewWillAppear(bool animated) {
    ui::ViewController::ViewWillAppear(animated);
    FitContentSize();
}

// Takes the smaller of content and limit for width and height separately. Three rows of 44 make
// 132 points, so a limit of 400 gives a height of 132; ten rows make 440 and are cut to 400, and
// the table scrolls.
void ScribblePadPagePopoverController::FitContentSize() {
    assert(MaxSize && "SetSource comes before presentation");
    if (!Table || !MaxSize) return;
    // The content size is only up to date once the pending layout has run.
    Table->LayoutIfNeeded();
    gfx::Size content = Table->ContentSize();
    SetPreferredContentSize(
        {std::min(content.width, MaxSize->width), std::min(content.height, MaxSize->height)});
}

int ScribblePadPagePopoverController::NumberOfRows(ui::TableView&, int) {
    auto db = CalcDatabase::Shared();
    // Without a database the list is empty, and a negative count is raised to 0 before the table
    // sees it.
    return db ? std::max(0, db->ScribblePadPageCount) : 0;
}

std::shared_ptr<ui::TableViewCell> ScribblePadPagePopoverController::CellForRow(
    ui::TableView& table, const ui::IndexPath& path) {
    // The cast is unchecked and relies on SetSource registering this identifier with a
    // ScribblePadPageCell factory.
    auto cell = std::static_pointer_cast<ScribblePadPageCell>(
        table.DequeueReusableCell(ScribblePadPageCell::kReuseIdentifier));
    auto db = CalcDatabase::Shared();
    auto page = db ? db->PageAt(path.row) : nullptr;
    int64_t pos = page ? page->Position() : 0;
    auto name = page ? page->Name() : std::nullopt;
    // A row whose page or name is missing still appears, titled "?".
    cell->Setup(pos, name ? *name : "?", pos == CurrentPos);
    cell->SetAccessibilityIdentifier("pagelist.row." + std::to_string(path.row));
    controls::ApplyTheme(*cell);
    return cell;
}

void ScribblePadPagePopoverController::WillDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                       const ui::IndexPath& path) {
    auto db = CalcDatabase::Shared();
    if (!db || path.row != db->ScribblePadPageCount - 1) return;
    // No line under the last row.
    gfx::Insets inset = cell.SeparatorInset().value_or(Table->SeparatorInset());
    // A right inset as wide as the cell leaves the separator no length.
    inset.right = cell.Bounds().Width();
    cell.SetSeparatorInset(inset);
}

void ScribblePadPagePopoverController::DidSelectRow(ui::TableView&, const ui::IndexPath& path) {
    // The row number handed over is the same index that CellForRow passes to PageAt. The callback
    // runs before the dismissal starts.
    if (OnPageSelected) OnPageSelected(path.row);
    Dismiss(true);
}

}  // namespace scribble
