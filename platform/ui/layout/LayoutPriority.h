#pragma once

namespace ui {

// Priority of a constraint: 1000 is required, 1..999 are optional levels that form a strict
// hierarchy (a higher level is never traded for any amount of lower ones).
using LayoutPriority = float;

inline constexpr LayoutPriority kLayoutPriorityRequired = 1000.0f;
inline constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750.0f;
inline constexpr LayoutPriority kLayoutPriorityDefaultLow = 250.0f;
inline constexpr LayoutPriority kLayoutPriorityFittingSizeLevel = 50.0f;

}  // namespace ui
