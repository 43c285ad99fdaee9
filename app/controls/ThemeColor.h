#pragma once

#include <string>

#include "app/controls/Theme.h"
#include "platform/render/Color.h"
#include "platform/ui/Color.h"
#include "platform/ui/InterfaceStyle.h"

namespace controls {

// The named colour "Themes/<theme>/<name>", magenta when the theme has no such colour (a missing
// colour shows at once). Text and tint colours are used as they come (light and dark values).
ui::Color ThemeColor(const std::string& name, const std::string& theme = CurrentTheme());
// As ThemeColor, with "Translucent" appended to the name while the user default "MacTranslucent"
// is on (read at every call).
ui::Color ThemeColorTranslucent(const std::string& name, const std::string& theme = CurrentTheme());

// The appearance of the main window: the running application's window, else the window of the
// main screen's view, else light. Colours that go into layers are resolved for it when themed.
ui::InterfaceStyle MainWindowStyle();
gfx::Color ResolvedForMainWindow(const ui::Color& color);
// The colour as the main window would show it in light appearance.
gfx::Color ResolvedLight(const ui::Color& color);

// Brightness × (1 + percent/100); at full brightness the saturation × (1 − percent/100) instead;
// both clamped to 0…1, hue and alpha kept. Works on the light and the dark value alike.
ui::Color AdjustBrightness(const ui::Color& color, double percent);

}  // namespace controls
