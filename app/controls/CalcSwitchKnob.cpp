/*
 * Draws the knob with two shape layers, a round face with its shadow and a smaller mark on top.
 * DidMake creates both, so that they exist before layout sets their paths and theming sets their
 * colours.
 */
#include "app/controls/CalcSwitchKnob.h"

#include "app/controls/ThemeColor.h"
#include "platform/render/Path.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace controls {

void CalcSwitchKnob::DidMake() {
    ui::View::DidMake();
    Setup();
}

void CalcSwitchKnob::Setup() {
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::Activate({WidthAnchor().ConstraintEqualTo(HeightAnchor())});
    MakeLayers();
}

void CalcSwitchKnob::MakeLayers() {
    shape = std::make_shared<ui::ShapeLayer>();
    shape->SetMasksToBounds(false);
    shape->SetShadowRadius(2);
    shape->SetShadowOpacity(1);
    shape->SetShadowOffset({0, 0});
    incircle = std::make_shared<ui::ShapeLayer>();
    // The face is added first, so that the mark draws over it.
    GetLayer().AddSublayer(shape);
    GetLayer().AddSublayer(incircle);
}

void CalcSwitchKnob::UpdatePaths() {
    const double w = Bounds().Width();
    const double d = w / 2.5;
    const gfx::Rect box{0, 0, w, Bounds().Height()};
    shape->SetFrame(box);
    incircle->SetFrame(box);
    gfx::Path face = gfx::Path::FromRoundedRect(box, w / 2);
    shape->SetPath(face);
    shape->SetShadowPath(face);
    // For a width of 50 the mark is 20 wide, sits at 15, 15 and has corners of radius 8, less than
    // the 10 that would make it a circle. Using the width for the vertical position too relies on
    // the square constraint.
    incircle->SetPath(gfx::Path::FromRoundedRect({(w - d) / 2, (w - d) / 2, d, d}, d / 2.5));
}

void CalcSwitchKnob::LayoutSubviews() {
    ui::View::LayoutSubviews();
    UpdatePaths();
}

void CalcSwitchKnob::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(ui::Color::Clear());
    ui::Transaction::Begin();
    ui::Transaction::SetDisableActions(true);
    shape->SetBackgroundColor(gfx::Color::Clear());
    shape->SetFillColor(ResolvedForMainWindow(ThemeColorTranslucent("ButtonBkgHl", theme)));
    shape->SetShadowColor(
        ResolvedForMainWindow(AdjustBrightness(ThemeColor("ButtonShadowDark", theme), -15)));
    incircle->SetFillColor(ResolvedForMainWindow(ThemeColor("ButtonTextHl", theme)));
    ui::Transaction::Commit();
}

}  // namespace controls
