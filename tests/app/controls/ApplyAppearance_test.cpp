#include "app/controls/ApplyAppearance.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/ui/ViewController.h"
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
        ui::ViewController vc;
        vc.SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kDark);
        if (c.expected == ui::InterfaceStyle::kDark) vc.SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kLight);
        ApplyAppearance(vc, c.text);
        EXPECT_EQ(vc.OverrideUserInterfaceStyle(), c.expected)
            << c.saved.value_or("(none)") << " / " << c.text.value_or("(none)");
    }
    core::UserDefaults::ReloadStandard();
}

}  // namespace
}  // namespace controls
