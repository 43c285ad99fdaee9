/*
 * Scales the reference length alone; the window has no effect on the result.
 */
#include "app/layout/SRMultiplier.h"

namespace layout {

float SRMultiplier::Value(gfx::Size, double referenceLength) const {
    return static_cast<float>(mult_ * referenceLength);
}

}  // namespace layout
