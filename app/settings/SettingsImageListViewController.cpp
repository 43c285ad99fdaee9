/*
 * Makes the rows of a picture option list. The base class calls MakeCell for each row and adds the
 * identifier, tint and checkmark itself, so only the title and picture are set here.
 */
#include "app/settings/SettingsImageListViewController.h"

namespace settings {

std::shared_ptr<ui::TableViewCell> SettingsImageListViewController::MakeCell(
    const ui::IndexPath& path) {
    auto cell = ui::View::Make<ui::TableViewCell>(ui::TableViewCell::Style::kValue1);
    cell->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
    const auto& option = Sections[path.section]->Options[path.row];
    SettingsCell::Contents contents;
    contents.Text = option.title;
    // ImageName stays empty, so Apply uses this picture.
    contents.Image = SettingsImageChoiceCell::PreviewImage(option.value, Source);
    contents.Apply(*cell);
    return cell;
}

}  // namespace settings
