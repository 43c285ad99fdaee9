/*
 * Sets up a key grid and pins views into its cells. MakeGrid comes first, since it creates Distr
 * and has it build the separators; Place then ties a view's four edges to the separators around
 * one cell, so keys follow the grid and no frames are computed here.
 */
#include "app/controls/KeyboardView.h"

#include <cassert>
#include <vector>

#include "app/layout/Layout.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace controls {

void KeyboardView::MakeGrid(ui::LayoutItem& top, ui::LayoutItem& trailing, ui::LayoutItem& bottom,
                            ui::LayoutItem& leading, int columns, int rows,
                            const std::optional<std::string>& name) {
    Distr = ui::View::Make<DistributionView>();
    // Constraints made from the autoresizing mask would compete with the four edge constraints
    // below.
    Distr->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(Distr);
    if (name) SetAccessibilityIdentifier(*name);
    auto always = layout::LG::Create(true);
    layout::Layout::Add(always, Distr->TopAnchor().ConstraintEqualTo(top.BottomAnchor()));
    layout::Layout::Add(always, Distr->BottomAnchor().ConstraintEqualTo(bottom.TopAnchor()));
    layout::Layout::Add(always, Distr->LeadingAnchor().ConstraintEqualTo(leading.TrailingAnchor()));
    layout::Layout::Add(always,
                        Distr->TrailingAnchor().ConstraintEqualTo(trailing.LeadingAnchor()));
    Distr->Build(columns, rows, name.value_or("?"));
}

void KeyboardView::Place(ui::View& view, int column, int row,
                         const std::optional<layout::LG>& condition) {
    assert(Distr && "the grid is made before keys are placed");
    if (!Distr) return;
    auto& cols = Distr->colsepGuides;
    auto& rows = Distr->rowsepGuides;
    // n columns have n + 1 separators, so column + 1 must still be a valid index: 4 columns give 5
    // separators, and column 3 is the last one accepted. The test after the asserts repeats them
    // for builds where asserts are compiled out; the view is then left unpinned.
    assert(column >= 0 && column + 1 < static_cast<int>(cols.size()) && "column inside the grid");
    assert(row >= 0 && row + 1 < static_cast<int>(rows.size()) && "row inside the grid");
    if (column < 0 || row < 0 || column + 1 >= static_cast<int>(cols.size()) ||
        row + 1 >= static_cast<int>(rows.size()))
        return;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints = {
        view.LeadingAnchor().ConstraintEqualTo(cols[column]->TrailingAnchor()),
        view.BottomAnchor().ConstraintEqualTo(rows[row]->TopAnchor()),
        view.TrailingAnchor().ConstraintEqualTo(cols[column + 1]->LeadingAnchor()),
        view.TopAnchor().ConstraintEqualTo(rows[row + 1]->BottomAnchor()),
    };
    // A view may be placed in several cells under different conditions, provided that no two of
    // them match at once.
    if (condition) {
        layout::Layout::AddAll(*condition, constraints);
    } else {
        for (auto& c : constraints) layout::Layout::Add(layout::LG::Create(true), c);
    }
}

}  // namespace controls
