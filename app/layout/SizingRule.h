#pragma once

#include "platform/render/Size.h"

namespace layout {

// A named size of the main screen, computed afresh from the window size and the reference
// length at every read. The plain rule is 1.
class SizingRule {
  public:
    virtual ~SizingRule() = default;
    virtual float Value(gfx::Size window, double referenceLength) const;
};

}  // namespace layout
