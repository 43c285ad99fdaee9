#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/ColorUpdatableController.h"
#include "app/settings/SettingsCellDelegate.h"
#include "app/settings/SettingsSection.h"
#include "platform/ui/TableViewController.h"

namespace settings {

// The settings screen: a grouped table of fixed sections and rows, built once (Make), each row
// bound to one user-defaults key. A row stores its value and tells the screen, which applies
// every setting again and lets the layout follow. Which sections and rows show depends on the
// device: the desktop is a tablet unless run as a phone.
class SettingsViewController : public ui::TableViewController,
                               public SettingsCellDelegate,
                               public ColorUpdatableController {
  public:
    // A new screen with every section built.
    static std::shared_ptr<SettingsViewController> Make();
    ~SettingsViewController() override;

    std::vector<SettingsSection> Def;

    // ---- Table ----
    int NumberOfSections(ui::TableView& table) override;
    int NumberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView& table,
                                                  const ui::IndexPath& path) override;
    std::optional<std::string> TitleForHeader(ui::TableView& table, int section) override;
    std::optional<std::string> TitleForFooter(ui::TableView& table, int section) override;
    void DidSelectRow(ui::TableView& table, const ui::IndexPath& path) override;

    // Shown rows of a section, and the row-th shown row.
    int VisibleRowCount(int section) const;
    std::shared_ptr<SettingsCell> CellAt(const ui::IndexPath& path) const;

    void OnCellChanged() override;
    void ApplyColors() override;
    void ViewDidLoad() override;

    // ---- Actions of the rows ----
    void RecolorNavigationStack();
    void SetAppIcon(const std::string& value);
    void SetFixedDecimalsRows(bool on);
    // Closes the settings, then shows a screen on the main screen's controller.
    void CloseAndShow(const std::function<void(ui::ViewController&)>& presenter);
    void CloseAndShowScribbleTutorial();

  protected:
    // Without sections: Make builds them, a screen with other sections sets its own.
    SettingsViewController();
    void Build();

  private:
    // The rows' actions hold the screen weakly.
    template <typename F>
    std::function<void()> Weakly(F f);
};

}  // namespace settings
