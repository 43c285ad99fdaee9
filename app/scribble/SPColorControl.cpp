/*
 * Draws a swatch with two shape layers. The constructor adds them without any geometry, and
 * UpdateLayers gives them frames, paths and colours on each layout pass and theme change. Setting
 * Color or Selected redraws nothing by itself, so the caller has to request a layout afterwards.
 */
#include "app/scribble/SPColorControl.h"

#include "app/controls/ThemeColor.h"
#include "platform/render/Path.h"
#include "platform/ui/ShapeLayer.h"

namespace scribble {

SPColorControl::SPColorControl(ui::Color color) : Color(std::move(color)) {
    SetupLayers();
}

void SPColorControl::SetupLayers() {
    MainLayer = std::make_shared<ui::ShapeLayer>();
    MainLayer->SetBackgroundColor(gfx::Color::Clear());
    MainLayer->SetOpacity(1);
    GetLayer().AddSublayer(MainLayer);

    SelLayer = std::make_shared<ui::ShapeLayer>();
    SelLayer->SetOpacity(0);
    SelLayer->SetFillColor(controls::ResolvedForMainWindow(ui::Color::Clear()));
    SelLayer->SetLineWidth(5);
    GetLayer().AddSublayer(SelLayer);
}

void SPColorControl::UpdateLayers() {
    const gfx::Rect b = Bounds();
    const gfx::Color shown = controls::ResolvedForMainWindow(Color);

    // The disc begins 10 points in. The ring's path lies 3 in and its 5-point stroke is centred on
    // it, covering 0.5 to 5.5, which leaves a gap of 4.5 between the two.
    MainLayer->SetFrame(b.InsetBy(10, 10));
    MainLayer->SetPath(gfx::Path::FromOval({{0, 0}, MainLayer->Frame().size}));
    MainLayer->SetFillColor(shown);

    if (!Selected) {
        SelLayer->SetOpacity(0);
        return;
    }
    SelLayer->SetOpacity(1);
    SelLayer->SetFrame(b.InsetBy(3, 3));
    SelLayer->SetPath(gfx::Path::FromOval({{0, 0}, SelLayer->Frame().size}));
    SelLayer->SetStrokeColor(shown);
}

void SPColorControl::LayoutSubviews() {
    ui::Control::LayoutSubviews();
    UpdateLayers();
}

void SPColorControl::ApplyTheme(const std::string&) {
    UpdateLayers();
}

}  // namespace scribble
