#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/settings/SettingsCell.h"

namespace ui {
class Control;
class Stepper;
}  // namespace ui

namespace settings {

// A row with a stepper for an integer key; the title line reads "<title>: <value>", or
// "<title>: <ZeroDesc>" for 0 when ZeroDesc is set. A step stores the integer, shows it and then
// tells the delegate.
class SettingsNumericCell : public SettingsCell {
  public:
    using SettingsCell::SettingsCell;

    std::shared_ptr<ui::Stepper> Stepper;  // made by Setup, range 0…10 until narrowed
    std::optional<std::string> ZeroDesc;

    virtual void Setup();
    void FillContents(Contents& contents) override;
    void OnChangedWithMyStepper(ui::Control& sender);

  protected:
    void DidMake() override;
};

}  // namespace settings
