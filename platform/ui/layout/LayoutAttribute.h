#pragma once

namespace ui {

// The edge, centre or dimension of an item an anchor stands for. Left to right only, so leading
// is left and trailing is right.
enum class LayoutAttribute {
    kLeft,
    kRight,
    kTop,
    kBottom,
    kLeading,
    kTrailing,
    kWidth,
    kHeight,
    kCenterX,
    kCenterY,
};

}  // namespace ui
