#include "app/controls/ApplyAppearance.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/ViewController.h"

namespace controls {

void ApplyAppearance(ui::ViewController& controller, std::optional<std::string> text) {
    if (!text) text = core::UserDefaults::Standard().String("Appearance");
    ui::InterfaceStyle style = ui::InterfaceStyle::kUnspecified;
    if (text == "light") style = ui::InterfaceStyle::kLight;
    if (text == "dark") style = ui::InterfaceStyle::kDark;
    controller.SetOverrideUserInterfaceStyle(style);
}

}  // namespace controls
