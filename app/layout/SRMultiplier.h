#pragma once

#include "app/layout/SizingRule.h"

namespace layout {

// mult × reference length (double precision, then narrowed).
class SRMultiplier : public SizingRule {
  public:
    explicit SRMultiplier(float mult) : mult_(mult) {}
    float Value(gfx::Size window, double referenceLength) const override;

  private:
    float mult_;
};

}  // namespace layout
