/*
 * Builds what a settings row shows and passes on its changes. Refresh starts from empty contents,
 * lets the virtual FillContents fill them in and applies them to the cell, so a subclass can
 * change the display by overriding the filling alone.
 */
#include "app/settings/SettingsCell.h"

#include "app/settings/SettingsCellDelegate.h"
#include "platform/ui/ImageCatalog.h"

namespace settings {

void SettingsCell::Contents::Apply(ui::TableViewCell& cell) const {
    ui::ListContentConfiguration config = cell.DefaultContentConfiguration();
    config.text = Text;
    config.secondaryText = SecText;
    // A non-empty name wins: Image is then ignored, even if the catalog finds nothing.
    config.image = ImageName.empty() ? Image : ui::ImageCatalog::Named(ImageName);
    cell.SetContentConfiguration(config);
}

SettingsCell::SettingsCell(std::string title, std::string key,
                           std::weak_ptr<SettingsCellDelegate> cellDelegate)
    : TableViewCell(Style::kValue1),
      desc(std::move(title)),
      optionKey(std::move(key)),
      delegate(std::move(cellDelegate)) {}

SettingsCell::~SettingsCell() = default;

void SettingsCell::Refresh() {
    Contents contents;
    FillContents(contents);
    contents.Apply(*this);
}

void SettingsCell::FillContents(Contents& contents) {
    contents.Text = desc;
}

void SettingsCell::NotifyDelegate() {
    // The screen may be gone already; then nobody is told.
    if (auto d = delegate.lock()) d->OnCellChanged();
}

}  // namespace settings
