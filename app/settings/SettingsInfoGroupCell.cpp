/*
 * Opens a list of facts from a row that shows only its title. It reuses the option list with no
 * current option and a handler that refuses every choice, so no checkmark ever appears.
 */
#include "app/settings/SettingsInfoGroupCell.h"

#include "app/settings/SettingsListViewController.h"
#include "platform/ui/NavigationController.h"

namespace settings {

void SettingsInfoGroupCell::DidMake() {
    SettingsCell::DidMake();
    Setup();
}

void SettingsInfoGroupCell::Setup() {
    SetAccessoryType(AccessoryType::kDisclosureIndicator);
    // One section is there from the start, so facts can be appended to Sections[0].
    Sections.push_back(std::make_shared<ChoiceOptSection<std::string>>());
}

void SettingsInfoGroupCell::FillContents(Contents& contents) {
    contents.Text = desc;
    contents.SecText.clear();
}

void SettingsInfoGroupCell::OnSelected(ui::ViewController& host) {
    auto list = std::make_shared<SettingsListViewController<std::string>>(
        Sections, std::nullopt, [](const std::string&) { return false; });
    // Makes the list show each option's value beside its title.
    list->InfoOnly = true;
    list->SetTitle(desc);
    if (auto nav = host.GetNavigationController()) nav->PushViewController(list, true);
    list->ApplyColors();
}

}  // namespace settings
