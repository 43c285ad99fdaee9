#pragma once

#include <memory>

#include "platform/ui/PresentationController.h"

namespace ui {

// A modal dialog: the content centred at its preferred size over a dimmed window, fading in
// with a grow from 1.05 and out over 0.2 s. Touches outside it do nothing; it holds keyboard
// focus while shown and gives it back when it closes.
class AlertPresentationController : public PresentationController {
  public:
    using PresentationController::PresentationController;

    bool TakesKeyboardFocus() const override { return true; }
    void LayoutContainer(const gfx::Rect& bounds) override;

  protected:
    void BuildContainer(View& container, View& content) override;
    void AnimateIn(std::function<void()> done) override;
};

}  // namespace ui
