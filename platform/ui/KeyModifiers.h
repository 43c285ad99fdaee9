#pragma once

#include <cstdint>

namespace ui {

// Modifier flags of a key press or key command. On Linux the Ctrl key acts as kCommand.
enum KeyModifiers : uint32_t {
    kModNone = 0,
    kModShift = 1 << 17,
    kModControl = 1 << 18,
    kModAlternate = 1 << 19,
    kModCommand = 1 << 20,
    kModNumericPad = 1 << 21,
};

}  // namespace ui
