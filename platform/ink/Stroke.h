#pragma once

#include "platform/ink/Ink.h"
#include "platform/ink/StrokePath.h"
#include "platform/render/Rect.h"

namespace ink {

// One stroke: its ink and its path. Strokes carry no transform: locations are used as stored.
// The bounds (every point grown by half its size) are computed once, when the stroke is made.
class Stroke {
  public:
    Stroke(Ink ink, StrokePath path);

    const ink::Ink& GetInk() const { return ink_; }
    const StrokePath& Path() const { return path_; }
    const std::vector<StrokePoint>& Points() const { return path_.points; }
    // The visible ink; a zero-size rectangle at the point for a dot of size 0.
    const gfx::Rect& Bounds() const { return bounds_; }

    friend bool operator==(const Stroke& a, const Stroke& b) {
        return a.ink_ == b.ink_ && a.path_ == b.path_;
    }

  private:
    ink::Ink ink_;
    StrokePath path_;
    gfx::Rect bounds_;
};

}  // namespace ink
