#pragma once

#include <string>

#include "app/layout/SizingRule.h"

namespace layout {

// Another rule's value × mult; 1 × mult when there is no rule of that name.
class SROtherSize : public SizingRule {
  public:
    SROtherSize(std::string otherKey, float mult) : otherKey_(std::move(otherKey)), mult_(mult) {}
    float Value(gfx::Size window, double referenceLength) const override;

  private:
    std::string otherKey_;
    float mult_;
};

}  // namespace layout
