/*
 * Draws a pill-shaped button from three layers and keeps them fitted to its size and theme. Setup
 * builds the layers with a provisional radius; after that a layout pass runs UpdateLayers, which
 * reshapes them for the current bounds, while ApplyThemeSelf changes colours and shadow strength
 * but no shapes. Both paths work on the same layer members and test them for null, so either may
 * run before Setup.
 */
#include "app/scribble/ScribblePadInfoButton.h"

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "platform/render/Path.h"
#include "platform/ui/Transaction.h"

namespace scribble {

namespace {

constexpr double kSetupRadius = 10;

// The bounds with their origin moved to 0,0, the coordinates in which the sublayers are placed and
// their paths drawn.
gfx::Rect Local(const ui::View& v) {
    return {0, 0, v.Bounds().Width(), v.Bounds().Height()};
}

}  // namespace

void ScribblePadInfoButton::Setup() {
    // Clipping stays off because the outer shadow reaches one point beyond the bounds.
    GetLayer().SetMasksToBounds(false);
    GetLayer().SetCornerRadius(kSetupRadius);
    // Each goes below everything made before it: outer shadow, face, inner shadow, title.
    ShadowLayer = MakeInnerShadowLayer(kSetupRadius);
    ShapeLayer = std::make_shared<ui::ShapeLayer>();
    ShapeLayer->SetOpacity(1);
    GetLayer().InsertSublayer(ShapeLayer, 0);
    OuterShadowLayer = MakeOuterShadowLayer(kSetupRadius);
}

std::shared_ptr<ui::Layer> ScribblePadInfoButton::MakeOuterShadowLayer(double radius) {
    auto layer = std::make_shared<ui::Layer>();
    layer->SetShadowOpacity(1);
    // Radius 0 leaves the edge unblurred, so the one-point offset shows as a thin, crisp rim.
    layer->SetShadowRadius(0);
    layer->SetShadowOffset({1, 1});
    GetLayer().InsertSublayer(layer, 0);
    layer->SetFrame(Local(*this));
    layer->SetShadowPath(gfx::Path::FromRoundedRect(Local(*this), radius));
    return layer;
}

std::shared_ptr<ui::Layer> ScribblePadInfoButton::MakeInnerShadowLayer(double radius) {
    auto layer = std::make_shared<ui::Layer>();
    layer->SetMasksToBounds(true);
    layer->SetShadowOpacity(1);
    layer->SetShadowRadius(4);
    layer->SetBackgroundColor(gfx::Color::Clear());
    // The mask is still empty here; ShapeInnerShadow gives it the frame and path that confine the
    // shadow to the pill.
    layer->SetMask(std::make_shared<ui::ShapeLayer>());
    GetLayer().InsertSublayer(layer, 0);
    ShapeInnerShadow(*layer, radius);
    return layer;
}

void ScribblePadInfoButton::ShapeInnerShadow(ui::Layer& layer, double radius) {
    gfx::Rect b = Local(*this);
    layer.SetFrame(b);
    // A ring along the inside edge: the bounds grown by 5 with the bounds cut out.
    gfx::Path ring = gfx::Path::FromRoundedRect(b.InsetBy(-5, -5), radius);
    // Reversed, the inner outline winds against the outer one, so the two cancel and leave a hole.
    // Bounds of 80 by 30 give an outer rectangle of 90 by 40 starting at -5,-5.
    ring.Append(gfx::Path::FromRoundedRect(b, radius).Reversed());
    layer.SetShadowPath(ring);
    layer.SetShadowOffset({0, 0});
    if (auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(layer.Mask())) {
        mask->SetFrame(b);
        mask->SetPath(gfx::Path::FromRoundedRect(b, radius));
    }
}

void ScribblePadInfoButton::UpdateLayers() {
    gfx::Rect b = Local(*this);
    // Half the height turns the ends into half circles: a height of 30 gives radius 15, replacing
    // the provisional 10.
    double r = b.Height() / 2;
    GetLayer().SetCornerRadius(r);
    if (ShadowLayer) ShapeInnerShadow(*ShadowLayer, r);
    if (OuterShadowLayer) {
        OuterShadowLayer->SetFrame(b);
        OuterShadowLayer->SetShadowPath(gfx::Path::FromRoundedRect(b, r));
    }
    if (ShapeLayer) {
        ShapeLayer->SetFrame(b);
        ShapeLayer->SetPath(gfx::Path::FromRoundedRect(b, r));
    }
    // The width follows the title's font; asking for layout again with an unchanged font would
    // never let the layout settle.
    gfx::Font font = layout::Sizing::FontScience().WithSize(layout::Sizing::Get("DegRadFont"));
    if (!(TitleLabel()->Font() == font)) {
        TitleLabel()->SetFont(font);
        InvalidateIntrinsicContentSize();
    }
}

void ScribblePadInfoButton::LayoutSubviews() {
    ui::Button::LayoutSubviews();
    UpdateLayers();
}

// A title 25 wide asks for 65, an empty or absent one for 40. UpdateLayers invalidates this size
// when it changes the font.
gfx::Size ScribblePadInfoButton::IntrinsicContentSize() const {
    const auto& title = TitleLabel();
    double width = title && !title->Text().empty() ? title->IntrinsicContentSize().width : 0;
    return {width + 40, kNoIntrinsicMetric};
}

void ScribblePadInfoButton::ApplyThemeSelf(const std::string& theme) {
    using namespace controls;
    ui::Color face = ThemeColorTranslucent("AppBkg", theme);
    SetBackgroundColor(face);
    bool shadows = CurrentThemeHasShadows();
    // With actions disabled the layers take their new colours at once instead of fading to them.
    ui::Transaction::Begin();
    ui::Transaction::SetDisableActions(true);
    if (ShapeLayer) ShapeLayer->SetFillColor(ResolvedForMainWindow(face));
    if (ShadowLayer) {
        ShadowLayer->SetShadowColor(ResolvedForMainWindow(ThemeColor("ButtonShadowDark", theme)));
        // A theme without shadows keeps the layer and only hides its shadow, so a later theme can
        // show it again.
        ShadowLayer->SetShadowOpacity(shadows ? 1 : 0);
    }
    if (OuterShadowLayer) {
        OuterShadowLayer->SetShadowColor(
            ResolvedForMainWindow(ThemeColorTranslucent("ButtonShadowLight", theme)));
        OuterShadowLayer->SetShadowOpacity(shadows ? 1 : 0);
    }
    ui::Transaction::Commit();
    SetTitleColor(ThemeColorTranslucent("ButtonTextSci", theme));
}

}  // namespace scribble
