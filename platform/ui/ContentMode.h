#pragma once

namespace ui {

// How a view's content (an image) is placed in its bounds.
enum class ContentMode {
    kScaleToFill,
    kScaleAspectFit,
    kScaleAspectFill,
    kCenter,
    kTop,
    kBottom,
    kLeft,
    kRight,
};

}  // namespace ui
