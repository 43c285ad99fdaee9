#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class PageControl;
}  // namespace ui

namespace settings {

class WhatsnewPagesController;

// The introduction dialog: the embedded pages, the dots and the "Continue" button, which reads
// "Let's Do Some Math" on the last page and closes the dialog there.
class WhatsnewPopoverController : public ui::ViewController {
  public:
    WhatsnewPopoverController();

    std::weak_ptr<WhatsnewPagesController> Pages;
    std::weak_ptr<ui::PageControl> PageCtrl;
    std::weak_ptr<ui::Button> Button;

    void LoadView() override;
    void ViewDidLoad() override;
    void PrepareForSegue(const ui::StoryboardSegue& segue) override;

    void ShowPage(int index);
    void OnPageCtrlWantsChange();
    void OnContinue();

  protected:
    // The scene of the embedded pages controller.
    virtual const char* PagesScene() const { return "WhatsnewPages"; }
};

}  // namespace settings
