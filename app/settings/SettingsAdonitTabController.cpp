/*
 * Fills the stylus table with two plain facts about the pen, a shortcut choice for each of two
 * buttons and a group of details. BuildRows replaces the contents of Def with rows made from what
 * CalcLAMYManager reports at that moment; it does not refresh the view, so a caller with the table
 * on screen reloads it afterwards. Make creates the controller first and builds the rows second.
 */
#include "app/settings/SettingsAdonitTabController.h"

#include "app/scribble/CalcLAMYManager.h"
#include "app/settings/SettingsChoiceCell.h"
#include "app/settings/SettingsInfoGroupCell.h"
#include "app/settings/SettingsTextCell.h"
#include "platform/core/Localization.h"
#include "platform/ui/TableView.h"

namespace settings {

namespace {

std::string Item(const char* text) {
    return core::Localization::Tr(text, "LAMY setting item");
}

template <typename T>
std::shared_ptr<T> MakeRow(const char* title, const std::string& key,
                           const std::weak_ptr<SettingsCellDelegate>& delegate,
                           const std::string& id) {
    // The title is translated here, so callers pass English; the key and the identifier are used
    // as they are.
    auto row = ui::View::Make<T>(Item(title), key, delegate);
    row->SetAccessibilityIdentifier(id);
    return row;
}

}  // namespace

std::shared_ptr<SettingsAdonitTabController> SettingsAdonitTabController::Make() {
    auto table = std::shared_ptr<SettingsAdonitTabController>(new SettingsAdonitTabController());
    // This cannot move into the constructor: BuildRows calls shared_from_this, which works only
    // once a shared pointer owns the object.
    table->BuildRows(false);
    return table;
}

void SettingsAdonitTabController::ViewDidLoad() {
    SettingsViewController::ViewDidLoad();
    GetTableView()->SetAccessibilityIdentifier("stylus.table");
}

void SettingsAdonitTabController::BuildRows(bool clear) {
    // The old rows go in either case, so repeated calls never pile up rows; with clear set the
    // table stays empty.
    Def.clear();
    if (clear) return;
    auto options = scribble::CalcLAMYManager::ShortcutOptions();
    auto info = scribble::CalcLAMYManager::StylusInfo();
    // The controller holds the rows through Def, so they get a weak reference back to avoid
    // keeping each other alive.
    std::weak_ptr<SettingsCellDelegate> self =
        std::static_pointer_cast<SettingsAdonitTabController>(shared_from_this());

    // The two facts only show; they take neither a tap nor the keyboard focus.
    auto textRow = [&](const char* title, const std::string& value, const std::string& id) {
        // The empty key and delegate fit a row that has no setting to store and no choice to
        // report.
        auto row = MakeRow<SettingsTextCell>(title, "", {}, id);
        row->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
        row->SetCanTakeFocus(false);
        row->Val = value;
        return row;
    };
    auto connected = textRow("Connected Stylus", info["desc"], "settings.row.stylus.connected");
    auto battery = textRow("Battery", info["battery"], "settings.row.stylus.battery");

    auto buttonRow = [&](const char* title, const char* key) {
        // The settings key also ends the row's identifier, as in settings.row.LAMYButton1Action,
        // so renaming the key changes both.
        auto row = MakeRow<SettingsChoiceCell<std::string>>(title, key, self,
                                                            std::string("settings.row.") + key);
        // Both buttons offer the same options, added to the section the new row already has.
        for (const auto& [text, value] : options) row->Sections[0]->Append(text, value);
        return row;
    };
    auto button1 = buttonRow("Button One", "LAMYButton1Action");
    auto button2 = buttonRow("Button Two", "LAMYButton2Action");

    auto details =
        MakeRow<SettingsInfoGroupCell>("Stylus Details", "", self, "settings.row.stylus.details");
    auto& facts = *details->Sections[0];
    facts.Append(Item("Model"), info["model"]);
    facts.Append(Item("Name"), info["name"]);
    facts.Append(Item("Firmware Version"), info["firmwareV"]);
    facts.Append(Item("Hardware Version"), info["hardwareV"]);
    facts.Append(Item("Serial Number"), info["serial"]);

    // All five rows form one group, in this order.
    Def.emplace_back(
        "", std::nullopt,
        std::vector<std::shared_ptr<SettingsCell>>{connected, battery, button1, button2, details});
}

}  // namespace settings
