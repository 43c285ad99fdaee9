/*
 * Draws a button that looks raised or sunk, using five layers beneath its title. The constructor
 * stacks the layers in the raised state, LayoutSubviews shapes them from the current bounds, and
 * SetHighlighted swaps the two looks by shadow opacity alone. The constructor sets no layer
 * colours, so the owner has to call ApplyColors after making a key and after each change of style.
 */
#include "tools/ui-gallery/GalleryKey.h"

#include "platform/ui/Transaction.h"

namespace {
gfx::Color Named(const std::string& name, ui::InterfaceStyle style) {
    return ui::Color::NamedOrMagenta(name).Resolved(style);
}
}  // namespace

// Inserting at index 0 pushes each layer below the ones before it, so the first list runs from top
// to bottom.
GalleryKey::GalleryKey() {
    outerLight_ = std::make_shared<ui::Layer>();
    outerDark_ = std::make_shared<ui::Layer>();
    face_ = std::make_shared<ui::ShapeLayer>();
    innerLight_ = std::make_shared<ui::Layer>();
    innerDark_ = std::make_shared<ui::Layer>();
    // Bottom to top: light, dark outer shadows, the face, light, dark inner shadows.
    for (auto& l : {innerDark_, innerLight_, std::static_pointer_cast<ui::Layer>(face_), outerDark_,
                    outerLight_})
        GetLayer().InsertSublayer(l, 0);
    // The inner shadows show only through the face.
    for (auto& l : {innerLight_, innerDark_}) {
        l->SetShadowOpacity(0);
        // Each inner layer gets a mask of its own, as a layer cannot mask two others. The mask's
        // path comes in LayoutSubviews.
        l->SetMask(std::make_shared<ui::ShapeLayer>());
    }
    for (auto& l : {outerLight_, outerDark_}) l->SetShadowOpacity(1);
    TitleLabel()->SetAdjustsFontSizeToFitWidth(true);
}

void GalleryKey::ApplyColors() {
    auto style = Traits().style;
    ui::Transaction::Begin();
    // Keeps the layers from fading to the new colours.
    ui::Transaction::SetDisableActions(true);
    face_->SetFillColor(Named("Gallery/ButtonBkg", style));
    for (auto& l : {outerDark_, innerDark_})
        l->SetShadowColor(Named("Gallery/ButtonShadowDark", style));
    for (auto& l : {outerLight_, innerLight_})
        l->SetShadowColor(Named("Gallery/ButtonShadowLight", style));
    ui::Transaction::Commit();
    SetTitleColor(ui::Color::NamedOrMagenta("Gallery/ButtonText"));
}

void GalleryKey::LayoutSubviews() {
    ui::Button::LayoutSubviews();
    gfx::Rect b{0, 0, Bounds().Width(), Bounds().Height()};
    double w = b.Width();
    double r = w / 5;
    gfx::Path face = gfx::Path::FromRoundedRect(b, r);
    face_->SetFrame(b);
    face_->SetPath(face);
    // Inner shadows: a ring around the face, blurred and moved in, seen only through the face.
    gfx::Path ring = gfx::Path::FromRoundedRect(b.InsetBy(-11, -11), r + 11);
    ring.Append(gfx::Path::FromRoundedRect(b.InsetBy(-2, -2), r + 2).Reversed());
    auto setOuter = [&](ui::Layer& l, double d) {
        l.SetFrame(b);
        l.SetShadowPath(face);
        l.SetShadowOffset({d, d});
        l.SetShadowRadius(w / 22.75);
    };
    setOuter(*outerDark_, w / 20);
    setOuter(*outerLight_, -w / 20);
    auto setInner = [&](ui::Layer& l, double d) {
        l.SetFrame(b);
        l.SetShadowPath(ring);
        l.SetShadowOffset({d, d});
        l.SetShadowRadius(3);
        auto& mask = static_cast<ui::ShapeLayer&>(*l.Mask());
        mask.SetFrame(b);
        mask.SetPath(face);
    };
    // The hole starts 2 outside the face; moved by 6 it ends 4 inside at the top and left, so the
    // dark shadow falls there. The light one, moved by -6, falls at the opposite edges.
    setInner(*innerDark_, 6);
    setInner(*innerLight_, -6);
    TitleLabel()->SetFont(gfx::Font::System(w * 0.4, gfx::Font::Weight::kMedium));
}

void GalleryKey::SetHighlighted(bool highlighted) {
    ui::Button::SetHighlighted(highlighted);
    ui::Transaction::Begin();
    ui::Transaction::SetAnimationDuration(0.15);
    for (auto& l : {outerLight_, outerDark_}) l->SetShadowOpacity(highlighted ? 0 : 1);
    for (auto& l : {innerLight_, innerDark_}) l->SetShadowOpacity(highlighted ? 1 : 0);
    ui::Transaction::Commit();
}
