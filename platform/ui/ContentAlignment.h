#pragma once

namespace ui {

// Where a control places its content (title and image) inside its content rectangle.
enum class ContentHorizontalAlignment { kCenter, kLeft, kRight, kFill, kLeading, kTrailing };
enum class ContentVerticalAlignment { kCenter, kTop, kBottom, kFill };

}  // namespace ui
