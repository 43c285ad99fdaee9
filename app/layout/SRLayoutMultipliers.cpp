/*
 * Walks the conditions in order against the target state at each call, so where conditions overlap
 * the preferred one must be listed first.
 */
#include "app/layout/SRLayoutMultipliers.h"

#include "app/layout/Layout.h"

namespace layout {

float SRLayoutMultipliers::Value(gfx::Size, double referenceLength) const {
    float mult = def_;
    for (const auto& [condition, m] : mults_) {
        if (condition.Matches(*Layout::Target())) {
            mult = m;
            break;
        }
    }
    return static_cast<float>(mult * referenceLength);
}

}  // namespace layout
