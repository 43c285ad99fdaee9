/*
 * Checks the settings screen on two levels. The first tests make a SettingsViewController and read
 * its definition and visible rows directly, after the device kind, bottom inset, FixedDecimals
 * default or bundle version has been set. The later ones put the controller in a navigation
 * controller on the fixture's host and run a turn, so that the real table can be counted, tapped
 * and finally replaced. Rows are addressed by section and visible position, which shifts when a
 * row above is hidden.
 */
#include <gtest/gtest.h>

#include "app/settings/SettingsButtonCell.h"
#include "app/settings/SettingsSwitchCell.h"
#include "app/settings/SettingsViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/app/settings/SettingsRowsFixture.h"

namespace settings::testing {
namespace {

struct Shown {
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> rows;
};

// Asks the screen for cells by visible position instead of walking Def[s].Cells, so hidden rows
// are left out. A section with no visible row still adds an empty list, which keeps sections and
// rows parallel by index.
Shown Read(SettingsViewController& screen) {
    Shown shown;
    for (int s = 0; s < static_cast<int>(screen.Def.size()); ++s) {
        shown.sections.push_back(screen.Def[s].Title);
        std::vector<std::string> rows;
        for (int r = 0; r < screen.VisibleRowCount(s); ++r)
            rows.push_back(screen.CellAt({s, r})->desc);
        shown.rows.push_back(rows);
    }
    return shown;
}

class SettingsScreenTest : public SettingsRowsTest {
  protected:
    void Launch(ui::Idiom idiom, double bottomInset) {
        host::HostOptions o = host::HostOptions::Sized({390, 844});
        o.idiom = idiom;
        o.safeArea = {0, 0, bottomInset, 0};
        // This host is separate from the fixture's own one. On a second call the new host is built
        // before the assignment destroys the previous one.
        phone = std::make_unique<host::HeadlessHost>(o);
        phone->Launch(nullptr);
    }
    // The idiom is static state that outlives the fixture, so it goes back to tablet here;
    // otherwise a phone case could change what the next test sees.
    ~SettingsScreenTest() override { ui::Application::SetDeviceIdiom(ui::Idiom::kTablet); }
    std::unique_ptr<host::HeadlessHost> phone;
};

TEST_F(SettingsScreenTest, SectionsAndRowsFollowTheDevice) {
    using Rows = std::vector<std::string>;
    // bottom is the bottom safe-area inset and fixed the stored FixedDecimals value. "Scroll Above
    // Calculator" is missing only for the phone with inset 0; the tablet has it at 0 and at 20.
    struct Case {
        ui::Idiom idiom;
        double bottom;
        bool fixed;
        std::vector<std::string> sections;
        std::vector<Rows> rows;
    };
    Rows appearancePhone = {"Theme", "Theme Mode", "App Icon", "Sounds", "Haptics"};
    Rows appearanceTablet = {"Theme", "Theme Mode", "App Icon", "Sounds"};
    Rows help = {"Calculator Tips & Tricks", "What's New"};
    Rows helpTablet = {"Calculator Tips & Tricks", "ScribblePad Tips & Tricks", "What's New"};
    std::vector<std::string> four = {"Appearance", "Calculator", "Tape", "HELP"};
    std::vector<std::string> six = {"Appearance", "Calculator",   "Tape",
                                    "Stylus",     "Scribble Pad", "HELP"};
    Rows stylus = {"LAMY & Adonit"};
    Rows pad = {"Stroke", "Export Image With Background", "Scribble Pad Position"};
    // clang-format off
    std::vector<Case> cases = {
        {ui::Idiom::kPhone, 0, false, four,
         {appearancePhone, {"Fixed Decimals", "Landscape Mode"}, {"Capacity", "Side Tape Position"}, help}},
        {ui::Idiom::kPhone, 34, true, four,
         {appearancePhone, {"Fixed Decimals", "Decimals", "Decimal Rounding", "Landscape Mode"},
          {"Capacity", "Scroll Above Calculator", "Side Tape Position"}, help}},
        {ui::Idiom::kTablet, 0, false, six,
         {appearanceTablet, {"Fixed Decimals"}, {"Capacity", "Scroll Above Calculator", "Side Tape Position"},
          stylus, pad, helpTablet}},
        {ui::Idiom::kTablet, 20, true, six,
         {appearanceTablet, {"Fixed Decimals", "Decimals", "Decimal Rounding"},
          {"Capacity", "Scroll Above Calculator", "Side Tape Position"}, stylus, pad, helpTablet}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Launch(c.idiom, c.bottom);
        // Stored before Make, so the first reading already reflects it: on the tablet the
        // Calculator section has 1 row with false and 3 with true.
        Defaults().Set("FixedDecimals", c.fixed);
        auto screen = SettingsViewController::Make();
        Shown shown = Read(*screen);
        EXPECT_EQ(shown.sections, c.sections);
        EXPECT_EQ(shown.rows, c.rows);
    }
}

TEST_F(SettingsScreenTest, TheHelpFooterNamesTheVersion) {
    for (auto [version, footer] : std::vector<std::pair<std::string, std::string>>{
             {"3.2", "Version 3.2"}, {"", "Version 0.0"}}) {
        core::Bundle::OverrideShortVersion(version);
        auto screen = SettingsViewController::Make();
        EXPECT_EQ(screen->Def.back().Footer, footer);
    }
    // The override is static, so it must be lifted for later tests. EXPECT_EQ does not leave the
    // function, so this line runs even after a mismatch.
    core::Bundle::OverrideShortVersion(std::nullopt);
}

TEST_F(SettingsScreenTest, HiddenRowsAreSkippedInTheTable) {
    auto screen = SettingsViewController::Make();
    SettingsSection& tape = screen->Def[2];
    int before = screen->VisibleRowCount(2);
    tape.SetCellVisible(false, 1);
    tape.SetCellVisible(false, 1);  // twice: counted once
    EXPECT_EQ(screen->VisibleRowCount(2), before - 1);
    // With cell 1 hidden, visible positions 0 and 1 stand for cells 0 and 2. Showing it again
    // gives position 1 back to cell 1.
    EXPECT_EQ(screen->CellAt({2, 1}), tape.Cells[2]);
    tape.SetCellVisible(true, 1);
    EXPECT_EQ(screen->CellAt({2, 1}), tape.Cells[1]);
}

TEST_F(SettingsScreenTest, TheFixedDecimalsSwitchShowsAndHidesItsRows) {
    auto screen = SettingsViewController::Make();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    host.SetRootViewController(nav);
    host.RunTurn();
    auto table = screen->GetTableView();
    auto fixed = std::dynamic_pointer_cast<SettingsSwitchCell>(screen->CellAt({1, 0}));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(table->NumberOfRows(1), 1);
    host.Tap(CentreOf(fixed->Switch));
    // The one visible row becomes three, because the switch reveals two rows below itself.
    EXPECT_EQ(table->NumberOfRows(1), 3);
    EXPECT_EQ(screen->CellAt({1, 1})->desc, "Decimals");
    EXPECT_EQ(screen->CellAt({1, 2})->desc, "Decimal Rounding");
    EXPECT_TRUE(
        host.GetWindow().FindByAccessibilityIdentifier("settings.row.RoundTo.stepper.plus"));
    host.Tap(CentreOf(fixed->Switch));
    EXPECT_EQ(table->NumberOfRows(1), 1);
    EXPECT_FALSE(host.GetWindow().FindByAccessibilityIdentifier("settings.row.RoundTo"));
}

TEST_F(SettingsScreenTest, OpeningAndClosingReleasesTheScreenAndItsRows) {
    std::weak_ptr<SettingsViewController> weakScreen;
    std::weak_ptr<SettingsCell> weakRow;
    {
        // The block ends the local strong references. Outside it, only something still holding on
        // to the screen or a row could keep the weak pointers alive.
        auto screen = SettingsViewController::Make();
        weakScreen = screen;
        weakRow = screen->Def[0].Cells[0];
        auto nav = std::make_shared<ui::NavigationController>(screen);
        host.SetRootViewController(nav);
        host.RunTurn();
        host.SetRootViewController(std::make_shared<ui::ViewController>());
        host.RunTurn();
    }
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakRow.expired());
}

}  // namespace
}  // namespace settings::testing
