/*
 * Keeps the tutorial's pager, dots and button on the same page. Swipes, the dots and the button
 * all lead to GoToPage, which updates the three together. The controller holds them weakly, and
 * Pages must be set by PrepareForSegue before ViewDidLoad, or swipes are never reported here.
 */
#include "app/scribble/ScribblePadTutorialController.h"

#include "app/scribble/ScribblePadTutorialPagesController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StoryboardSegue.h"

namespace scribble {

void ScribblePadTutorialController::PrepareForSegue(const ui::StoryboardSegue& segue) {
    if (segue.identifier != "pagesControllerSegue") return;
    if (auto pages =
            std::dynamic_pointer_cast<ScribblePadTutorialPagesController>(segue.destination))
        Pages = pages;
}

void ScribblePadTutorialController::ViewDidLoad() {
    ui::ViewController::ViewDidLoad();
    if (auto pages = Pages.lock())
        pages->OnPageChanged = core::BindWeak(
            *this, [](ScribblePadTutorialController& self, int index) { self.GoToPage(index); });
    if (auto ctrl = PageCtrl.lock())
        ctrl->AddAction(
            ui::kValueChanged,
            core::BindWeak(*this, &ScribblePadTutorialController::OnPageCtrlWantsChangeWithSender));
    // Gives the dots and the button title their first state.
    GoToPage(0);
}

void ScribblePadTutorialController::GoToPage(int index) {
    auto pages = Pages.lock();
    // After a swipe the pager has already made this index current, so ShowPage returns at once and
    // no second transition starts.
    if (pages) pages->ShowPage(index);
    if (auto ctrl = PageCtrl.lock()) ctrl->SetCurrentPage(index);
    // Of five pages, index 4 is the last. If the pager is gone, the title falls back to
    // "Continue".
    const bool last = pages && index == static_cast<int>(pages->pages.size()) - 1;
    if (auto button = Button.lock())
        button->SetTitle(
            last ? core::Localization::Tr("Let's Draw Something", "Scribble Pad Tutorial")
                 : core::Localization::Tr("Continue", "Whats new dialog"));
}

void ScribblePadTutorialController::OnPageCtrlWantsChangeWithSender(ui::Control&) {
    if (auto ctrl = PageCtrl.lock()) GoToPage(ctrl->CurrentPage());
}

// The pager's current index decides, so a page reached by swiping counts too: from index 3 the
// button goes to 4, and from 4 it closes the tutorial.
void ScribblePadTutorialController::OnContinueWithSender(ui::Control&) {
    auto pages = Pages.lock();
    if (!pages) return;
    if (pages->current == static_cast<int>(pages->pages.size()) - 1) {
        Dismiss(true);
        return;
    }
    GoToPage(pages->current + 1);
}

}  // namespace scribble
