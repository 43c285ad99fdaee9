/*
 * Recomputes the acceleration whenever direction or magnitude changes.
 */
#include "platform/ui/GravityBehavior.h"

#include <cmath>

namespace ui {

void GravityBehavior::SetDirection(gfx::Point direction) {
    direction_ = direction;
    UpdateAcceleration();
}

void GravityBehavior::SetMagnitude(double magnitude) {
    magnitude_ = magnitude;
    UpdateAcceleration();
}

void GravityBehavior::UpdateAcceleration() {
    double length = std::hypot(direction_.x, direction_.y);
    // Direction (3, 4) with magnitude 2 is scaled by 2000 / 5 = 400 to (1200, 1600). A zero
    // direction gives no pull.
    acceleration_ =
        length > 0 ? direction_ * (magnitude_ * kPointsPerSecondSquared / length) : gfx::Point{};
}

}  // namespace ui
