#pragma once

#include <cstdint>
#include <string>

namespace ui {

// A physical key press. keyCode is the USB HID usage (SDL scancodes use the same numbers:
// 40 Return, 42 Backspace, 83 Num Lock/Clear, 88 keypad Enter …).
struct Press {
    enum class Phase { kBegan, kEnded, kCancelled };
    int keyCode = 0;
    std::string characters;  // with modifiers applied
    std::string charactersIgnoringModifiers;
    uint32_t modifiers = 0;  // KeyModifiers
    Phase phase = Phase::kBegan;
    double timestamp = 0;
};

}  // namespace ui
