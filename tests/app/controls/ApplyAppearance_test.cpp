/*
 * Checks how the saved "Appearance" default and an optional explicit text turn into an interface
 * style override, and how an override on a window reaches a controller presented in it. The
 * standard defaults are shared by the whole process, so each test points TALLIVO_HOME at a
 * temporary folder, reloads them before use and reloads them again at the end. The first test runs
 * a table of inputs against a bare view. The second goes through a headless host, where a change
 * shows in the traits and in the rendered pixels after a turn has run.
 */
#include "app/controls/ApplyAppearance.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/core/TempDir.h"

namespace controls {
namespace {

using core::testing::ScopedEnv;
using core::testing::TempDir;

TEST(ApplyAppearance, SettingMapsToStyle) {
    TempDir tmp;
    ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    core::UserDefaults::ReloadStandard();
    struct Case {
        std::optional<std::string> saved;  // the "Appearance" default
        std::optional<std::string> text;
        ui::InterfaceStyle expected;
    };
    // Only the exact lower-case words select a style: "Dark" and the empty string end up
    // unspecified, like no value at all. The last row shows that a text of "default" also
    // overrides the saved value, so "light" does not come through.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, ui::InterfaceStyle::kUnspecified},
        {"light", std::nullopt, ui::InterfaceStyle::kLight},
        {"dark", std::nullopt, ui::InterfaceStyle::kDark},
        {"default", std::nullopt, ui::InterfaceStyle::kUnspecified},
        {"", std::nullopt, ui::InterfaceStyle::kUnspecified},
        {"Dark", std::nullopt, ui::InterfaceStyle::kUnspecified},
        {"dark", std::string("light"), ui::InterfaceStyle::kLight},  // an explicit text wins
        {"light", std::string("default"), ui::InterfaceStyle::kUnspecified},
    };
    for (const Case& c : cases) {
        auto& defaults = core::UserDefaults::Standard();
        if (c.saved) {
            defaults.Set("Appearance", *c.saved);
        } else {
            defaults.Remove("Appearance");
        }
        ui::View view;
        // The view starts with a style other than the expected one, so a call that changed nothing
        // would fail. Rows expecting light or unspecified start dark, and rows expecting dark
        // start light.
        view.SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kDark);
        if (c.expected == ui::InterfaceStyle::kDark)
            view.SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kLight);
        ApplyAppearance(view, c.text);
        EXPECT_EQ(view.OverrideUserInterfaceStyle(), c.expected)
            << c.saved.value_or("(none)") << " / " << c.text.value_or("(none)");
    }
    core::UserDefaults::ReloadStandard();
}

// The setting given to the window reaches a controller shown above the main one, whatever the
// host's style, and a change reaches it while it shows; its dynamic colours then draw in the
// new values. "default" follows the host again.
TEST(ApplyAppearance, APresentedControllerFollowsTheSettingOnTheWindow) {
    TempDir tmp;
    ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    core::UserDefaults::ReloadStandard();
    core::UserDefaults::Standard().Set("Appearance", std::string("dark"));
    auto options = host::HostOptions::Sized({800, 600});
    // The host is light while the saved setting is dark, so a dark result can only come from the
    // setting.
    options.style = ui::InterfaceStyle::kLight;
    host::HeadlessHost host(options);
    auto root = std::make_shared<ui::ViewController>();
    host.SetRootViewController(root);
    host.RunTurn();

    auto presented = std::make_shared<ui::ViewController>();
    // The first colour is used in the light style and the second in the dark one, so the red
    // channel tells them apart: near 1 for light, near 0 for dark.
    presented->GetView()->SetBackgroundColor(ui::Color(gfx::Color::White(1), gfx::Color::Black()));
    root->Present(presented, false);
    ApplyAppearance(host.GetWindow(), std::nullopt);
    host.RunTurn();
    auto pixel = [&] {
        const gfx::Rect frame =
            presented->GetView()->ConvertRectTo(presented->GetView()->Bounds(), nullptr);
        auto bitmap = host.Render();
        return bitmap->PixelAt(static_cast<int>(frame.MidX()), static_cast<int>(frame.MidY()));
    };
    EXPECT_EQ(root->Traits().style, ui::InterfaceStyle::kDark);
    EXPECT_EQ(presented->GetView()->Traits().style, ui::InterfaceStyle::kDark);
    EXPECT_LT(pixel().r, 0.1);

    // The saved value is still "dark" here. The explicit text takes precedence and lifts the
    // override, which lets the host's light style through.
    ApplyAppearance(host.GetWindow(), "default");
    host.RunTurn();
    EXPECT_EQ(presented->GetView()->Traits().style, ui::InterfaceStyle::kLight);
    EXPECT_GT(pixel().r, 0.9);
    core::UserDefaults::ReloadStandard();
}

}  // namespace
}  // namespace controls
