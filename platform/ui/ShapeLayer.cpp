#include "platform/ui/ShapeLayer.h"

namespace ui {

void ShapeLayer::SetPath(gfx::Path path) {
    if (path == path_) return;
    path_ = std::move(path);
    MarkChanged();
}

void ShapeLayer::SetFillColor(std::optional<gfx::Color> color) {
    fill_ = color;
    MarkChanged();
}

void ShapeLayer::SetStrokeColor(std::optional<gfx::Color> color) {
    stroke_ = color;
    MarkChanged();
}

void ShapeLayer::SetLineWidth(double width) {
    lineWidth_ = std::max(0.0, width);
    MarkChanged();
}

void ShapeLayer::DrawContent(gfx::Canvas& canvas) const {
    if (path_.IsEmpty()) return;
    if (fill_ && path_.HasArea()) canvas.FillPath(path_, *fill_);
    if (stroke_) canvas.StrokePath(path_, *stroke_, lineWidth_);
}

}  // namespace ui
