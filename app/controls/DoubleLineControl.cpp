/*
 * Draws two lines in one shape layer and flips them by transforming the layer, not by rebuilding
 * the path. Layout sets the layer's frame, path and shadow path from the bounds, theming sets the
 * colours, and a heading change touches only the transform and the shadow offset, so none of the
 * three overwrites what another has set.
 */
#include "app/controls/DoubleLineControl.h"

#include <numbers>

#include "app/controls/ThemeColor.h"
#include "platform/ui/Transaction.h"

namespace controls {

namespace {

// The stroke outline of a 1-point line from (x0, y) to (x1, y): the shadow follows the lines.
gfx::Path LineOutline(double x0, double x1, double y) {
    // Half a point on each side of y matches a stroke centred there: y = 3 gives a rectangle from
    // 2.5 to 3.5.
    return gfx::Path::FromRect({x0, y - 0.5, x1 - x0, 1});
}

}  // namespace

DoubleLineControl::DoubleLineControl() : linesLayer_(std::make_shared<ui::ShapeLayer>()) {
    linesLayer_->SetFillColor(std::nullopt);
    linesLayer_->SetShadowOffset({-1, -1});
    linesLayer_->SetShadowRadius(1);
    linesLayer_->SetShadowOpacity(1);
    GetLayer().AddSublayer(linesLayer_);
}

void DoubleLineControl::SetHeadingDown(bool down) {
    headingDown_ = down;
    AnimateHeading(down);
}

gfx::Path DoubleLineControl::LinesPath() const {
    const double w = Bounds().Width(), h = Bounds().Height();
    gfx::Path path;
    path.MoveTo({0, 3});
    path.LineTo({w, 3});
    // The narrow line is inset by a sixth at both ends: a width of 60 gives 10 to 50.
    path.MoveTo({w / 6, h - 1});
    path.LineTo({w - w / 6, h - 1});
    return path;
}

void DoubleLineControl::AnimateHeading(bool down) {
    ui::Transaction::Begin();
    ui::Transaction::SetAnimationDuration(0.3);
    linesLayer_->SetTransform(gfx::Transform::RotationAboutX(down ? 0 : std::numbers::pi));
    linesLayer_->SetShadowOffset(down ? gfx::Point{-1, -1} : gfx::Point{1, 1});
    ui::Transaction::Commit();
}

void DoubleLineControl::LayoutSubviews() {
    ui::View::LayoutSubviews();
    const double w = Bounds().Width(), h = Bounds().Height();
    linesLayer_->SetFrame({0, 0, w, h});
    linesLayer_->SetPath(LinesPath());
    // Repeats the coordinates of LinesPath; the two must change together or the shadow leaves the
    // lines.
    gfx::Path shadow = LineOutline(0, w, 3);
    shadow.Append(LineOutline(w / 6, w - w / 6, h - 1));
    linesLayer_->SetShadowPath(shadow);
}

void DoubleLineControl::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(ui::Color::Clear());
    ui::Transaction::Begin();
    // With actions enabled the layer would fade between the old and new theme colours.
    ui::Transaction::SetDisableActions(true);
    linesLayer_->SetStrokeColor(ResolvedForMainWindow(ThemeColor("ButtonShadowDark", theme)));
    linesLayer_->SetShadowColor(ResolvedForMainWindow(ThemeColor("ButtonShadowLight", theme)));
    ui::Transaction::Commit();
}

}  // namespace controls
