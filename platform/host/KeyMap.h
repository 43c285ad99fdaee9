#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Press.h"

namespace host {

// Turns a USB HID usage (= SDL scancode) and modifiers into a key press as the responder chain
// sees it, for a US layout: characters, characters ignoring modifiers, and the numeric-pad flag.
class KeyMap {
  public:
    static ui::Press PressFor(int hidUsage, uint32_t modifiers, ui::Press::Phase phase,
                              double timestamp);
    static std::string CharactersFor(int hidUsage, bool shift);
    static bool IsKeypad(int hidUsage) { return hidUsage >= 83 && hidUsage <= 99; }
};

}  // namespace host
