/*
 * Builds the alert and its button completely, then presents it and hands it back, so the caller
 * can keep hold of what is on screen.
 */
#include "app/controls/ShowAlert.h"

#include <memory>

#include "app/controls/ThemeColor.h"
#include "platform/ui/AlertController.h"

namespace controls {

std::shared_ptr<ui::AlertController> ShowAlert(ui::ViewController& presenter,
                                               const std::string& title, const std::string& message,
                                               std::function<void(ui::AlertAction&)> callback) {
    auto alert =
        std::make_shared<ui::AlertController>(title, message, ui::AlertController::Style::kAlert);
    // "OK" is the same in every language the application speaks.
    auto ok = std::make_shared<ui::AlertAction>("OK", ui::AlertAction::Style::kCancel,
                                                std::move(callback));
    // The colour is looked up once, here; selecting another theme later does not reach this button
    // by itself.
    ok->SetTitleColor(ThemeColor("AppTextHl", CurrentTheme()));
    alert->AddAction(ok);
    presenter.Present(alert, true);
    return alert;
}

}  // namespace controls
