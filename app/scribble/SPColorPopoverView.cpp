/*
 * Lays out the palette as a centred grid and keeps the ring on the current colour. MakeSwatches
 * fills ColorControls, whose order decides the position in the grid, and PreferredSize and
 * LayoutSubviews both count rows from its size. Presses go to the controller, which calls back
 * into SelectColor. The swatch side is computed anew on each pass, so a display size change needs
 * just a fresh layout.
 */
#include "app/scribble/SPColorPopoverView.h"

#include <algorithm>
#include <cmath>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "app/scribble/SPColorPopoverController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ControlEvent.h"

namespace scribble {

namespace {

// The side of a swatch's square and of its cell (square plus gap).
double Side() {
    return layout::Sizing::ReferenceLength() / 9;
}

}  // namespace

SPColorPopoverView::SPColorPopoverView(std::weak_ptr<SPColorPopoverController> controller)
    : Controller(std::move(controller)) {}

gfx::Size SPColorPopoverView::PreferredSize() const {
    const double cell = Side() + Spacing;
    // The extra 5 keeps rounding from losing the fifth column. With a side of 40 the cell is 50
    // and the width 255, so floor(5.1) gives 5 columns; 12 swatches then take (12 + 4) / 5 = 3
    // rows, 150 high.
    const double width = 5 * cell + 5;
    const auto columns = static_cast<std::size_t>(std::floor(width / cell));
    const std::size_t rows = (ColorControls.size() + columns - 1) / columns;
    return {width, static_cast<double>(rows) * cell};
}

void SPColorPopoverView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    if (ColorControls.empty()) return;
    const double side = Side();
    const double cell = side + Spacing;
    const gfx::Rect b = Bounds();
    // Narrower than one cell (a first pass at a zero frame): one column rather than none.
    const auto columns = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::max(0.0, std::floor(b.Width() / cell))));
    const std::size_t rows = (ColorControls.size() + columns - 1) / columns;
    const double x0 = (b.Width() - static_cast<double>(columns) * cell) / 2;
    // When the rows are taller than the view, the maximum pins the grid to the top instead of
    // pushing its first row out of sight.
    const double y0 = std::max(0.0, (b.Height() - static_cast<double>(rows) * cell) / 2) + Spacing;

    gfx::Rect frame{x0, y0, side, side};
    for (std::size_t i = 0; i < ColorControls.size(); ++i) {
        if (i > 0) {
            const gfx::Rect previous = ColorControls[i - 1]->Frame();
            // With 5 columns, swatch 5 opens the second row: for a side of 40 and a first row at
            // 10, it lands at 10 + 40 + 10 = 60.
            if (i % columns == 0)
                frame = {x0, previous.MaxY() + Spacing, side, side};
            else
                frame = {previous.MaxX() + Spacing, previous.Y(), side, side};
        }
        ColorControls[i]->SetFrame(frame);
    }
}

void SPColorPopoverView::ApplyNewSizes() {
    SetNeedsLayout();
    LayoutIfNeeded();
}

void SPColorPopoverView::SelectColor(const ui::Color& color) {
    const gfx::Color wanted = controls::ResolvedLight(color);
    for (const auto& swatch : ColorControls) {
        swatch->Selected = controls::ResolvedLight(swatch->Color) == wanted;
        swatch->SetNeedsLayout();
    }
}

// Meant to run once per view, as a second call would append the whole palette again.
void SPColorPopoverView::MakeSwatches() {
    for (int n = 1;; ++n) {
        auto color = ui::Color::Named(PaletteName + std::to_string(n));
        if (!color) break;
        auto swatch = ui::View::Make<SPColorControl>(*color);
        swatch->SetAccessibilityIdentifier("colorpopover.swatch." + std::to_string(n));
        AddSubview(swatch);
        ColorControls.push_back(swatch);
    }
    for (const auto& swatch : ColorControls) {
        // The swatch keeps this action, so it captures the controller weakly; a strong reference
        // would close a cycle through the controller's own view. The cast holds because the action
        // is added to SPColorControl objects alone.
        swatch->AddAction(ui::kTouchUpInside, [controller = Controller](ui::Control& sender) {
            if (auto c = controller.lock()) c->OnColorPressed(static_cast<SPColorControl&>(sender));
        });
    }
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this, [](SPColorPopoverView& self, const core::Notification&) {
            self.ApplyNewSizes();
        }));
    ApplyThemeSelf(controls::CurrentTheme());
    if (auto c = Controller.lock()) SelectColor(c->CurrentColor);
}

}  // namespace scribble
