#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Control;
class NavigationBar;
class TextView;
}  // namespace ui

namespace recognition {

// The confirmation popover of a math recognition: waiting with a spinner while the request
// runs, then the recognised expression, editable, and Calculate, which replays it on the
// calculator. Made by the screen "ApplyAsciimath" (see RegisterApplyAsciimathScreen); the same
// controller is shown waiting first and filled in place.
class ApplyAsciimathPopoverController : public ui::ViewController {
  public:
    static constexpr double kWidth = 360;
    static constexpr double kHeight = 230;

    std::weak_ptr<ui::TextView> ExpressionView;
    std::weak_ptr<ui::Button> CalculateBtn;
    std::weak_ptr<ui::NavigationBar> NavBar;
    std::weak_ptr<ui::ActivityIndicatorView> Spinner;
    // The expression to show; none: waiting.
    std::optional<std::string> defExpr;
    // The cleaned text defExpr was printed from: an unchanged expression is calculated from it,
    // since some printed forms do not read back to the same keys.
    std::optional<std::string> defSource;
    // Called whenever the popover is about to disappear.
    std::function<void()> CloseHandler;
    bool DismissedByCalculate = false;

    // Waiting look, or the reveal of defExpr (0.15 s, then 0.2 s).
    virtual void UpdateState();
    // The expression as keys on the main screen's calculator, after a clear, then "=".
    virtual void Calculate();
    void OnCloseWithSender(ui::Control& sender);
    void OnApplyWithSender(ui::Control& sender);

    void LoadView() override;
    void ViewDidLoad() override;
    void ViewWillDisappear(bool animated) override;
};

}  // namespace recognition
