/*
 * Gives each control state its own bit, so Control::State can combine them.
 */
#pragma once

#include <cstdint>

namespace ui {

enum ControlState : uint32_t {
    kStateNormal = 0,
    kStateHighlighted = 1u << 0,
    kStateDisabled = 1u << 1,
    kStateSelected = 1u << 2,
    kStateFocused = 1u << 3,
};

}  // namespace ui
