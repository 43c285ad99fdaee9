#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace settings {

// The settings as they appear: a navigation controller whose root is a new settings screen,
// titled "Settings", with a close button. Option lists and the stylus page are pushed onto it.
// It holds keyboard focus while shown, and gives the settings button its normal looks back
// however it goes away.
class SettingsPopoverController : public ui::NavigationController {
  public:
    // A column as wide as a phone, tall enough for most rows; a small window shrinks it.
    static constexpr double kWidth = 375, kHeight = 640;

    static std::shared_ptr<SettingsPopoverController> Make();

    void Dismiss();
    void ViewDidLoad() override;
    void ViewWillDisappear(bool animated) override;
    // The top bar's settings button, when there is one: released, not emphasised, not
    // highlighted, in the current theme's colours.
    static void RestoreSettingsButton();

  private:
    explicit SettingsPopoverController(std::shared_ptr<ui::ViewController> root);
};

}  // namespace settings
