#include "platform/ui/GravityBehavior.h"

#include <cmath>

namespace ui {

gfx::Point GravityBehavior::Acceleration() const {
    double length = std::hypot(direction_.x, direction_.y);
    if (length <= 0) return {};
    return direction_ * (magnitude_ * kPointsPerSecondSquared / length);
}

}  // namespace ui
