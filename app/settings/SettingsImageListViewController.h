#pragma once

#include <memory>
#include <string>

#include "app/settings/SettingsImageChoiceCell.h"
#include "app/settings/SettingsListViewController.h"

namespace settings {

// The option list of an image choice row: each option shows its picture before its title.
class SettingsImageListViewController : public SettingsListViewController<std::string> {
  public:
    SettingsImageListViewController(SettingsImageChoiceCell::SourceType source,
                                    SectionList sections, std::optional<std::string> current,
                                    std::function<bool(const std::string&)> onChanged)
        : SettingsListViewController(std::move(sections), std::move(current), std::move(onChanged)),
          Source(source) {}

    SettingsImageChoiceCell::SourceType Source;

    std::shared_ptr<ui::TableViewCell> MakeCell(const ui::IndexPath& path) override;
};

}  // namespace settings
