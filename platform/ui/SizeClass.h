#pragma once

namespace ui {

// How much room the window offers along one axis; the window derives it from its size and
// idiom, and adaptive presentations read it.
enum class SizeClass { kUnspecified, kCompact, kRegular };

}  // namespace ui
