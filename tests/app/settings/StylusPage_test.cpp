/*
 * Drives the stylus settings page with simulated pens. A driver call becomes a status notice, on
 * which the page stores "LAMYConnected" and fills or empties its rows; about a second after a
 * pen's rows appear they are built again. StylusPageTest pushes the page alone and gives every
 * test its own StylusManager, while StylusPageProgramTest reaches it through scripted taps in the
 * whole program. Driver calls need a host turn before their effect can be checked, whereas notices
 * posted directly to the center take effect at once.
 */
#include <gtest/gtest.h>

#include "app/controls/ThemeColor.h"
#include "app/scribble/CalcLAMYManager.h"
#include "app/settings/SettingsAdonitController.h"
#include "app/settings/SettingsAdonitTabController.h"
#include "app/settings/SettingsChoiceCell.h"
#include "app/settings/SettingsInfoGroupCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Bitmap.h"
#include "platform/stylus/PressToConnectViewController.h"
#include "platform/stylus/StylusDriver.h"
#include "platform/stylus/StylusManager.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/AppFixture.h"
#include "tests/app/settings/SettingsRowsFixture.h"

namespace {

using settings::SettingsAdonitController;
using settings::SettingsCell;
using stylus::StylusDriver;
using stylus::StylusManager;

// Name and battery are parameters because the connected and battery rows show them; the other
// facts are the same for each pen.
stylus::PenFacts Pen(const char* name, unsigned battery) {
    stylus::PenFacts pen;
    pen.friendlyName = name;
    pen.modelFriendlyName = "Safari";
    pen.firmwareVersion = "2.1";
    pen.hardwareVersion = "3";
    pen.serialNumber = "S-1";
    pen.batteryLevel = battery;
    return pen;
}

// The five shortcuts the scribble pad registers.
void RegisterPadShortcuts() {
    // Each pair is the text a row shows and the key the defaults hold, so a stored "ink" appears
    // as "Ink Tool". Both callers register the list before the page opens.
    std::vector<std::shared_ptr<stylus::Shortcut>> list;
    for (auto [text, key] :
         std::vector<std::pair<const char*, const char*>>{{"No Action", "noaction"},
                                                          {"Select Tool", "selection"},
                                                          {"Ink Tool", "ink"},
                                                          {"Eraser Tool", "eraser"},
                                                          {"Choose Color", "color"}})
        list.push_back(std::make_shared<stylus::Shortcut>(stylus::Shortcut{text, key, nullptr}));
    scribble::CalcLAMYManager::SetShortcuts(std::move(list));
}

// The page pushed on a navigation stack, without the rest of the program.
class StylusPageTest : public settings::testing::SettingsRowsTest {
  protected:
    // pens is already constructed when the constructor body runs, so the shared pointer refers to
    // a live manager. A new one per test keeps a connected pen from carrying over.
    StylusPageTest() { StylusManager::SetShared(&pens); }
    StylusManager pens;
    void Open() {
        Show({});
        page = std::make_shared<SettingsAdonitController>();
        // Pushed without animation, so the turn that follows is enough for tests to read frames
        // and find views.
        nav->PushViewController(page, false);
        host.RunTurn();
    }
    // Returns copies of the shared pointers. A caller that keeps them holds the old cells alive,
    // so a rebuilt cell cannot get the same address and pointer comparison reliably tells old from
    // new. Without a section the list is empty.
    std::vector<std::shared_ptr<SettingsCell>> Rows() {
        return page->TableCtrl->Def.empty() ? std::vector<std::shared_ptr<SettingsCell>>{}
                                            : page->TableCtrl->Def[0].Cells;
    }
    std::string Shown(const std::string& id) {
        auto label = std::dynamic_pointer_cast<ui::Label>(
            host.GetWindow().FindByAccessibilityIdentifier(id));
        return label ? label->Text() : "<none>";
    }
    // An empty optional means the key was never stored, which differs from a stored false.
    // EXPECT_FALSE(Connected()) therefore checks that nothing was written, not that the value is
    // false.
    std::optional<core::Value> Connected() { return Defaults().Object("LAMYConnected"); }

