#pragma once

#include <optional>

#include "platform/render/Path.h"
#include "platform/render/StrokeStyle.h"
#include "platform/ui/Layer.h"

namespace ui {

// A layer that fills and strokes a path (in its own coordinates). The fill defaults to black; a
// path that encloses no area is never filled.
class ShapeLayer : public Layer {
  public:
    // As set (animatable: see Layer::Shown).
    const gfx::Path& GetPath() const { return path_.Model(); }
    void SetPath(gfx::Path path);
    // The path as drawn now.
    gfx::Path ShownPath() const { return Shown(path_); }
    std::optional<gfx::Color> FillColor() const { return fill_; }
    void SetFillColor(std::optional<gfx::Color> color);
    std::optional<gfx::Color> StrokeColor() const { return stroke_; }
    void SetStrokeColor(std::optional<gfx::Color> color);
    double LineWidth() const { return lineWidth_; }
    void SetLineWidth(double width);
    // Dashes (on, off, … in points), where the pattern starts, ends and corners of the outline.
    const gfx::StrokeStyle& GetStrokeStyle() const { return style_; }
    void SetLineDashPattern(std::vector<double> pattern);
    void SetLineDashPhase(double phase);
    void SetLineCap(gfx::StrokeStyle::LineCap cap);
    void SetLineJoin(gfx::StrokeStyle::LineJoin join);

    gfx::Rect ContentExtent() const override;

  protected:
    void DrawContent(gfx::Canvas& canvas) const override;
    bool ContentIsAnimating() const override { return path_.IsAnimating(); }
    void RemoveContentAnimations() override { path_.RemoveAnimation(); }

  private:
    Animatable<gfx::Path> path_;
    std::optional<gfx::Color> fill_ = gfx::Color::Black();
    std::optional<gfx::Color> stroke_;
    double lineWidth_ = 1;
    gfx::StrokeStyle style_;
};

}  // namespace ui
