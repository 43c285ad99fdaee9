/*
 * Edits an integer setting with a stepper. The stored value is the single source of the text: a
 * step is written to the defaults first, and the refresh reads it back from there.
 */
#include "app/settings/SettingsNumericCell.h"

#include <cmath>

#include "platform/core/BindWeak.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Stepper.h"

namespace settings {

void SettingsNumericCell::DidMake() {
    SettingsCell::DidMake();
    Setup();
}

void SettingsNumericCell::Setup() {
    SetSelectionStyle(SelectionStyle::kNone);
    Stepper = ui::View::Make<ui::Stepper>();
    Stepper->SetMinimum(0);
    Stepper->SetMaximum(10);
    Stepper->SetValue(static_cast<double>(core::UserDefaults::Standard().Integer(optionKey)));
    // Bound weakly, because the row holds the stepper and an owning callback would keep both
    // alive.
    Stepper->AddAction(ui::kValueChanged,
                       core::BindWeak(*this, &SettingsNumericCell::OnChangedWithMyStepper));
    SetAccessoryView(Stepper);
}

void SettingsNumericCell::FillContents(Contents& contents) {
    SettingsCell::FillContents(contents);
    std::int64_t value = core::UserDefaults::Standard().Integer(optionKey);
    std::string text = std::to_string(value);
    if (value == 0 && ZeroDesc) text = *ZeroDesc;
    // With the title "Digits", a stored 3 gives "Digits: 3"; a 0 gives "Digits: Off" if ZeroDesc
    // is "Off".
    contents.Text += ": " + text;
}

void SettingsNumericCell::OnChangedWithMyStepper(ui::Control&) {
    // The stepper works in doubles; rounding keeps 2.9999 from being stored as 2.
    auto value = static_cast<std::int64_t>(std::llround(Stepper->Value()));
    core::UserDefaults::Standard().Set(optionKey, value);
    SettingsCell::Refresh();
    NotifyDelegate();
}

}  // namespace settings
