/*
 * Keeps a switch and a Boolean default in step: filling the row's contents reads the stored value
 * into the switch, and a flip by the user writes it back.
 */
#include "app/settings/SettingsSwitchCell.h"

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "platform/core/BindWeak.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Switch.h"

namespace settings {

void SettingsSwitchCell::DidMake() {
    SettingsCell::DidMake();
    Setup();
}

void SettingsSwitchCell::Setup() {
    SetSelectionStyle(SelectionStyle::kNone);
    Switch = ui::View::Make<ui::Switch>();
    // The row owns the switch, so a callback that held the row strongly would keep both alive for
    // good.
    Switch->AddAction(ui::kValueChanged,
                      core::BindWeak(*this, &SettingsSwitchCell::OnChangedWithMySwitch));
    SetAccessoryView(Switch);
    Switch->SetOnTintColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
}

void SettingsSwitchCell::FillContents(Contents& contents) {
    SettingsCell::FillContents(contents);
    Switch->SetOn(core::UserDefaults::Standard().Bool(optionKey), false);
}

void SettingsSwitchCell::Refresh() {
    SettingsCell::Refresh();
    SetAccessoryView(Switch);
}

void SettingsSwitchCell::ApplyColors() {
    Switch->SetOnTintColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
}

void SettingsSwitchCell::OnChangedWithMySwitch(ui::Control&) {
    bool on = Switch->IsOn();
    // Stored before anyone is told, so that the delegate and CustomOnChanged already find the new
    // value in the defaults.
    core::UserDefaults::Standard().Set(optionKey, on);
    NotifyDelegate();
    if (CustomOnChanged) CustomOnChanged(on);
}

}  // namespace settings
