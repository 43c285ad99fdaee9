/*
 * Lays out a grid by constraints alone: cell guides split the view into equal shares, and
 * separator guides sit centred on the boundaries between cells. Build adds its constraints through
 * Always and registers each separator's thickness with the layout, scaled by Weight. The cells
 * only position the separators; colsepGuides and rowsepGuides are the public result, and their
 * index order is the grid order.
 */
#include "app/controls/DistributionView.h"

#include <cassert>

#include "app/layout/Layout.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace controls {

namespace {

void Always(std::shared_ptr<ui::LayoutConstraint> c) {
    layout::Layout::Add(layout::LG::Create(true), std::move(c));
}

// Separators weigh half a gap at the two edges and a whole gap inside.
float Weight(int i, int count) {
    // With 4 columns the weights are 0.5, 1, 1, 1, 0.5. An inner separator straddles a boundary
    // and takes half a gap from each neighbour, while an edge one lies wholly inside its cell, so
    // each cell loses one gap in all and the spaces left for keys are equal.
    return i == 0 || i == count ? 0.5f : 1.0f;
}

}  // namespace

void DistributionView::Build(int columns, int rows, const std::string& name) {
    assert(columns >= 0 && rows >= 0 && "a grid has no negative counts");
    using Dim = layout::EtalonedGuide::Dimension;
    SetBackgroundColor(ui::Color::Clear());
    SetAccessibilityIdentifier(name + " - distr");

    auto guide = [this](std::string id) {
        auto g = std::make_shared<ui::LayoutGuide>();
        g->SetIdentifier(std::move(id));
        AddLayoutGuide(g);
        return g;
    };

    std::shared_ptr<ui::LayoutGuide> prev;
    // Runs once more than there are cells, since n cells have n + 1 separators. The last pass
    // makes no cell, which also keeps the division by columns away from zero.
    for (int i = 0; i <= columns; ++i) {
        auto sep = guide(name + "colsep guide " + std::to_string(i));
        Always(sep->TopAnchor().ConstraintEqualTo(TopAnchor()));
        Always(sep->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
        std::shared_ptr<ui::LayoutGuide> cell;
        if (i < columns) {
            cell = guide("");
            cells_.push_back(cell);
            Always(cell->TopAnchor().ConstraintEqualTo(TopAnchor()));
            Always(cell->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
            Always(cell->WidthAnchor().ConstraintEqualTo(WidthAnchor(), 1.0 / columns, 0));
        }
        if (i == 0) {
            Always(sep->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
            if (cell) Always(cell->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
        } else if (i < columns) {
            Always(cell->LeadingAnchor().ConstraintEqualTo(prev->TrailingAnchor()));
            Always(sep->CenterXAnchor().ConstraintEqualTo(prev->TrailingAnchor()));
        }
        if (i == columns) Always(sep->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
        layout::Layout::AddEtalonedGuide(sep, Dim::kWidth, Weight(i, columns));
        colsepGuides.push_back(sep);
        prev = cell;
    }

    prev.reset();
    for (int j = 0; j <= rows; ++j) {
        auto sep = guide(name + "rowsep guide " + std::to_string(j));
        Always(sep->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
        Always(sep->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
        std::shared_ptr<ui::LayoutGuide> cell;
        if (j < rows) {
            cell = guide("");
            cells_.push_back(cell);
            Always(cell->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
            Always(cell->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
            Always(cell->HeightAnchor().ConstraintEqualTo(HeightAnchor(), 1.0 / rows, 0));
        }
        if (j == 0) {
            Always(sep->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
            if (cell) Always(cell->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
        } else if (j < rows) {
            // Rows chain upwards: row 0 sits on the bottom edge and each later cell stands on the
            // top of the one before.
            Always(cell->BottomAnchor().ConstraintEqualTo(prev->TopAnchor()));
            Always(sep->CenterYAnchor().ConstraintEqualTo(prev->TopAnchor()));
        }
        if (j == rows) Always(sep->TopAnchor().ConstraintEqualTo(TopAnchor()));
        layout::Layout::AddEtalonedGuide(sep, Dim::kHeight, Weight(j, rows));
        rowsepGuides.push_back(sep);
        prev = cell;
    }
}

}  // namespace controls
