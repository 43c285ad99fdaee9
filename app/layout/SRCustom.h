/*
 * Lets a plain function or lambda serve as a size rule, handing it the window and reference length
 * unchanged.
 */
#pragma once

#include <functional>

#include "app/layout/SizingRule.h"

namespace layout {

// A rule computed by its own function.
class SRCustom : public SizingRule {
  public:
    using Action = std::function<float(gfx::Size window, double referenceLength)>;
    // The action must not be empty: calling an empty std::function throws.
    explicit SRCustom(Action action) : action_(std::move(action)) {}
    float Value(gfx::Size window, double referenceLength) const override {
        return action_(window, referenceLength);
    }

  private:
    Action action_;
};

}  // namespace layout
