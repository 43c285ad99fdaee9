/*
 * Checks the one-button alert from presentation to dismissal in a headless window. ShowAlert
 * presents a controller on the root; the tests advance host time until it has opened, find the OK
 * button by its accessibility identifier and tap it at its window position. Closing takes time as
 * well, so the outcome is read only after another advance.
 */
#include "app/controls/ShowAlert.h"

#include <gtest/gtest.h>

#include "app/controls/Theme.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace controls {
namespace {

struct Screen {
    Screen() : host(host::HostOptions::Sized({800, 600})) {
        root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
    }
    std::shared_ptr<ui::AlertController> Shown() {
        // Null both when nothing is presented and when the presented controller is no alert.
        return std::dynamic_pointer_cast<ui::AlertController>(root->PresentedViewController());
    }
    std::shared_ptr<ui::View> OkButton() {
        auto alert = Shown();
        return alert ? alert->GetView()->FindByAccessibilityIdentifier("alert.OK") : nullptr;
    }
    void TapOk() {
        auto ok = OkButton();
        // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
        // failures.
        ASSERT_TRUE(ok);
        // Taken once, before the first tap, so the second tap lands on the same spot while the
        // alert closes.
        const gfx::Point centre = ok->ConvertRectTo(ok->Bounds(), nullptr).Center();
        host.Tap(centre);
        host.Tap(centre);  // a second tap reaches nothing: the alert is closing
        host.Advance(0.5);
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> root;
};

TEST(ShowAlert, OneOkButtonInTheThemesHighlightColour) {
    controls::ResetTheme();
    controls::SelectTheme("default");
    // A colour chosen for the test, so a match proves the title colour came from the theme table
    // and not from a built-in default.
    ui::ColorTable::Shared().Set("Themes/default/AppTextHl", ui::Color::Rgb(0, 200, 0));
    Screen screen;
    ShowAlert(*screen.root, "Saved", "The tape was exported.");
    screen.host.Advance(0.5);
    auto alert = screen.Shown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Saved");
    EXPECT_EQ(alert->Message(), "The tape was exported.");
    EXPECT_EQ(alert->GetStyle(), ui::AlertController::Style::kAlert);
    ASSERT_EQ(alert->Actions().size(), 1u);
    const ui::AlertAction& ok = *alert->Actions()[0];
    EXPECT_EQ(ok.Title(), "OK");
    EXPECT_EQ(ok.GetStyle(), ui::AlertAction::Style::kCancel);
    EXPECT_EQ(ok.TitleColor(), ui::Color::Rgb(0, 200, 0));
    EXPECT_TRUE(screen.OkButton());
    // There is no fixture here to undo the selection, so the test resets the theme itself.
    controls::ResetTheme();
}

TEST(ShowAlert, OkClosesAndRunsTheCallbackOnce) {
    for (bool withCallback : {false, true}) {
        Screen screen;
        int runs = 0;
        std::string tapped;
        std::function<void(ui::AlertAction&)> callback;
        if (withCallback) {
            callback = [&](ui::AlertAction& action) {
                ++runs;
                tapped = action.Title();
            };
        }
        // In the first round the callback is an empty std::function, and OK must still close the
        // alert.
        ShowAlert(*screen.root, "Title", "Message", callback);
        screen.host.Advance(0.5);
        screen.TapOk();
        EXPECT_FALSE(screen.root->PresentedViewController());
        EXPECT_TRUE(screen.host.GetWindow().Presentations().empty());
        // Two taps but one run: the closing alert must not fire its action again.
        EXPECT_EQ(runs, withCallback ? 1 : 0);
        EXPECT_EQ(tapped, withCallback ? "OK" : "");
    }
}

}  // namespace
}  // namespace controls
