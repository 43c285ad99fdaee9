#pragma once

#include <cstdint>

namespace ui {

// Events a control sends to its actions (bit values as the calling code expects them).
enum ControlEvent : uint32_t {
    kTouchDown = 1u << 0,
    kTouchDownRepeat = 1u << 1,
    kTouchDragInside = 1u << 2,
    kTouchDragOutside = 1u << 3,
    kTouchDragEnter = 1u << 4,
    kTouchDragExit = 1u << 5,
    kTouchUpInside = 1u << 6,
    kTouchUpOutside = 1u << 7,
    kTouchCancel = 1u << 8,
    kValueChanged = 1u << 12,
    kPrimaryActionTriggered = 1u << 13,
    kMenuActionTriggered = 1u << 14,
    kEditingDidBegin = 1u << 16,
    kEditingChanged = 1u << 17,
    kEditingDidEnd = 1u << 18,
    kEditingDidEndOnExit = 1u << 19,
    kAllTouchEvents = 0x0FFFu,
    kAllEvents = 0xFFFFFFFFu,
};

}  // namespace ui
