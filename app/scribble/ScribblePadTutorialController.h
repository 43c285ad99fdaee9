#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Control;
class PageControl;
}  // namespace ui

namespace scribble {

class ScribblePadTutorialPagesController;

// The scribble pad tutorial: its five pages, the dots and a button that reads "Continue", and
// "Let's Draw Something" on the last page, where it closes the tutorial. The initial controller
// of the screen "ScribblePadTutorial", which lays it out and embeds the pages.
class ScribblePadTutorialController : public ui::ViewController {
  public:
    std::weak_ptr<ScribblePadTutorialPagesController> Pages;
    std::weak_ptr<ui::PageControl> PageCtrl;
    std::weak_ptr<ui::Button> Button;

    // Shows page `index`, moves the dots there and titles the button.
    virtual void GoToPage(int index);
    void OnPageCtrlWantsChangeWithSender(ui::Control& sender);
    void OnContinueWithSender(ui::Control& sender);

    void PrepareForSegue(const ui::StoryboardSegue& segue) override;
    void ViewDidLoad() override;
};

}  // namespace scribble
