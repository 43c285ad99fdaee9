#pragma once

#include <utility>
#include <vector>

#include "platform/render/Point.h"
#include "platform/ui/DynamicBehavior.h"

namespace ui {

// Properties of its items: elasticity (the share of the normal speed kept in a bounce) and
// their linear velocity. Items never rotate (allows-rotation is kept for callers that set it).
class DynamicItemBehavior : public DynamicBehavior {
  public:
    using DynamicBehavior::DynamicBehavior;

    double Elasticity() const { return elasticity_; }
    void SetElasticity(double elasticity) { elasticity_ = elasticity; }
    bool AllowsRotation() const { return allowsRotation_; }
    void SetAllowsRotation(bool allows) { allowsRotation_ = allows; }

    // Points per second, in the reference view's axes; zero for an item the animator does not
    // move.
    gfx::Point LinearVelocity(const View& item) const;
    void AddLinearVelocity(gfx::Point velocity, const View& item);

  private:
    friend class DynamicAnimator;
    double elasticity_ = 0;
    bool allowsRotation_ = true;
    // Velocity added before the behaviour joined an animator.
    std::vector<std::pair<const View*, gfx::Point>> pending_;
};

}  // namespace ui