    std::shared_ptr<SettingsAdonitController> page;
};

TEST_F(StylusPageTest, WithoutAPenThePanelSitsAboveAnEmptyTableAndScrollsOnlyDown) {
    Open();
    EXPECT_TRUE(host.GetWindow().FindByAccessibilityIdentifier("stylus.connect"));
    auto table = page->TableCtrl->GetTableView();
    EXPECT_EQ(table->AccessibilityIdentifier(), "stylus.table");
    EXPECT_EQ(table->NumberOfSections(), 0);
    EXPECT_FALSE(Connected());
    // The content is the panel's 150 plus the table's 400.
    EXPECT_EQ(page->ScrollContentView->Frame().Height(), 550);
    EXPECT_EQ(page->LAMYCtrl->GetView()->Frame().Height(), 150);
    EXPECT_EQ(table->Frame().Height(), 400);
    // Lower than its content: it scrolls vertically, never sideways.
    host.Resize({320, 400});
    host.RunTurn();
    auto& scroll = *page->ScrollWrapView;
    EXPECT_EQ(page->ScrollContentView->Frame().Width(), scroll.Bounds().Width());
    // A window 400 high cannot hold 550 of content, so there is a vertical range. The content's
    // width equals the scroll view's, which leaves none sideways.
    EXPECT_GT(scroll.MaxContentOffset().y, 0);
    EXPECT_EQ(scroll.MaxContentOffset().x, 0);
}

// Each notice in turn: what "LAMYConnected", the rows and the delayed rebuild do.
TEST_F(StylusPageTest, TheRowsFollowTheConnectionNoticesAndAreMadeOnceMoreAfterASecond) {
    RegisterPadShortcuts();
    // The key is stored before the page opens, and the first button's row must later show its
    // text, "Ink Tool".
    Defaults().Set("LAMYButton1Action", core::Value("ink"));
    Open();
    StylusDriver::Connect(Pen("Tess", 85));
    host.RunTurn();  // the notice comes through the main queue
    EXPECT_EQ(Connected(), core::Value(true));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> titles;
    for (auto& r : rows) titles.push_back(r->desc);
    EXPECT_EQ(titles, (std::vector<std::string>{"Connected Stylus", "Battery", "Button One",
                                                "Button Two", "Stylus Details"}));
    // The cells are already in the definition; their labels are looked up in the window only after
    // another turn.
    host.RunTurn();
    EXPECT_EQ(Shown("settings.row.stylus.connected.value"), "Tess");
    EXPECT_EQ(Shown("settings.row.stylus.battery.value"), "85%");
    EXPECT_EQ(Shown("settings.row.LAMYButton1Action.value"), "Ink Tool");
    // The pen's name is information only and takes no focus, while a button row can be chosen.
    EXPECT_FALSE(rows[0]->CanTakeFocus());
    EXPECT_TRUE(rows[2]->CanTakeFocus());
    auto button = std::dynamic_pointer_cast<settings::SettingsChoiceCell<std::string>>(rows[3]);
    ASSERT_TRUE(button);
    // One option for each of the five registered shortcuts.
    EXPECT_EQ(button->Sections[0]->Options.size(), 5u);

    // The two steps straddle the one-second rebuild: at 0.9 s the cells are still the old ones, at
    // 1.1 s they have been replaced.
    host.Advance(0.9);
    EXPECT_EQ(Rows()[0], rows[0]);
    host.Advance(0.2);
    EXPECT_NE(Rows()[0], rows[0]);  // made afresh
    rows = Rows();

    // Intermediate, missing and non-numeric statuses change nothing.
    auto& center = core::NotificationCenter::Default();
    StylusDriver::PostStatus(StylusManager::kConnecting);
    center.Post(StylusManager::kConnectionStatusNotice);
    // The text "4" is refused for its type although its digits match the status that disconnects
    // below; -4 on the next line has a usable type but is a different number.
    center.Post(StylusManager::kConnectionStatusNotice, nullptr, {{"status", std::string("4")}});
    center.Post(StylusManager::kConnectionStatusNotice, nullptr, {{"status", -4}});
    // Longer than the rebuild delay, so a rebuild wrongly scheduled by one of these notices would
    // show. The comparison is by pointer, so even identical-looking new cells would fail it.
    host.Advance(1.5);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Connected(), core::Value(true));

