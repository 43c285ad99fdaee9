/*
 * Shows option sections as a table and tracks the chosen option by its position, not its value.
 * The constructor finds the position of the current value, and cells and footers are derived from
 * it whenever the table asks. A tap goes through OnChanged first; only if that agrees does the
 * position move and the table reload. The section objects are shared with the row that opened the
 * list, so positions are checked against their present size before use.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/settings/ChoiceOptSection.h"
#include "app/settings/ColorUpdatableController.h"
#include "app/settings/SettingsCell.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace settings {

// The option list a choice row pushes: a grouped table of the row's option sections, a
// checkmark at the current option, and under every section the current option's description
// (else the section's own footer). A tap asks OnChanged; when it agrees (or there is none) the
// checkmark moves. The list stays open; Back leaves it.
template <typename V>
class SettingsListViewController : public ui::TableViewController, public ColorUpdatableController {
  public:
    using Section = ChoiceOptSection<V>;
    using SectionList = std::vector<std::shared_ptr<Section>>;
    using Position = std::pair<int, int>;  // (section, row); section -1: none

    SettingsListViewController(SectionList sections, std::optional<V> current,
                               std::function<bool(const V&)> onChanged)
        : TableViewController(ui::TableView::Style::kGrouped),
          Sections(std::move(sections)),
          OnChanged(std::move(onChanged)) {
        // Current stays at section -1, so there is no checkmark and no footer.
        if (!current) return;
        // A value no option has marks nothing, so every option stays choosable.
        for (size_t s = 0; s < Sections.size(); ++s) {
            // The first match wins: if sections 0 and 2 both hold the value, only the one in
            // section 0 is marked.
            if (auto r = Sections[s]->IndexOf(*current)) {
                Current = {static_cast<int>(s), *r};
                return;
            }
        }
    }

    SectionList Sections;  // the row's own section objects
    // Section -1 can never equal a tapped or drawn position, so it needs no separate flag.
    Position Current{-1, 0};
    std::function<bool(const V&)> OnChanged;
    bool InfoOnly = false;

    void ViewDidLoad() override {
        TableViewController::ViewDidLoad();
        GetTableView()->SetAccessibilityIdentifier("settings.list");
    }

    void ApplyColors() override {
        ui::Color tint = controls::ThemeColor("AppTextHl", controls::CurrentTheme());
        // The bar is reached only once the list is on a navigation stack; before that just the
        // cells are tinted.
        if (auto nav = GetNavigationController()) nav->GetNavigationBar()->SetTintColor(tint);
        // Only cells on screen need this; the others get their tint in CellForRow.
        for (const auto& cell : GetTableView()->VisibleCells()) cell->SetTintColor(tint);
    }

    // Fills in the content only and expects a valid path. Subclasses override it, while CellForRow
    // adds what is common to all lists.
    virtual std::shared_ptr<ui::TableViewCell> MakeCell(const ui::IndexPath& path) {
        auto cell = ui::View::Make<ui::TableViewCell>(ui::TableViewCell::Style::kValue1);
        cell->SetSelectionStyle(ui::TableViewCell::SelectionStyle::kNone);
        const auto& option = Sections[path.section]->Options[path.row];
        SettingsCell::Contents contents;
        contents.Text = option.title;
        // SecText takes a string, so for other value types this branch must not even be compiled.
        if constexpr (std::is_same_v<V, std::string>) {
            if (InfoOnly) contents.SecText = option.value;
        }
        contents.Apply(*cell);
        return cell;
    }

    // ---- Table ----
    int NumberOfSections(ui::TableView&) override { return static_cast<int>(Sections.size()); }
    int NumberOfRows(ui::TableView&, int section) override {
        return ValidSection(section) ? static_cast<int>(Sections[section]->Options.size()) : 0;
    }
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView&,
                                                  const ui::IndexPath& path) override {
        auto cell = MakeCell(path);
        cell->SetAccessibilityIdentifier("settings.list." + std::to_string(path.section) + "." +
                                         std::to_string(path.row));
        cell->SetTintColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
        // Cells are made afresh, so an unmarked row needs no clearing here.
        if (Position{path.section, path.row} == Current)
            cell->SetAccessoryType(ui::TableViewCell::AccessoryType::kCheckmark);
        return cell;
    }
    std::optional<std::string> TitleForHeader(ui::TableView&, int section) override {
        if (!ValidSection(section)) return std::nullopt;
        return Sections[section]->Header;
    }
    std::optional<std::string> TitleForFooter(ui::TableView&, int section) override {
        // Without a current option no section has a footer, not even its own.
        const auto* current = CurrentOption();
        if (section < 0 || !current || !ValidSection(section)) return std::nullopt;
        // The same description appears under each section: it belongs to the choice, not to the
        // section.
        if (current->description) return current->description;
        return Sections[section]->Footer;
    }
    void DidSelectRow(ui::TableView& table, const ui::IndexPath& path) override {
        Position tapped{path.section, path.row};
        // Tapping the marked option again does nothing, so the handler does not run twice for the
        // same choice.
        if (tapped == Current || !ValidSection(path.section) ||
            path.row >= static_cast<int>(Sections[path.section]->Options.size()))
            return;
        // A copy, so the value stays good even if the handler changes the shared options.
        V value = Sections[path.section]->Options[path.row].value;
        // The row's answer may take this screen off the stack: keep it for the moment.
        auto self = shared_from_this();
        // A refusal leaves the checkmark and Current as they were.
        if (OnChanged && !OnChanged(value)) return;
        // Current must still be the old position here. Going from (0, 1) to (0, 3), row 1 loses
        // its mark before row 3 gets one.
        if (CurrentOption())
            if (auto old = table.CellForRow({Current.first, Current.second}))
                old->SetAccessoryType(ui::TableViewCell::AccessoryType::kNone);
        if (auto cell = table.CellForRow(path))
            cell->SetAccessoryType(ui::TableViewCell::AccessoryType::kCheckmark);
        // Set before the reload, since the new cells and footers are worked out from Current.
        Current = tapped;
        table.ReloadData();
    }

  protected:
    bool ValidSection(int section) const {
        return section >= 0 && section < static_cast<int>(Sections.size());
    }
    // The option at Current, when Current names one.
    const typename Section::Option* CurrentOption() const {
        if (!ValidSection(Current.first)) return nullptr;
        const auto& options = Sections[Current.first]->Options;
        // The options may have become fewer since Current was set: row 4 of a section that now has
        // 3 options gives null.
        if (Current.second < 0 || Current.second >= static_cast<int>(options.size()))
            return nullptr;
        return &options[Current.second];
    }
};

}  // namespace settings
