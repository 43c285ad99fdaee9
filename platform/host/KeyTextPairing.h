#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Press.h"

namespace host {

// Gives printable key presses the characters of the desktop's keyboard layout. The desktop
// reports the typed character in a text event that follows the key-down in the same batch: a
// printable key-down takes its characters from that text (German Shift+8 is "(", not "*").
// A chord with Ctrl or Alt types no text and uses the layout's key symbol; keys that print
// nothing keep the US table.
class KeyTextPairing {
  public:
    struct Event {
        enum class Kind { kKeyDown, kKeyUp, kText };
        Kind kind = Kind::kKeyDown;
        int scancode = 0;        // HID usage
        uint32_t modifiers = 0;  // ui::KeyModifiers
        int32_t keysym = 0;      // the layout's unshifted symbol (a code point), 0 when none
        std::string text;        // kText only
    };
    struct Delivery {
        enum class Kind { kPress, kText };
        Kind kind = Kind::kPress;
        ui::Press press;
        std::string text;
    };

    // The presses and texts of one batch, in the order to deliver them.
    static std::vector<Delivery> Pair(const std::vector<Event>& batch, double timestamp);
};

}  // namespace host