    // Any integer type carries the status.
    center.Post(StylusManager::kConnectionStatusNotice, nullptr, {{"status", 4ull}});
    // No turn is run in between: a notice posted directly reaches the page during Post.
    EXPECT_EQ(Connected(), core::Value(false));
    EXPECT_EQ(page->TableCtrl->GetTableView()->NumberOfSections(), 0);
}

TEST_F(StylusPageTest, APenAlreadyConnectedShowsAtOnceAndChangesNoDefault) {
    StylusDriver::Connect(Pen("Tess", 85));
    // The connection notice is delivered here, before the page exists. The page must find the pen
    // by itself when it opens, and it leaves "LAMYConnected" unset because it heard no change.
    host.RunTurn();
    Open();
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_FALSE(Connected());
    auto first = Rows()[1];
    host.Advance(1.1);
    // Rows shown on opening get the same delayed rebuild as rows shown by a notice.
    EXPECT_NE(Rows()[1], first);
}

// Popped before its rebuild: the page is gone, nothing runs for it, no notice reaches it.
TEST_F(StylusPageTest, APoppedPageIsReleasedAndHearsNothing) {
    StylusDriver::Connect(Pen("Tess", 85));
    Open();
    std::weak_ptr<SettingsAdonitController> weak = page;
    std::weak_ptr<SettingsCell> row = Rows()[0];
    // The fixture's own reference must go first, or the page would outlive the pop and the weak
    // pointers could not expire.
    page.reset();
    nav->PopViewController(false);
    host.RunTurn();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(row.expired());
    host.Advance(1.5);
    // A page still listening would store false for this disconnect, so the value staying absent
    // shows that none heard it.
    StylusDriver::Disconnect();
    host.RunTurn();
    EXPECT_FALSE(Connected());
}

TEST_F(StylusPageTest, ColoursFollowTheTheme) {
    Open();
    controls::SelectTheme("ocean");
    page->ApplyColors();
    auto& ctrl = *page->LAMYCtrl;
    EXPECT_EQ(ctrl.SecondaryColor(), controls::ThemeColor("AppTextHl", "ocean"));
    EXPECT_EQ(ctrl.PrimaryColor(), ui::Color::TertiarySystemGroupedBackground());
    // The inner icon takes its colour from the "default" theme even while "ocean" is selected.
    EXPECT_EQ(ctrl.InnerIconColor(), controls::ThemeColor("AppBkg", "default"));
    host.RunTurn();
    auto bitmap = host.Render();
    // Pixels per point, since frames are in points and the bitmap is read in pixels.
    double scale = static_cast<double>(bitmap->PixelWidth()) / host.GetWindow().Bounds().Width();
    gfx::Rect panel =
        page->LAMYCtrl->GetView()->ConvertRectTo(page->LAMYCtrl->GetView()->Bounds(), nullptr);
    auto probe = [&](gfx::Point p) {
        return bitmap->PixelAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    };
    auto style = host.GetWindow().Traits().style;
    // The system colour depends on light or dark style, so it is resolved for the window's style
    // before being compared with a drawn pixel.
    gfx::Color want = ui::Color::TertiarySystemGroupedBackground().Resolved(style);
    gfx::Color got = probe({panel.MinX() + 4, panel.MinY() + 4});
    EXPECT_NEAR(got.r, want.r, 0.02);
    EXPECT_NEAR(got.g, want.g, 0.02);
    EXPECT_NEAR(got.b, want.b, 0.02);
    // The circle's rim, left of the pen tip, in the theme's highlight.
    for (const auto& sub : page->LAMYCtrl->GetView()->Subviews()) {
        // The circle is recognised by its width among the panel's subviews.
        if (sub->Frame().Width() != stylus::PressToConnectViewController::kCircleSize) continue;
        gfx::Rect circle = sub->ConvertRectTo(sub->Bounds(), nullptr);
        gfx::Color rim = probe({circle.MinX() + 10, circle.MidY()});
        gfx::Color hl = controls::ThemeColor("AppTextHl", "ocean").Resolved(style);
        EXPECT_NEAR(rim.r, hl.r, 0.02);
        EXPECT_NEAR(rim.g, hl.g, 0.02);
        EXPECT_NEAR(rim.b, hl.b, 0.02);
    }
}

