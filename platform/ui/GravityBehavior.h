#pragma once

#include "platform/render/Point.h"
#include "platform/ui/DynamicBehavior.h"

namespace ui {

// A constant acceleration of its items: magnitude 1 is 1000 points/s² along the (normalised)
// direction; the default pulls down.
class GravityBehavior : public DynamicBehavior {
  public:
    using DynamicBehavior::DynamicBehavior;
    static constexpr double kPointsPerSecondSquared = 1000;

    gfx::Point Direction() const { return direction_; }
    void SetDirection(gfx::Point direction);
    double Magnitude() const { return magnitude_; }
    void SetMagnitude(double magnitude);
    // Points per second squared; worked out when set, as every sub-step reads it.
    gfx::Point Acceleration() const { return acceleration_; }

  private:
    void UpdateAcceleration();

    gfx::Point direction_{0, 1};
    double magnitude_ = 1;
    gfx::Point acceleration_{0, kPointsPerSecondSquared};
};

}  // namespace ui
