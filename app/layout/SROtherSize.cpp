/*
 * Looks the other rule up by name at each call, so rules that name each other would recurse
 * without end.
 */
#include "app/layout/SROtherSize.h"

#include "app/layout/Sizing.h"

namespace layout {

float SROtherSize::Value(gfx::Size window, double referenceLength) const {
    const SizingRule* other = Sizing::Rule(otherKey_);
    float value = other ? other->Value(window, referenceLength) : 1.0f;
    return value * mult_;
}

}  // namespace layout
