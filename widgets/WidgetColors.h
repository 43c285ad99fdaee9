#pragma once

#include <string>

#include "platform/render/Color.h"

namespace widgets {

// Theme colours of the widgets, from the project's one colour table so widget and app colours
// never drift. The theme name comes from the app group (outside input): a name the theme lacks
// takes the default theme's colour, and only a colour missing there too shows as magenta.
class WidgetColors {
  public:
    static gfx::Color Theme(const std::string& theme, const std::string& name, bool dark);
    // The lock screen's fixed colours.
    static gfx::Color Grey() { return gfx::Color::White(0.6); }
    static gfx::Color Blue();
};

}  // namespace widgets
