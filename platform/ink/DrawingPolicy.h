#pragma once

namespace ink {

// Which inputs draw on a canvas. Any input: pencil, a finger and the mouse draw, two fingers
// scroll. Pencil only: the pencil draws, a finger and the mouse scroll.
enum class DrawingPolicy { kAnyInput = 1, kPencilOnly = 2 };

}  // namespace ink
