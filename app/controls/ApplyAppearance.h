#pragma once

#include <optional>
#include <string>

namespace ui {
class ViewController;
}

namespace controls {

// The "Appearance" setting on a controller: "light" or "dark" force that style, anything else
// ("default", "") follows the system. Without a text the saved setting is read; none at all
// follows the system too.
void ApplyAppearance(ui::ViewController& controller, std::optional<std::string> text);

}  // namespace controls
