#pragma once

#include <memory>

#include "platform/ui/AnimationCurve.h"
#include "platform/ui/AnimationGroup.h"

namespace ui {

// The timing of one animated property. The value side lives in Animatable<T>.
struct AnimationTrack {
    double start = 0;  // clock time the value starts moving (after any delay)
    double duration = 0;
    AnimationCurve curve = AnimationCurve::kEaseInOut;
    std::shared_ptr<AnimationGroup> group;
    bool finished = false;
    bool removed = false;

    double End() const { return start + duration; }
    // Curve-mapped progress at `now`; 0 before the start.
    double Progress(double now) const {
        if (duration <= 0) return now >= start ? 1.0 : 0.0;
        return ApplyCurve(curve, (now - start) / duration);
    }
    virtual ~AnimationTrack() = default;
};

}  // namespace ui
