#pragma once

#include <algorithm>

namespace ui {

// Timing curves of view animations: the usual cubic Béziers through (0,0) and (1,1).
enum class AnimationCurve { kEaseInOut, kEaseIn, kEaseOut, kLinear };

// Progress (0…1) of the animated value at time fraction t (0…1).
double ApplyCurve(AnimationCurve curve, double t);

}  // namespace ui
