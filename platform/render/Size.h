/*
 * Carries a width and height, compared exactly, without tolerance.
 */
#pragma once

namespace gfx {

struct Size {
    double width = 0;
    double height = 0;

    // One non-positive side suffices: 5 × 0 is empty.
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(Size a, Size b) = default;
};

}  // namespace gfx
