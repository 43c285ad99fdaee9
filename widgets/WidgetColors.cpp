/*
 * Looks a colour up by theme and name, falls back to the default theme, and resolves it for light
 * or dark; the fixed blue is the system blue in its light variant.
 */
#include "widgets/WidgetColors.h"

#include "platform/ui/Color.h"

namespace widgets {

gfx::Color WidgetColors::Theme(const std::string& theme, const std::string& name, bool dark) {
    const ui::InterfaceStyle style = dark ? ui::InterfaceStyle::kDark : ui::InterfaceStyle::kLight;
    if (auto c = ui::Color::Named("Themes/" + theme + "/" + name)) return c->Resolved(style);
    return ui::Color::NamedOrMagenta("Themes/default/" + name).Resolved(style);
}

gfx::Color WidgetColors::Blue() {
    return ui::Color::SystemBlue().Resolved(ui::InterfaceStyle::kLight);
}

}  // namespace widgets
