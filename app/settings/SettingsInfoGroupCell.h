#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/settings/ChoiceOptSection.h"
#include "app/settings/SettingsCell.h"

namespace settings {

// A row that opens a read-only list of (title, value) facts; it stores nothing.
class SettingsInfoGroupCell : public SettingsCell {
  public:
    using SettingsCell::SettingsCell;

    std::vector<std::shared_ptr<ChoiceOptSection<std::string>>> Sections;

    virtual void Setup();
    void FillContents(Contents& contents) override;
    void OnSelected(ui::ViewController& host) override;

  protected:
    void DidMake() override;
};

}  // namespace settings
