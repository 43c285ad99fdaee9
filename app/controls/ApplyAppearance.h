#pragma once

#include <optional>
#include <string>

namespace ui {
class View;
}

namespace controls {

// The "Appearance" setting on a view and everything inside it: "light" or "dark" force that
// style, anything else ("default", "") follows the system. Without a text the saved setting is
// read; none at all follows the system too. Given to the window, it reaches every presentation
// and menu shown in it, also those already open.
void ApplyAppearance(ui::View& view, std::optional<std::string> text);

}  // namespace controls
