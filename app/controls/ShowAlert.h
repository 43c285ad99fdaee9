#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class AlertAction;
class AlertController;
class ViewController;
}  // namespace ui

namespace controls {

// A one-button alert in the application's colours, presented by `presenter`: the title, the
// message and "OK", whose title shows in the theme's highlight colour. The callback, when given,
// runs once when "OK" is tapped, with the tapped action. Returns the alert.
std::shared_ptr<ui::AlertController> ShowAlert(ui::ViewController& presenter,
                                               const std::string& title, const std::string& message,
                                               std::function<void(ui::AlertAction&)> callback = {});

}  // namespace controls
