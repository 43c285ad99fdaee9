/*
 * Answers 1 for a plain rule, ignoring both arguments; subclasses override it.
 */
#include "app/layout/SizingRule.h"

namespace layout {

float SizingRule::Value(gfx::Size, double) const {
    return 1.0f;
}

}  // namespace layout
