/*
 * Holds a path with its fill and stroke settings and draws the path as it stands at that moment.
 * The path goes through Change and so can animate; the other setters return early on an equal
 * value and otherwise call WillChange before they store the new one. ContentExtent and DrawContent
 * both read ShownPath, so the extent follows an animating path.
 */
#include "platform/ui/ShapeLayer.h"

namespace ui {

void ShapeLayer::SetPath(gfx::Path path) {
    Change(path_, std::move(path), false);
}

void ShapeLayer::SetFillColor(std::optional<gfx::Color> color) {
    if (color == fill_) return;
    WillChange();
    fill_ = color;
}

void ShapeLayer::SetStrokeColor(std::optional<gfx::Color> color) {
    if (color == stroke_) return;
    WillChange();
    stroke_ = color;
}

void ShapeLayer::SetLineWidth(double width) {
    // Clamped before the comparison, so setting -3 on a width of 0 counts as no change.
    width = std::max(0.0, width);
    if (width == lineWidth_) return;
    WillChange();
    lineWidth_ = width;
}

void ShapeLayer::SetLineDashPattern(std::vector<double> pattern) {
    if (pattern == style_.dashPattern) return;
    WillChange();
    style_.dashPattern = std::move(pattern);
}

void ShapeLayer::SetLineDashPhase(double phase) {
    if (phase == style_.dashPhase) return;
    WillChange();
    style_.dashPhase = phase;
}

void ShapeLayer::SetLineCap(gfx::StrokeStyle::LineCap cap) {
    if (cap == style_.cap) return;
    WillChange();
    style_.cap = cap;
}

void ShapeLayer::SetLineJoin(gfx::StrokeStyle::LineJoin join) {
    if (join == style_.join) return;
    WillChange();
    style_.join = join;
}

gfx::Rect ShapeLayer::ContentExtent() const {
    gfx::Path path = ShownPath();
    if (path.IsEmpty()) return {};
    // A stroke reaches half its width out; a mitred corner a little more.
    double out = stroke_ ? lineWidth_ * 2 + 1 : 1;
    return path.Bounds().InsetBy(-out, -out);
}

void ShapeLayer::DrawContent(gfx::Canvas& canvas) const {
    gfx::Path path = ShownPath();
    if (path.IsEmpty()) return;
    // Filled first, so the inner half of the stroke stays visible.
    if (fill_ && path.HasArea()) canvas.FillPath(path, *fill_);
    if (stroke_) canvas.StrokePath(path, *stroke_, lineWidth_, style_);
}

}  // namespace ui
