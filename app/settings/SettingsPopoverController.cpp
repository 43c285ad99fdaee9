/*
 * Wraps the settings screen in a navigation controller with a close button, and resets the button
 * in the layout that stands for settings when the popover goes away. Make builds the root screen,
 * the popover and the bar item in one go. The reset hangs on ViewWillDisappear, not on the close
 * button, so closing by other means is covered too.
 */
#include "app/settings/SettingsPopoverController.h"

#include "app/controls/CalcButton.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Layout.h"
#include "app/settings/SettingsViewController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

namespace settings {

SettingsPopoverController::SettingsPopoverController(std::shared_ptr<ui::ViewController> root)
    : NavigationController(std::move(root)) {}

std::shared_ptr<SettingsPopoverController> SettingsPopoverController::Make() {
    auto root = SettingsViewController::Make();
    auto popover = std::shared_ptr<SettingsPopoverController>(new SettingsPopoverController(root));
    popover->SetHoldsKeyboardFocus(true);
    popover->SetPreferredContentSize({kWidth, kHeight});
    auto item = root->GetNavigationItem();
    item->SetTitle(core::Localization::Tr("Settings", "Popover title"));
    // The popover holds the root, whose navigation item holds this button; a weak binding keeps
    // that chain from closing into a cycle.
    auto close = std::make_shared<ui::BarButtonItem>(
        ui::BarButtonItem::SystemItem::kStop,
        core::BindWeak(std::static_pointer_cast<SettingsPopoverController>(popover),
                       [](SettingsPopoverController& p) { p.Dismiss(); }));
    close->SetAccessibilityIdentifier("settings.close");
    item->SetRightBarButtonItem(close);
    return popover;
}

void SettingsPopoverController::ViewDidLoad() {
    NavigationController::ViewDidLoad();
    GetView()->SetAccessibilityIdentifier("settings");
    auto bar = GetNavigationBar();
    bar->SetIdentifiers("settings.bar", "settings.bar.title", "settings.back");
    // Read once on loading; pushed lists set the same tint again through their own ApplyColors.
    ui::Color tint = controls::ThemeColor("AppTextHl", controls::CurrentTheme());
    bar->SetTintColor(tint);
}

// The qualified call reaches the base class's animated dismissal instead of this method itself.
void SettingsPopoverController::Dismiss() {
    ui::ViewController::Dismiss(true);
}

void SettingsPopoverController::ViewWillDisappear(bool animated) {
    NavigationController::ViewWillDisappear(animated);
    RestoreSettingsButton();
}

// Does nothing when the layout has no settings button, so it may run more than once.
void SettingsPopoverController::RestoreSettingsButton() {
    using layout::Layout;
    using layout::ViewRef;
    // Each step looks the button up again: the layout may drop it meanwhile.
    if (auto b = Layout::View<controls::CalcButton>(ViewRef::kSettingsButton)) b->canRelease = true;
    // The button's own flag and the control's highlight are separate states, so both are cleared
    // before the theme is applied again.
    if (auto b = Layout::View<controls::CalcButton>(ViewRef::kSettingsButton)) b->isHl = false;
    if (auto b = Layout::View<controls::CalcButton>(ViewRef::kSettingsButton))
        b->SetHighlighted(false);
    if (auto b = Layout::View<controls::CalcButton>(ViewRef::kSettingsButton))
        controls::ApplyTheme(*b, std::nullopt);
}

}  // namespace settings
