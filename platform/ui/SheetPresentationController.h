#pragma once

#include <memory>

#include "platform/ui/PresentationController.h"

namespace ui {

// The content rises from the bottom of the window over a dimmed background: to 10 pt below the
// safe-area top with rounded top corners, or (fitted, an action sheet) just as tall as its
// preferred content size above the bottom edge. Closed by its controller, by Escape, or by
// dragging it down more than a third of its height (or flicking down); touches on the dimmed
// area do nothing.
class SheetPresentationController : public PresentationController {
  public:
    static constexpr double kTopGap = 10;
    static constexpr double kCornerRadius = 10;
    static constexpr double kDuration = 0.3;
    static constexpr double kFittedMargin = 8;
    static constexpr double kFittedMaxWidth = 420;

    explicit SheetPresentationController(const std::shared_ptr<ViewController>& presented,
                                         bool fitted = false)
        : PresentationController(presented), fitted_(fitted) {}

    bool IsFitted() const { return fitted_; }
    // The sheet's frame in window coordinates (model values).
    gfx::Rect SheetFrame() const;

    bool DismissesOnEscape() const override { return true; }
    void LayoutContainer(const gfx::Rect& bounds) override;

  protected:
    void BuildContainer(View& container, View& content) override;
    void AnimateIn(std::function<void()> done) override;
    void AnimateOut(std::function<void()> done) override;

  private:
    void Dragged(double translation, double velocity, bool ended);

    bool fitted_;
    std::weak_ptr<View> dim_;
    std::weak_ptr<View> sheet_;
};

}  // namespace ui
