// The desktop's light or dark preference: the settings portal on a private session bus, the GTK
// settings files and GTK_THEME after it, at start and when the portal tells of a change.
#include "platform/host/DesktopAppearance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "tests/platform/core/TempDir.h"
#include "tests/platform/host/FakePortal.h"
#include "tests/support/PumpUntil.h"

namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using host::DesktopAppearance;
using ui::InterfaceStyle;

constexpr auto kLight = InterfaceStyle::kLight;
constexpr auto kDark = InterfaceStyle::kDark;

// A desktop without a session bus: no socket in XDG_RUNTIME_DIR, nothing named; its GTK
// settings in a folder of its own.
struct Desktop {
    core::testing::TempDir home;
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    ScopedEnv system{"XDG_CONFIG_DIRS", (home.path() / "system").string()};
    ScopedEnv theme{"GTK_THEME", std::nullopt};

    void GtkSettings(const char* gtk, const std::string& text) {
        fs::create_directories(home.path() / "config" / gtk);
        std::ofstream(home.path() / "config" / gtk / "settings.ini") << text;
    }
};

// What the appearance says, and every change it handed over on the main queue.
struct Watch {
    std::vector<InterfaceStyle> changes;
    DesktopAppearance appearance{[this](InterfaceStyle s) { changes.push_back(s); }};
};

TEST(DesktopAppearance, GtkSettingsTable) {
    struct Case {
        const char* text;
        std::optional<InterfaceStyle> style;
    };
    // clang-format off
    const Case cases[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme=1\n", kDark},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\ngtk-theme-name=Adwaita\n", kDark},
        {"[Settings]\ngtk-theme-name=Adwaita-dark\n", kDark},
        {"[Settings]\ngtk-theme-name=Arc-Dark\n", kDark},
        {"[Settings]\ngtk-theme-name=Adwaita\n", kLight},
        {"[Settings]\ngtk-application-prefer-dark-theme=0\n", kLight},
        {"[Settings]\ngtk-font-name=Inter 11\n", std::nullopt},
        {"[Other]\ngtk-application-prefer-dark-theme=1\n", std::nullopt},
        {"not a key file", std::nullopt},
        {"", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(DesktopAppearance::FromGtkSettings(c.text), c.style) << c.text;
    EXPECT_EQ(DesktopAppearance::FromColorScheme(1), kDark);
    EXPECT_EQ(DesktopAppearance::FromColorScheme(2), kLight);
    for (unsigned none : {0u, 3u, 99u}) EXPECT_FALSE(DesktopAppearance::FromColorScheme(none));
}

// Without a bus the fallbacks decide: the user's GTK 4 settings, then GTK 3's, then the system's,
// then GTK_THEME; light when none says.
TEST(DesktopAppearance, WithoutAPortalTheFallbacksDecideSilently) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // folder under XDG_CONFIG_HOME
        const char* theme;
        InterfaceStyle style;
    };
    const Case cases[] = {
        {"nothing", {}, nullptr, kLight},
        {"GTK_THEME", {}, "Adwaita:dark", kDark},
        {"GTK 3",
         {{"gtk-3.0", "[Settings]\ngtk-application-prefer-dark-theme=1\n"}},
         nullptr,
         kDark},
        {"GTK 4 before 3",
         {{"gtk-4.0", "[Settings]\ngtk-theme-name=Adwaita\n"},
          {"gtk-3.0", "[Settings]\ngtk-application-prefer-dark-theme=1\n"}},
         nullptr,
         kLight},
        {"settings before GTK_THEME",
         {{"gtk-3.0", "[Settings]\ngtk-theme-name=Adwaita\n"}},
         "Adwaita:dark",
         kLight},
        {"a file that says nothing",
         {{"gtk-3.0", "[Settings]\ngtk-font-name=Inter 11\n"}},
         "Adwaita:dark",
         kDark},
    };
    for (const Case& c : cases) {
        Desktop desktop;
        for (const auto& [gtk, text] : c.files) desktop.GtkSettings(gtk, text);
        ScopedEnv theme("GTK_THEME", c.theme ? std::optional<std::string>(c.theme) : std::nullopt);
        EXPECT_EQ(DesktopAppearance::Fallback(), c.style) << c.name;
        Watch watch;
        EXPECT_TRUE(watch.appearance.WaitForPortal(5)) << c.name;
        EXPECT_EQ(watch.appearance.Current(), c.style) << c.name;
        core::MainQueue::Main().RunQueued();
        EXPECT_TRUE(watch.changes.empty()) << c.name;
    }
}

// The portal decides at start and live; "no preference" leaves it to the fallbacks; a bus
// without a portal is no portal.
TEST(DesktopAppearance, ThePortalDecidesAtStartAndWhenItChanges) {
    struct Case {
        const char* name;
        std::optional<unsigned> scheme;  // nullopt: no portal on the bus
        bool older;
        bool gtkDark;
        InterfaceStyle style;
    };
    const Case cases[] = {
        {"no portal", std::nullopt, false, false, kLight},
        {"no portal, GTK dark", std::nullopt, false, true, kDark},
        {"dark", 1u, false, false, kDark},
        {"light over GTK dark", 2u, false, true, kLight},
        {"no preference, GTK dark", 0u, false, true, kDark},
        {"an older portal, dark", 1u, true, false, kDark},
    };
    for (const Case& c : cases) {
        Desktop desktop;
        if (c.gtkDark) desktop.GtkSettings("gtk-3.0", "[Settings]\ngtk-theme-name=Adwaita-dark\n");
        test::PrivateBus bus;
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        std::optional<test::FakePortal> portal;
        if (c.scheme) {
            portal.emplace(bus.Address(), *c.scheme, c.older);
            ASSERT_TRUE(portal->Running()) << c.name;
        }
        Watch watch;
        ASSERT_TRUE(watch.appearance.WaitForPortal(5)) << c.name;
        EXPECT_EQ(watch.appearance.Current(), c.style) << c.name;
        const InterfaceStyle fallback = c.gtkDark ? kDark : kLight;
        if (c.style != fallback) {
            EXPECT_TRUE(test::PumpUntil([&] { return !watch.changes.empty(); })) << c.name;
            EXPECT_EQ(watch.changes, std::vector<InterfaceStyle>{c.style}) << c.name;
        }
        if (!portal) continue;
        // A change on the desktop arrives while the program runs, and back again.
        const InterfaceStyle other = c.style == kDark ? kLight : kDark;
        watch.changes.clear();
        portal->Change(other == kDark ? 1 : 2);
        EXPECT_TRUE(test::PumpUntil([&] { return watch.changes.size() == 1; })) << c.name;
        EXPECT_EQ(watch.appearance.Current(), other) << c.name;
        portal->Change(c.style == kDark ? 1 : 2);
        EXPECT_TRUE(test::PumpUntil([&] { return watch.changes.size() == 2; })) << c.name;
        EXPECT_EQ(watch.changes, (std::vector<InterfaceStyle>{other, c.style})) << c.name;
    }
}

}  // namespace
