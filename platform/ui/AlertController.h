#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;

// A question with buttons. As an alert: a centred card (title, message, buttons side by side
// when two fit, else stacked; a cancel-style action at the left of a pair and at the bottom of a
// stack) over a dimmed window, modal, holding keyboard focus; Return runs the only action,
// Escape the cancel-style one (or the only one). A preferred action is drawn semibold and Return
// runs it. As an action sheet: a popover at its source on
// a regular width (without the cancel row; a tap outside runs the cancel-style action), else
// rows at the bottom of the window with the cancel-style action in its own group. A button
// closes the alert and then runs its action once.
class AlertController : public ViewController {
  public:
    enum class Style { kAlert, kActionSheet };
    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kRowHeight = 56;
    static constexpr double kSheetWidth = 300;
    static constexpr double kGroupGap = 8;

    AlertController(std::string title, std::string message, Style style = Style::kAlert);

    const std::string& Title() const { return title_; }
    const std::string& Message() const { return message_; }
    Style GetStyle() const { return style_; }
    void AddAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& Actions() const { return actions_; }
    // One of the actions (added before or after); null for none.
    void SetPreferredAction(std::shared_ptr<AlertAction> action) { preferred_ = std::move(action); }
    const std::shared_ptr<AlertAction>& PreferredAction() const { return preferred_; }
    // The button drawn for an action (null when it is not drawn); for tests.
    std::shared_ptr<Button> ButtonFor(const AlertAction& action) const;
    // Whether the action sheet is shown as a popover (decided when presented).
    bool IsShownAsPopover() const { return asPopover_; }

    bool CanBecomeFirstResponder() const override { return true; }
    void PressesBegan(const std::vector<Press>& presses) override;
    void LoadView() override;
    void ViewDidLayoutSubviews() override;

  protected:
    std::shared_ptr<PresentationController> MakePresentationController(
        const TraitCollection& traits, const std::shared_ptr<ViewController>& presenting) override;
    void PresentationDidDismissByUser() override;

  private:
    struct Row {
        std::shared_ptr<AlertAction> action;
        std::shared_ptr<Button> button;
    };
    std::shared_ptr<AlertAction> CancelAction() const;
    // Closes the alert, then runs the action (once, whatever is tapped or pressed after).
    void Pick(const std::shared_ptr<AlertAction>& action);
    // Lays out the card or groups for `width`; returns the height used.
    double Arrange(double width, bool place);
    bool ButtonsSideBySide() const;

    std::string title_;
    std::string message_;
    Style style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferred_;
    std::vector<Row> rows_;  // in drawing order
    std::shared_ptr<View> card_;
    std::shared_ptr<View> cancelGroup_;
    bool asPopover_ = false;
    bool picked_ = false;
};

}  // namespace ui
