#pragma once

#include <cstdint>

namespace ui {

// Sides of a popover's panel its arrow may point from (a set of bits). kArrowUp: the arrow is
// on the panel's top edge, the panel below the source.
enum PopoverArrowDirection : uint32_t {
    kArrowUnknown = 0,
    kArrowUp = 1u << 0,
    kArrowDown = 1u << 1,
    kArrowLeft = 1u << 2,
    kArrowRight = 1u << 3,
    kArrowAny = kArrowUp | kArrowDown | kArrowLeft | kArrowRight,
};

}  // namespace ui
