#pragma once

#include <utility>
#include <vector>

#include "app/layout/LG.h"
#include "app/layout/SizingRule.h"

namespace layout {

// The multiplier of the first condition that holds in the target state (else def) × reference
// length.
class SRLayoutMultipliers : public SizingRule {
  public:
    SRLayoutMultipliers(std::vector<std::pair<LG, float>> mults, float def)
        : mults_(std::move(mults)), def_(def) {}
    float Value(gfx::Size window, double referenceLength) const override;

  private:
    std::vector<std::pair<LG, float>> mults_;
    float def_;
};

}  // namespace layout
