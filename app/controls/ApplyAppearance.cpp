/*
 * Maps an appearance text, given or saved, to an interface style and overrides the view's style
 * with it.
 */
#include "app/controls/ApplyAppearance.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/View.h"

namespace controls {

void ApplyAppearance(ui::View& view, std::optional<std::string> text) {
    if (!text) text = core::UserDefaults::Standard().String("Appearance");
    // Stays for a missing or unknown text, replacing an earlier forced style.
    ui::InterfaceStyle style = ui::InterfaceStyle::kUnspecified;
    if (text == "light") style = ui::InterfaceStyle::kLight;
    if (text == "dark") style = ui::InterfaceStyle::kDark;
    view.SetOverrideUserInterfaceStyle(style);
}

}  // namespace controls
