#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/Theme.h"
#include "app/settings/SettingsCell.h"
#include "app/settings/SettingsCellDelegate.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "tests/platform/core/TempDir.h"

namespace settings::testing {

// Remembers the order in which rows report, with what the store and the row showed then.
class RecordingDelegate : public SettingsCellDelegate {
  public:
    void OnCellChanged() override {
        log->push_back("delegate");
        if (onChanged) onChanged();
    }
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::function<void()> onChanged;
};

// A grouped table of kept rows in one section, the root of a navigation controller, as the
// settings screens host their rows.
class RowHost : public ui::TableViewController {
  public:
    RowHost() : TableViewController(ui::TableView::Style::kGrouped) {}
    int NumberOfRows(ui::TableView&, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView&, const ui::IndexPath& p) override {
        rows[p.row]->Refresh();
        return rows[p.row];
    }
    void DidSelectRow(ui::TableView&, const ui::IndexPath& p) override {
        rows[p.row]->OnSelected(*this);
    }
    std::vector<std::shared_ptr<SettingsCell>> rows;
};

// Each test in its own home (fresh user defaults), the default theme, a headless window.
class SettingsRowsTest : public ::testing::Test {
  protected:
    SettingsRowsTest() : host(host::HostOptions::Sized({400, 700})) {
        core::UserDefaults::ReloadStandard();
        controls::ResetTheme();
        controls::SelectTheme("default");
    }
    ~SettingsRowsTest() override { core::UserDefaults::ReloadStandard(); }

    core::UserDefaults& Defaults() { return core::UserDefaults::Standard(); }
    // Shows the rows in a table under a navigation controller.
    void Show(std::vector<std::shared_ptr<SettingsCell>> rows) {
        hostTable->rows = std::move(rows);
        nav = std::make_shared<ui::NavigationController>(hostTable);
        host.SetRootViewController(nav);
        host.RunTurn();
    }
    gfx::Point CentreOf(const std::shared_ptr<ui::View>& view) {
        return view->ConvertPointTo(view->Bounds().Center(), nullptr);
    }

    core::testing::TempDir home;
    core::testing::ScopedEnv homeEnv{"TALLIVO_HOME", home.path().string()};
    host::HeadlessHost host;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RowHost> hostTable = std::make_shared<RowHost>();
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace settings::testing
