/*
 * Checks the settings rows kind by kind: what they show, what a tap stores, and in what order the
 * delegate and a row's own closure hear of it. Rows that need a tap go through the fixture's Show,
 * which puts them in a table in a headless window; for plain text checks a test calls Refresh
 * itself. Rows and tests meet in the standard user defaults, reloaded for each test, and in the
 * fixture's recording delegate.
 */
#include <gtest/gtest.h>

#include "app/controls/ThemeColor.h"
#include "app/settings/SettingsButtonCell.h"
#include "app/settings/SettingsCustomSubmenuCell.h"
#include "app/settings/SettingsNumericCell.h"
#include "app/settings/SettingsSwitchCell.h"
#include "app/settings/SettingsTextCell.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "tests/app/settings/SettingsRowsFixture.h"

namespace settings::testing {
namespace {

// Gives an empty string for a cell without that label, so a comparison fails cleanly instead of
// following a null pointer.
std::string Text(const SettingsCell& cell) {
    return cell.TextLabel() ? cell.TextLabel()->Text() : "";
}
std::string Value(const SettingsCell& cell) {
    return cell.SecondaryTextLabel() ? cell.SecondaryTextLabel()->Text() : "";
}

TEST_F(SettingsRowsTest, ASwitchStoresThenTellsThenRunsItsClosure) {
    auto row = ui::View::Make<SettingsSwitchCell>("Fixed Decimals", "FixedDecimals", delegate);
    auto log = delegate->log;
    // Runs inside the delegate call, so the entry it adds tells whether the value was in the store
    // at that moment, not merely at the end.
    delegate->onChanged = [&] {
        log->push_back(Defaults().Bool("FixedDecimals") ? "stored" : "not stored");
    };
    row->CustomOnChanged = [log](bool on) { log->push_back(on ? "closure on" : "closure off"); };
    Show({row});
    EXPECT_FALSE(row->Switch->IsOn());  // never written: off
    EXPECT_EQ(row->GetSelectionStyle(), ui::TableViewCell::SelectionStyle::kNone);
    EXPECT_EQ(row->AccessoryView(), row->Switch);
    host.Tap(CentreOf(row->Switch));
    // Comparing the whole list checks the order and also that each was told exactly once.
    EXPECT_EQ(*log, (std::vector<std::string>{"delegate", "stored", "closure on"}));
    EXPECT_TRUE(Defaults().Bool("FixedDecimals"));
    // A tap on the switch must not count as a tap on its row.
    EXPECT_TRUE(hostTable->GetTableView()->IndexPathForSelectedRow() == std::nullopt);
}

TEST_F(SettingsRowsTest, ARowWithoutDelegateOrClosureOnlyStores) {
    // An empty weak pointer locks to null, so the row has nobody to tell and must still store its
    // value.
    auto row =
        ui::View::Make<SettingsSwitchCell>("S", "Key", std::weak_ptr<SettingsCellDelegate>());
    Show({row});
    host.Tap(CentreOf(row->Switch));
    EXPECT_TRUE(Defaults().Bool("Key"));
}

TEST_F(SettingsRowsTest, NumericRowsShowTheirNumberOrTheZeroText) {
    struct Case {
        std::int64_t stored;
        std::optional<std::string> zero;
        std::string text;
    };
    // The zero text replaces the number at 0 alone: 3 is shown as 3 even though a zero text is
    // set.
    for (const auto& c : std::vector<Case>{{0, "Rounded", "Decimals: Rounded"},
                                           {0, std::nullopt, "Decimals: 0"},
                                           {3, "Rounded", "Decimals: 3"}}) {
        Defaults().Set("RoundTo", c.stored);
        auto row = ui::View::Make<SettingsNumericCell>("Decimals", "RoundTo", delegate);
        row->ZeroDesc = c.zero;
        // No table hosts this row, so the test has to refresh it after setting the zero text.
        row->Refresh();
        EXPECT_EQ(Text(*row), c.text);
        EXPECT_TRUE(row->SecondaryTextLabel()->IsHidden());
        EXPECT_DOUBLE_EQ(row->Stepper->Value(), static_cast<double>(c.stored));
        EXPECT_DOUBLE_EQ(row->Stepper->Maximum(), 10);
    }
}

TEST_F(SettingsRowsTest, SteppingToZeroShowsTheZeroTextBeforeTheDelegateHears) {
    // Starting at 1, a single tap on minus reaches zero.
    Defaults().Set("RoundTo", std::int64_t{1});
    auto row = ui::View::Make<SettingsNumericCell>("Decimals", "RoundTo", delegate);
    row->ZeroDesc = "Rounded";
    row->Stepper->SetMaximum(5);
    std::string shownThen;
    // Captures the text during the delegate call; reading it after the tap could not show which
    // came first.
    delegate->onChanged = [&] { shownThen = Text(*row); };
    Show({row});
    host.Tap(CentreOf(row->Stepper->MinusView()));
    EXPECT_EQ(Defaults().Integer("RoundTo"), 0);
    EXPECT_EQ(shownThen, "Decimals: Rounded");
    EXPECT_EQ(*delegate->log, (std::vector<std::string>{"delegate"}));
}

TEST_F(SettingsRowsTest, ATextRowShowsANewValueAtItsNextRefreshOnly) {
    auto row =
        ui::View::Make<SettingsTextCell>("Battery", "", std::weak_ptr<SettingsCellDelegate>());
    row->Val = "85%";
    row->Refresh();
    EXPECT_EQ(Value(*row), "85%");
    // Assigning the value does not touch the label, which keeps 85% until Refresh copies the new
    // one.
    row->Val = "42%";
    EXPECT_EQ(Value(*row), "85%");
    row->Refresh();
    EXPECT_EQ(Value(*row), "42%");
}

TEST_F(SettingsRowsTest, ContentsPreferTheNamedImage) {
    auto cell = ui::View::Make<ui::TableViewCell>(ui::TableViewCell::Style::kValue1);
    auto own = gfx::Image::FromBitmap(std::make_shared<gfx::Bitmap>(8, 8));
    SettingsCell::Contents c;
    c.Text = "t";
    c.ImageName = "AlternateIconsThumb/primary";
    c.Image = own;
    c.Apply(*cell);
    ASSERT_TRUE(cell->ContentConfiguration()->image);
    EXPECT_EQ(cell->ContentConfiguration()->image->Name(), "AlternateIconsThumb/primary");
    // Without a name the image given directly is used, and once that is gone too the cell has
    // none.
    c.ImageName.clear();
    c.Apply(*cell);
    EXPECT_EQ(cell->ContentConfiguration()->image, own);
    c.Image.reset();
    c.Apply(*cell);
    EXPECT_FALSE(cell->ContentConfiguration()->image);
    // A name that finds nothing does not fall back to the image given directly: the cell shows no
    // image.
    c.ImageName = "no/such/image";
    c.Image = own;
    c.Apply(*cell);
    EXPECT_FALSE(cell->ContentConfiguration()->image);
    // Empty texts are set too: they hide their labels.
    EXPECT_TRUE(cell->SecondaryTextLabel()->IsHidden());
}

// Counts how often it is coloured, so a test can tell one call from none or from two.
class Page : public ui::ViewController, public ColorUpdatableController {
  public:
    void ApplyColors() override { ++colored; }
    int colored = 0;
};

TEST_F(SettingsRowsTest, ButtonsAndSubmenusWithoutTheirClosureDoNothing) {
    auto button =
        ui::View::Make<SettingsButtonCell>("Help", "_", std::weak_ptr<SettingsCellDelegate>());
    auto submenu = ui::View::Make<SettingsCustomSubmenuCell>("Stylus", "",
                                                             std::weak_ptr<SettingsCellDelegate>());
    Show({button, submenu});
    // Selected directly, before any closure is set. The navigation stack must still hold its root
    // alone.
    button->OnSelected(*hostTable);
    submenu->OnSelected(*hostTable);
    EXPECT_EQ(nav->ViewControllers().size(), 1u);
    int ran = 0;
    button->Action = [&] { ++ran; };
    host.Tap(CentreOf(button));
    EXPECT_EQ(ran, 1);
}

TEST_F(SettingsRowsTest, ASubmenuPushesItsPageTitledAndColoured) {
    auto submenu = ui::View::Make<SettingsCustomSubmenuCell>("LAMY & Adonit", "",
                                                             std::weak_ptr<SettingsCellDelegate>());
    std::shared_ptr<Page> made;
    submenu->ctrlFactory = [&] {
        made = std::make_shared<Page>();
        // This is the cell's own Page type, built from the view controller, and not the class of
        // that name in this test.
        return SettingsCustomSubmenuCell::Page::Of(made);
    };
    Show({submenu});
    host.Tap(CentreOf(submenu));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Title(), "LAMY & Adonit");
    EXPECT_EQ(made->colored, 1);
    EXPECT_EQ(nav->TopViewController(), made);

    // A host without a navigation controller: made and coloured, not shown.
    auto lone = std::make_shared<RowHost>();
    // Cleared so that a pointer found here afterwards proves the factory ran again. The new page
    // starts its own count at 0.
    made.reset();
    submenu->OnSelected(*lone);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->colored, 1);
    EXPECT_FALSE(made->Parent());
}

TEST_F(SettingsRowsTest, ASwitchTakesTheNewThemesHighlightOnApplyColors) {
    auto row = ui::View::Make<SettingsSwitchCell>("S", "Key", delegate);
    EXPECT_EQ(row->Switch->OnTintColor(), controls::ThemeColor("AppTextHl", "default"));
    controls::SelectTheme("ocean");
    ASSERT_EQ(controls::CurrentTheme(), "ocean");
    // If both themes had the same highlight, the final check would pass without ApplyColors doing
    // anything.
    EXPECT_NE(controls::ThemeColor("AppTextHl", "ocean"),
              controls::ThemeColor("AppTextHl", "default"));
    row->ApplyColors();
    EXPECT_EQ(row->Switch->OnTintColor(), controls::ThemeColor("AppTextHl", "ocean"));
}

}  // namespace
}  // namespace settings::testing
