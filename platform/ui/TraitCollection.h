/*
 * Holds a view's surroundings as a plain value with defaults, compared member by member, so a
 * snapshot taken before a change can be checked against one taken after.
 */
#pragma once

#include "platform/ui/Idiom.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/SizeClass.h"

namespace ui {

// The environment a view is shown in.
struct TraitCollection {
    Idiom idiom = Idiom::kTablet;
    InterfaceStyle style = InterfaceStyle::kLight;
    double displayScale = 1.0;
    SizeClass horizontalSizeClass = SizeClass::kRegular;
    SizeClass verticalSizeClass = SizeClass::kRegular;

    friend bool operator==(const TraitCollection&, const TraitCollection&) = default;
};

}  // namespace ui
