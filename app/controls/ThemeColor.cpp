/*
 * Looks up theme colours by path, finds the main window's appearance to resolve them for, and
 * derives lighter or darker variants. ResolvedForMainWindow gives a fixed colour for the style at
 * the time of the call, so it has to be called again after the appearance changes.
 */
#include "app/controls/ThemeColor.h"

#include <algorithm>

#include "app/controls/MainScreen.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace controls {

ui::Color ThemeColor(const std::string& name, const std::string& theme) {
    return ui::Color::NamedOrMagenta("Themes/" + theme + "/" + name);
}

ui::Color ThemeColorTranslucent(const std::string& name, const std::string& theme) {
    bool translucent = core::UserDefaults::Standard().Bool("MacTranslucent");
    return ThemeColor(translucent ? name + "Translucent" : name, theme);
}

ui::InterfaceStyle MainWindowStyle() {
    if (auto* app = ui::Application::Shared()) return app->GetWindow().Traits().style;
    if (auto* screen = MainScreen::Shared()) {
        ui::ViewController* controller = screen->GetViewController();
        // A screen whose view is not loaded or not yet in a window gives no style, and the light
        // default below applies.
        if (controller && controller->IsViewLoaded())
            if (auto window = controller->GetView()->GetWindow()) return window->Traits().style;
    }
    return ui::InterfaceStyle::kLight;
}

gfx::Color ResolvedForMainWindow(const ui::Color& color) {
    return color.Resolved(MainWindowStyle());
}

gfx::Color ResolvedLight(const ui::Color& color) {
    return color.Resolved(ui::InterfaceStyle::kLight);
}

namespace {
gfx::Color Adjust(const gfx::Color& c, double percent) {
    double h = 0, s = 0, v = 0;
    c.GetHsb(&h, &s, &v);
    // With percent 20, brightness 0.5 becomes 0.6 and 0.9 stops at 1. A colour already at 1 cannot
    // get brighter, so its saturation drops instead, from 0.5 to 0.4.
    if (v < 1)
        v = std::clamp(v * (1 + percent / 100), 0.0, 1.0);
    else
        s = std::clamp(s * (1 - percent / 100), 0.0, 1.0);
    return gfx::Color::Hsb(h, s, v, c.a);
}
}  // namespace

ui::Color AdjustBrightness(const ui::Color& color, double percent) {
    return ui::Color(Adjust(color.Light(), percent), Adjust(color.Dark(), percent));
}

}  // namespace controls
