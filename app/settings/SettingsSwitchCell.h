#pragma once

#include <functional>
#include <memory>

#include "app/settings/SettingsCell.h"

namespace ui {
class Control;
class Switch;
}  // namespace ui

namespace settings {

// A row with a switch for a Boolean key. Flipping it stores the Boolean, tells the delegate and
// then runs CustomOnChanged; the row does not refresh itself (the switch already shows it).
class SettingsSwitchCell : public SettingsCell {
  public:
    using SettingsCell::SettingsCell;

    std::shared_ptr<ui::Switch> Switch;  // made by Setup
    std::function<void(bool)> CustomOnChanged;

    virtual void Setup();
    void FillContents(Contents& contents) override;
    void Refresh() override;
    void ApplyColors() override;
    void OnChangedWithMySwitch(ui::Control& sender);

  protected:
    void DidMake() override;
};

}  // namespace settings
