#pragma once

namespace gfx {

// Edge insets in points; positive values shrink a rectangle.
struct Insets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(Insets a, Insets b) = default;
};

}  // namespace gfx
