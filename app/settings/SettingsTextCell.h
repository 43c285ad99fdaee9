#pragma once

#include <string>

#include "app/settings/SettingsCell.h"

namespace settings {

// A row that shows a text beside its title and stores nothing.
class SettingsTextCell : public SettingsCell {
  public:
    using SettingsCell::SettingsCell;
    std::string Val;  // shown at the next refresh
    void FillContents(Contents& contents) override;
};

}  // namespace settings