// Through the running program: the page from the settings, a pen, a button's shortcut stored
// and applied, the details list.
class StylusPageProgramTest : public apptest::AppFixture {
  protected:
    std::string Shown(const std::string& id) {
        auto label = std::dynamic_pointer_cast<ui::Label>(Find(id));
        return label ? label->Text() : "<none>";
    }
};

TEST_F(StylusPageProgramTest, AButtonShortcutIsStoredAndAppliedAndTheDetailsListThePen) {
    Launch();
    RegisterPadShortcuts();
    RunAll({"tap topbar.settings", "wait 0.3", "scroll settings.table 300",
            "tap settings.row.stylus", "wait 0.4"});
    ASSERT_TRUE(Find("stylus.connect"));
    auto table = std::dynamic_pointer_cast<ui::TableView>(Find("stylus.table"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->NumberOfSections(), 0);
    Run("pen connect Tess 42");
    EXPECT_EQ(Shown("settings.row.stylus.battery.value"), "42%");
    EXPECT_EQ(Shown("settings.row.stylus.connected.value"), "Tess");

    // Item 3 counts from 0, so this is the fourth registered shortcut, "Eraser Tool". The defaults
    // keep its key, "eraser", and the manager's second button gets the shortcut without the page
    // being reopened.
    RunAll({"tap settings.row.LAMYButton2Action", "wait 0.4", "tap settings.list.0.3", "wait 0.1"});
    EXPECT_EQ(core::UserDefaults::Standard().String("LAMYButton2Action"), "eraser");
    ASSERT_TRUE(StylusManager::Shared()->Button2Shortcut());
    EXPECT_EQ(StylusManager::Shared()->Button2Shortcut()->key, "eraser");
    RunAll({"tap settings.back", "wait 0.4"});
    EXPECT_EQ(Shown("settings.row.LAMYButton2Action.value"), "Eraser Tool");

    RunAll({"tap settings.row.stylus.details", "wait 0.4"});
    // The script command gave only a name and a battery level; the model, versions and serial
    // number expected here come with the scripted pen.
    std::vector<std::pair<std::string, std::string>> want = {{"Model", "Test Model"},
                                                             {"Name", "Tess"},
                                                             {"Firmware Version", "1.0"},
                                                             {"Hardware Version", "1.0"},
                                                             {"Serial Number", "TP-0001"}};
    for (size_t i = 0; i < want.size(); ++i) {
        std::string id = "settings.list.0." + std::to_string(i);
        auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(Find(id));
        ASSERT_TRUE(cell) << id;
        EXPECT_EQ(Shown(id + ".text"), want[i].first);
        EXPECT_EQ(Shown(id + ".value"), want[i].second);
        EXPECT_EQ(cell->GetAccessoryType(), ui::TableViewCell::AccessoryType::kNone);
    }
    RunAll({"tap settings.list.0.1", "wait 0.4"});
    EXPECT_TRUE(Find("settings.list.0.1"));  // a tap changes nothing

    RunAll({"tap settings.back", "wait 0.4", "pen disconnect"});
    EXPECT_EQ(core::UserDefaults::Standard().Object("LAMYConnected"), core::Value(false));
    // The table pointer taken before the pen connected still serves here, so the same table went
    // from no section to rows and back.
    EXPECT_EQ(table->NumberOfSections(), 0);
}

}  // namespace
