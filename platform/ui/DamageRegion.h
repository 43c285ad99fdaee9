#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/Rect.h"

namespace ui {

// The part of a window that must be redrawn: a short list of rectangles in points, aligned
// outward to whole device pixels. Rectangles that overlap or touch merge into their bounding
// box; past kMaxRects, everything merges into one box.
class DamageRegion {
  public:
    static constexpr size_t kMaxRects = 8;

    explicit DamageRegion(double scale = 1) : scale_(scale > 0 ? scale : 1) {}

    double Scale() const { return scale_; }
    // A new pixel density; what was damaged is aligned to it again.
    void SetScale(double scale);
    void Add(const gfx::Rect& rect);
    void Clear() { rects_.clear(); }
    // Keeps only what lies inside `bounds` (a pixel-aligned rectangle).
    void ClipTo(const gfx::Rect& bounds);

    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<gfx::Rect>& Rects() const { return rects_; }
    gfx::Rect Bounds() const;
    double Area() const;

  private:
    gfx::Rect Align(const gfx::Rect& r) const;

    double scale_;
    std::vector<gfx::Rect> rects_;
};

}  // namespace ui
