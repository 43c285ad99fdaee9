#pragma once

#include <memory>
#include <string>

#include "app/settings/SettingsChoiceCell.h"

namespace ui {
class ImageView;
class LayoutConstraint;
}  // namespace ui

namespace settings {

// A choice row over texts whose options have pictures (themes, application icons): with
// PreviewAsImage it shows the stored choice as a 30 × 30 preview instead of its title.
class SettingsImageChoiceCell : public SettingsChoiceCell<std::string> {
  public:
    enum class SourceType { kNamed, kAppIcons, kThemes };

    using SettingsChoiceCell::SettingsChoiceCell;

    std::shared_ptr<ui::ImageView> Preview;  // a subview of the cell itself
    std::shared_ptr<ui::LayoutConstraint> PreviewRight;
    bool PreviewAsImage = false;
    SourceType Source = SourceType::kNamed;
    int RowHeight = 0;  // the list's row height; 0 or less keeps the default

    // The picture of an option value, or none when the resource does not exist.
    static std::shared_ptr<gfx::Image> PreviewImage(const std::string& value, SourceType source);

    void Setup() override;
    void Refresh() override;
    void FillContents(Contents& contents) override;
    void OnSelected(ui::ViewController& host) override;
};

}  // namespace settings
