#pragma once

#include <memory>

#include "platform/ui/PresentationController.h"

namespace ui {

// A centred rounded panel of the controller's preferred content size (clamped into the safe
// area less a margin) over the dimmed window, for dialogs on a regular width. It grows in from
// 0.95 while fading in and fades out. Escape closes it; touches on the dimmed area do nothing.
// On a compact width the controller gets a sheet instead (ViewController decides).
class FormSheetPresentationController : public PresentationController {
  public:
    static constexpr double kCornerRadius = 13;
    static constexpr double kMargin = 20;
    static constexpr double kInDuration = 0.3;
    static constexpr double kOutDuration = 0.2;
    static constexpr double kDefaultWidth = 540;
    static constexpr double kDefaultHeight = 620;

    using PresentationController::PresentationController;

    // The panel's frame in window coordinates (model values).
    gfx::Rect PanelFrame() const;

    bool DismissesOnEscape() const override { return true; }
    void LayoutContainer(const gfx::Rect& bounds) override;

  protected:
    void BuildContainer(View& container, View& content) override;
    void AnimateIn(std::function<void()> done) override;
    void AnimateOut(std::function<void()> done) override;

  private:
    std::weak_ptr<View> dim_;
    std::weak_ptr<View> panel_;
};

}  // namespace ui
