/*
 * Draws a dotted, tinted selection frame with a single shape layer. DidMake calls Setup, which
 * creates the layer; layout then fits its outline to the bounds, and ApplyThemeSelf recolours it.
 * Layout and theming leave the layer alone while it does not exist.
 */
#include "app/scribble/ScribblePadSelectionView.h"

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"

namespace scribble {

namespace {

constexpr const char* kColor = "AppTextHl";

}  // namespace

ScribblePadSelectionView::ScribblePadSelectionView(const gfx::Rect& frame) : ui::View(frame) {
    GetLayer().SetCornerRadius(CornerRadius);
    SetUserInteractionEnabled(false);
}

// Setup is virtual, so it is called here and not in the constructor, where an override in a
// derived class would not be reached.
void ScribblePadSelectionView::DidMake() {
    ui::View::DidMake();
    Setup();
}

void ScribblePadSelectionView::Setup() {
    BorderLayer = std::make_shared<ui::ShapeLayer>();
    ui::Color color = controls::ThemeColorTranslucent(kColor, controls::CurrentTheme());
    BorderLayer->SetFillColor(controls::ResolvedForMainWindow(color).WithAlpha(0.3));
    BorderLayer->SetStrokeColor(controls::ResolvedForMainWindow(color));
    BorderLayer->SetLineWidth(2);
    // With round caps of width 2, each 1-point dash shows as a 3-point dot, 3 points apart.
    BorderLayer->SetLineDashPattern({1, 5});
    BorderLayer->SetLineCap(gfx::StrokeStyle::LineCap::kRound);
    GetLayer().AddSublayer(BorderLayer);
}

void ScribblePadSelectionView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    if (!BorderLayer) return;
    BorderLayer->SetFrame(Bounds());
    // The path is in the layer's own coordinates and so starts at 0,0, whatever origin the bounds
    // have.
    BorderLayer->SetPath(gfx::Path::FromRoundedRect(
        gfx::Rect{0, 0, Bounds().Width(), Bounds().Height()}, CornerRadius));
}

void ScribblePadSelectionView::ApplyThemeSelf(const std::string& theme) {
    // The view's own background stays clear so that only the layer's translucent fill tints the
    // canvas.
    SetBackgroundColor(ui::Color::Clear());
    if (!BorderLayer) return;
    ui::Color color = controls::ThemeColorTranslucent(kColor, theme);
    BorderLayer->SetFillColor(controls::ResolvedForMainWindow(color).WithAlpha(0.1));
    BorderLayer->SetStrokeColor(controls::ResolvedForMainWindow(color));
}

}  // namespace scribble
