#include "app/scribble/UserNotice.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace scribble {

bool UserNotice::Show(const std::string& title, const std::string& message,
                      std::vector<std::shared_ptr<ui::AlertAction>> choices) {
    core::Log::Warning(message.empty() ? title : title + " " + message);
    auto* screen = controls::MainScreen::Shared();
    auto* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter || !presenter->IsViewLoaded() || !presenter->GetView()->GetWindow())
        return false;
    if (choices.empty()) {
        controls::ShowAlert(*presenter, title, message);
        return true;
    }
    auto alert =
        std::make_shared<ui::AlertController>(title, message, ui::AlertController::Style::kAlert);
    for (auto& choice : choices) alert->AddAction(std::move(choice));
    presenter->Present(alert, true);
    return true;
}

}  // namespace scribble
