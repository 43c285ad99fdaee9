#pragma once

#include "platform/render/Path.h"
#include "platform/render/Rect.h"

namespace wk {

// A shape that fills, clips or masks the rectangle it is given.
struct Shape {
    enum class Kind { kRectangle, kCircle, kRoundedRectangle };
    Kind kind = Kind::kRectangle;
    double cornerRadius = 0;

    static Shape Rectangle() { return {}; }
    // The largest circle centred in the rectangle.
    static Shape Circle() { return {Kind::kCircle, 0}; }
    static Shape RoundedRectangle(double radius) { return {Kind::kRoundedRectangle, radius}; }

    gfx::Path PathIn(const gfx::Rect& r) const;
};

}  // namespace wk
