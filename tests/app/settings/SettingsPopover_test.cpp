/*
 * Drives the settings popover of a launched app through script lines such as taps, scrolls and
 * waits, then checks the screen, the colours and the objects left behind. The fixture class opens
 * the popover and fetches it and its button. Every test calls Launch first, because Open merely
 * sends script lines to an app that must already be running. Waits after opening and closing give
 * the transitions time to end before the next check. The last two tests go further: one compares
 * pixels between two ways of rendering, the other measures the navigation bar's labels.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/controls/CalcButton.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Layout.h"
#include "app/settings/SettingsPopoverController.h"
#include "app/settings/SettingsViewController.h"
#include "platform/core/Localization.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/TableView.h"
#include "tests/app/AppFixture.h"

namespace {

using settings::SettingsPopoverController;
using settings::SettingsViewController;

class SettingsPopoverTest : public apptest::AppFixture {
  protected:
    // A failed assertion here ends this helper, not the test that called it, which runs on with
    // the failure recorded.
    void Open(const std::string& button = "topbar.settings") {
        Run("tap " + button);
        Run("wait 0.3");
        ASSERT_TRUE(Popover());
    }
    // Null when nothing is presented and also when some other screen is, so a test can tell the
    // settings from what a help row shows.
    std::shared_ptr<SettingsPopoverController> Popover() {
        return std::dynamic_pointer_cast<SettingsPopoverController>(
            Screen().PresentedViewController());
    }
    std::shared_ptr<controls::CalcButton> Button() {
        return layout::Layout::View<controls::CalcButton>(layout::ViewRef::kSettingsButton);
    }
    // The button as the settings left it.
    void ExpectButtonRestored() {
        auto b = Button();
        ASSERT_TRUE(b);
        // canRelease let the highlight go; the release used it up.
        EXPECT_FALSE(b->isHl);
        // The field and the button's own state are checked separately, since one could be cleared
        // while the other stays set.
        EXPECT_FALSE(b->IsHighlighted());
    }
};

// The ways run one after another in a single launch, so a highlight or a screen left over from one
// of them would disturb the next.
TEST_F(SettingsPopoverTest, OpensBesideTheButtonHighlightedAndEveryWayOutRestoresIt) {
    Launch();
    struct Way {
        const char* name;
        std::vector<std::string> lines;
    };
    // Each way holds the script lines that leave the settings. The help row needs a scroll first
    // to bring it into reach, and the outside tap lands on a digit key behind the popover.
    std::vector<Way> ways = {
        {"cross", {"tap settings.close"}},
        {"escape", {"key Escape"}},
        {"tap outside", {"tap key.base._5"}},
        {"help row", {"scroll settings.table 600", "tap settings.row.help.whatsnew"}},
    };
    for (const auto& way : ways) {
        Open();
        EXPECT_TRUE(Button()->IsHighlighted()) << way.name;
        auto panel = FrameOf("settings");
        // The popover must leave its button uncovered, or the highlight checked above would be
        // hidden.
        EXPECT_FALSE(panel.Intersects(FrameOf("topbar.settings"))) << way.name;
        EXPECT_EQ(Popover()->GetModalPresentationStyle(), ui::ModalPresentationStyle::kPopover);
        RunAll(way.lines);
        Run("wait 0.5");
        EXPECT_FALSE(Find("settings")) << way.name;
        ExpectButtonRestored();
        // What the help row showed, or nothing.
        if (auto shown = Screen().PresentedViewController()) {
            // The other three ways must leave nothing presented. The help row's screen is
            // dismissed here so that the next Open starts from the plain calculator.
            EXPECT_EQ(std::string(way.name), "help row");
            shown->Dismiss(false);
            Run("wait 0.5");
        }
    }
}

TEST_F(SettingsPopoverTest, HelpRowsCloseTheSettingsAndShowTheirScreen) {
    Launch();
    for (const char* row : {"settings.row.help.intro", "settings.row.help.scribblepad",
                            "settings.row.help.whatsnew"}) {
        Open();
        Run("scroll settings.table 600");
        Run(std::string("tap ") + row);
        Run("wait 0.6");
        EXPECT_FALSE(Find("settings")) << row;
        auto shown = Screen().PresentedViewController();
        // This also holds when nothing is presented, because the cast of a null pointer is null.
        // The check below is what proves that a screen came up.
        EXPECT_FALSE(std::dynamic_pointer_cast<SettingsPopoverController>(shown)) << row;
        // The tutorial's screen comes with the scribble pad; the other two are there.
        if (std::string(row) != "settings.row.help.scribblepad") {
            EXPECT_TRUE(shown) << row;
        }
        if (shown) shown->Dismiss(false);
        Run("wait 0.6");
    }
}

TEST_F(SettingsPopoverTest, AThemeChangeRecoloursTheOpenStackAndDarkSwitchesAtOnce) {
    Launch();
    Open();
    Run("tap settings.row.Theme");
    Run("wait 0.4");
    Run("tap settings.list.0.2");  // Ocean
    // There is no wait after the tap, so the theme and the colours below must already have changed
    // when the tap returns.
    EXPECT_EQ(controls::CurrentTheme(), "ocean");
    ui::Color ocean = controls::ThemeColor("AppTextHl", "ocean");
    EXPECT_EQ(Popover()->GetNavigationBar()->TintColor(), ocean);
    auto row = Find("settings.list.0.2");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->TintColor(), ocean);
    // List rows are named by position in whichever list is open, so the theme list has to be left
    // before the same identifier can mean Dark.
    Run("tap settings.back");
    Run("wait 0.4");
    Run("tap settings.row.Appearance");
    Run("wait 0.4");
    Run("tap settings.list.0.2");  // Dark
    EXPECT_EQ(host_->GetWindow().Traits().style, ui::InterfaceStyle::kDark);
    // The panel itself is dark at once.
    gfx::Rect bar = FrameOf("settings.bar");
    auto bitmap = host_->Render();
    // Samples a point 20 in from the bar's left edge at half its height. A sum under 0.6 over
    // three channels means an average below 0.2.
    gfx::Color c = bitmap->PixelAt(static_cast<int>(bar.MinX() + 20), static_cast<int>(bar.MidY()));
    EXPECT_LT(c.r + c.g + c.b, 0.6);
}

TEST_F(SettingsPopoverTest, ClosingReleasesTheScreenAndItsRows) {
    Launch();
    Open();
    // Weak pointers watch the objects without keeping them alive; the shared pointers returned by
    // Popover() end with their statements.
    std::weak_ptr<ui::ViewController> popover = Popover();
    std::weak_ptr<ui::ViewController> screen = Popover()->ViewControllers().front();
    auto root = std::dynamic_pointer_cast<SettingsViewController>(screen.lock());
    ASSERT_TRUE(root);
    std::weak_ptr<ui::View> row = root->Def[0].Cells[0];
    // The strong pointer was needed just to reach the first row. Kept any longer, it would hold
    // the screen alive and the expiry checks would fail.
    root.reset();
    // With a list pushed, closing has to release a stack of two screens, not just its root.
    Run("tap settings.row.Sounds");  // a list above the screen
    Run("wait 0.4");
    Run("tap key.base._5");  // outside
    Run("wait 0.5");
    EXPECT_TRUE(popover.expired());
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(row.expired());
}

TEST_F(SettingsPopoverTest, OnAPhoneTheControlBoxOpensASheetWithThePhonesRows) {
    Launch(apptest::Phone());
    Run("drag display 0 300 0.25");  // the tape open: the control box shows
    Run("wait 0.5");
    Run("tap cbox.settings");
    Run("wait 0.5");
    ASSERT_TRUE(Popover());
    // Both rows are looked up by identifier, so the test does not depend on their place in the
    // table.
    EXPECT_TRUE(Find("settings.row.Haptics"));
    EXPECT_TRUE(Find("settings.row.LandscapeMode"));
    Run("tap settings.close");
    Run("wait 0.5");
    EXPECT_FALSE(Find("settings"));
}

// Scrolling the table in its rounded popover moves the pixels already drawn and draws what came
// into view: every frame still shows what a full render of the window shows.
TEST_F(SettingsPopoverTest, ScrollFramesMatchAFullRender) {
    Launch();
    Open();
    auto table = std::dynamic_pointer_cast<ui::TableView>(Find("settings.table"));
    ASSERT_TRUE(table);
    // Draws the starting frame, which gives the first scroll step earlier pixels to move.
    host_->RenderFrame();
    for (int step = 0; step < 12; ++step) {
        gfx::Point o = table->ContentOffset();
        // Steps cycle through 16, 17 and 18, so the shift is not the same each time. Twelve steps
        // add up to 204, unless the end of the table stops them sooner.
        table->SetContentOffset({o.x, std::min(o.y + 16 + step % 3, table->MaxContentOffset().y)});
        // Rows are laid out at the new offset before either render, so both draw the same
        // arrangement.
        host_->GetWindow().LayoutIfNeeded();
        host_->RenderFrame();
        auto full = host_->Render();
        const gfx::Bitmap& frame = *host_->Frame();
        // Cairo asks for a flush before a surface's memory is read directly, or pending drawing
        // may be missing from it.
        cairo_surface_flush(frame.Surface());
        cairo_surface_flush(full->Surface());
        const unsigned char* a = cairo_image_surface_get_data(frame.Surface());
        const unsigned char* b = cairo_image_surface_get_data(full->Surface());
        // The stride is the length of a row in bytes, padding included. The loop reads both
        // buffers up to this size, so the two renders must share one size and format.
        size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(frame.Surface())) *
                       frame.PixelHeight();
        int worst = 0, off = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // Both bytes are promoted to int, so the difference can go below zero: 10 against 250
            // gives -240, and a distance of 240.
            int d = std::abs(a[i] - b[i]);
            worst = std::max(worst, d);
            off += d > 3;
        }
        // Antialiased edges cut by the redrawn region differ by a shade; stale rows by far more.
        EXPECT_LE(worst, 16) << "step " << step;
        // Counts bytes, not pixels. It catches wide but faint damage: 100 bytes that differ by 5
        // pass the limit of 16 above but fail here.
        EXPECT_LE(off, 64) << "step " << step;
    }
}

// Every settings page's bar shows its title and its back button whole, side by side, in each
// language and window: the back button gives up the previous title, then "Back", keeping its
// chevron; the title then takes a smaller font down to 13 and then a second line.
TEST_F(SettingsPopoverTest, EveryPagesTitleAndBackButtonFitInEveryLanguageAndWindow) {
    struct Window {
        host::HostOptions options;
        bool tablet;
    };
    auto tablet = [](double w, double h) {
        host::HostOptions o;
        o.size = {w, h};
        o.idiom = ui::Idiom::kTablet;
        return Window{o, true};
    };
    const Window windows[] = {tablet(1024, 768),
                              tablet(768, 1024),
                              tablet(1366, 1024),
                              {apptest::Phone(320, 568, {20, 0, 0, 0}), false},
                              {apptest::Phone(), false}};
    const std::vector<std::string> pages = {"Theme",
                                            "Appearance",
                                            "AppIcon",
                                            "Sounds",
                                            "RoundingType",
                                            "TapeMaxSize",
                                            "LandscapeMode",
                                            "AsideTapePosition",
                                            "ScribblePadPenThickness",
                                            "ScribblePadPosition",
                                            "stylus",
                                            "Haptics"};
    // Uses EXPECT throughout, so one misfit does not hide the others; the text in where tells
    // which language, window and page it was.
    auto expectBarFits = [&](const std::string& where) {
        auto bar = Popover()->GetNavigationBar();
        auto title = bar->TitleLabel();
        const gfx::Rect t = title->Frame();
        EXPECT_FALSE(title->IsTruncated()) << where << ": \"" << title->Text() << "\"";
        EXPECT_GE(title->Font().PointSize(), 13) << where;
        EXPECT_GE(t.MinX(), 0) << where;
        EXPECT_LE(t.MaxX(), bar->Bounds().Width()) << where;
        if (auto right = bar->RightButton()) {
            EXPECT_LE(t.MaxX(), right->Frame().MinX()) << where;
        }
        auto back = bar->BackButton();
        // The root page has no back button, and its check ends here. For the other pages the loop
        // asserts the button before it calls this.
        if (!back) return;
        EXPECT_LE(back->Frame().MaxX(), t.MinX()) << where;
        for (const auto& v : back->Subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) {
                EXPECT_FALSE(label->IsTruncated()) << where << ": back \"" << label->Text() << "\"";
            }
        }
    };
    // The destructor clears the override however the test ends, even when a failed ASSERT returns
    // early, so the language does not leak into later tests.
    struct English {
        ~English() { core::Localization::OverrideLanguage(std::nullopt); }
    } english;
    for (const char* language : {"en", "de"}) {
        core::Localization::OverrideLanguage(std::string(language));
        for (const Window& window : windows) {
            const std::string where = std::string(language) + " " +
                                      std::to_string(int(window.options.size.width)) + "x" +
                                      std::to_string(int(window.options.size.height));
            // Two languages and five windows make ten launches in one test, and each needs the
            // previous app cleared away first.
            StartOver();
            Launch(window.options);
            if (window.tablet) {
                Open();
            } else {
                RunAll({"drag display 0 500 0.5", "wait 1.5", "tap cbox.settings", "wait 0.5"});
                ASSERT_TRUE(Popover()) << where;
            }
            expectBarFits(where + " Settings");
            Run("tap settings.row.FixedDecimals.switch");  // the rounding row shows with it
            int opened = 0;
            for (const std::string& page : pages) {
                const std::string row = "settings.row." + page;
                // Whole inside the table as it is scrolled now.
                auto shown = [&] {
                    if (!Find(row)) return false;
                    const gfx::Rect r = FrameOf(row), table = FrameOf("settings.table");
                    return r.MinY() >= table.MinY() && r.MaxY() <= table.MaxY();
                };
                // Goes back to the top, so each page is searched for from the same place: up to 16
                // steps of 80, or 1280 in all.
                Run("scroll settings.table -3000");
                for (int step = 0; step < 16 && !shown(); ++step) Run("scroll settings.table 80");
                if (!shown()) continue;  // not offered in this idiom
                RunAll({"tap " + row, "wait 0.6"});
                ASSERT_TRUE(Popover()->GetNavigationBar()->BackButton()) << where << " " << page;
                ++opened;
                expectBarFits(where + " " + page);
                RunAll({"tap settings.back", "wait 0.6"});
            }
            // Rows that are not found are skipped silently above. This minimum, out of twelve
            // names, keeps the test from passing when hardly any page opened.
            EXPECT_GE(opened, window.tablet ? 10 : 9) << where;
        }
    }
}

}  // namespace
