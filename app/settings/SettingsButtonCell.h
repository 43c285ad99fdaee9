#pragma once

#include <functional>

#include "app/settings/SettingsCell.h"

namespace settings {

// A row that runs its action when tapped and stores nothing.
class SettingsButtonCell : public SettingsCell {
  public:
    using SettingsCell::SettingsCell;
    std::function<void()> Action;
    void OnSelected(ui::ViewController& host) override;
};

}  // namespace settings
