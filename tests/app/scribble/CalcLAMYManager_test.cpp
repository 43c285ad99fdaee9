/*
 * Checks how CalcLAMYManager turns settings into shortcuts for the pen's two buttons and how it
 * reports the connected pen as text. Its calls are static, so the fixture makes its own
 * StylusManager the shared one and reads the buttons there. Shortcuts have to be registered before
 * a key in UserDefaults can be matched. The last test looks only at translated option names.
 */
#include <gtest/gtest.h>

#include "app/scribble/CalcLAMYManager.h"
#include "platform/core/Localization.h"
#include "platform/core/UserDefaults.h"
#include "platform/stylus/StylusDriver.h"
#include "platform/stylus/StylusManager.h"
#include "tests/platform/core/TempDir.h"

namespace {

using scribble::CalcLAMYManager;
using stylus::StylusManager;

class CalcLAMYManagerTest : public ::testing::Test {
  protected:
    CalcLAMYManagerTest() {
        // Members are built before this body runs, so the defaults are reloaded with the home
        // variable already pointing at the temporary directory.
        core::UserDefaults::ReloadStandard();
        StylusManager::SetShared(&pens);
    }
    ~CalcLAMYManagerTest() override { core::UserDefaults::ReloadStandard(); }
    // Tests compare the returned pointers, so two shortcuts with the same key can still be told
    // apart.
    static std::shared_ptr<stylus::Shortcut> Make(const char* text, const char* key) {
        return std::make_shared<stylus::Shortcut>(stylus::Shortcut{text, key, nullptr});
    }

    core::testing::TempDir home;
    core::testing::ScopedEnv homeEnv{"TALLIVO_HOME", home.path().string()};
    StylusManager pens;
};

TEST_F(CalcLAMYManagerTest, ButtonsTakeTheShortcutsOfTheirKeysAndKeepTheirsForUnknownKeys) {
    auto none = Make("No Action", "noaction"), ink = Make("Ink Tool", "ink"),
         eraser = Make("Eraser Tool", "eraser"), again = Make("Ink Again", "ink");
    CalcLAMYManager::SetShortcuts({none, ink, eraser, again});
    // The list keeps the order of registration and both entries for "ink"; only the lookup by key
    // settles on one.
    EXPECT_EQ(CalcLAMYManager::ShortcutOptions(),
              (std::vector<std::pair<std::string, std::string>>{{"No Action", "noaction"},
                                                                {"Ink Tool", "ink"},
                                                                {"Eraser Tool", "eraser"},
                                                                {"Ink Again", "ink"}}));
    EXPECT_EQ(CalcLAMYManager::ShortcutForKey("ink"), ink);  // the first with the key
    // Keys match by exact case.
    EXPECT_FALSE(CalcLAMYManager::ShortcutForKey("Ink"));

    auto& defaults = core::UserDefaults::Standard();
    auto& manager = pens;
    defaults.Set("LAMYButton1Action", core::Value("ink"));
    defaults.Set("LAMYButton2Action", core::Value("eraser"));
    CalcLAMYManager::ApplyButtonShortcuts();
    EXPECT_EQ(manager.Button1Shortcut(), ink);
    EXPECT_EQ(manager.Button2Shortcut(), eraser);
    // A key nobody registered, or none at all: the buttons stay as they were.
    defaults.Set("LAMYButton1Action", core::Value("laser"));
    defaults.Remove("LAMYButton2Action");
    CalcLAMYManager::ApplyButtonShortcuts();
    EXPECT_EQ(manager.Button1Shortcut(), ink);
    EXPECT_EQ(manager.Button2Shortcut(), eraser);
    // A shortcut registered without a key is not what an absent or empty setting means.
    CalcLAMYManager::SetShortcuts({Make("Keyless", ""), none, ink, eraser});
    // Keyless stands first, so a plain search for "" would find it and put it on button 1. An
    // empty key has to count as no setting, like the absent one of button 2.
    defaults.Set("LAMYButton1Action", core::Value(""));
    CalcLAMYManager::ApplyButtonShortcuts();
    EXPECT_EQ(manager.Button1Shortcut(), ink);
    EXPECT_EQ(manager.Button2Shortcut(), eraser);
    EXPECT_FALSE(CalcLAMYManager::ShortcutForKey(""));
}

TEST_F(CalcLAMYManagerTest, StylusInfoIsDashesWithoutAPenAndEmptyForFactsThePenLacks) {
    auto info = CalcLAMYManager::StylusInfo();
    ASSERT_EQ(info.size(), 7u);
    for (const auto& [key, value] : info) EXPECT_EQ(value, "-") << key;

    // No hardware version and no serial are set. They must come out as "", which says that a pen
    // is there but lacks the fact, while "-" is kept for no pen.
    stylus::PenFacts pen;
    pen.friendlyName = "Tess";
    pen.modelFriendlyName = "Safari";
    pen.firmwareVersion = "2.1";
    pen.batteryLevel = 7;
    stylus::StylusDriver::Connect(pen);
    info = CalcLAMYManager::StylusInfo();
    // friendlyName fills both desc and name, and the battery level 7 becomes "7%".
    EXPECT_EQ(info, (std::map<std::string, std::string>{{"desc", "Tess"},
                                                        {"battery", "7%"},
                                                        {"firmwareV", "2.1"},
                                                        {"hardwareV", ""},
                                                        {"serial", ""},
                                                        {"model", "Safari"},
                                                        {"name", "Tess"}}));
    stylus::StylusDriver::Disconnect();
    EXPECT_EQ(CalcLAMYManager::StylusInfo().at("battery"), "-");
}

TEST(CalcLAMYManagerTexts, TheFiveOptionsHaveGermanTexts) {
    core::Localization::OverrideLanguage("de");
    const std::pair<const char*, const char*> texts[] = {{"No Action", "Keine Aktion"},
                                                         {"Select Tool", "Auswahlwerkzeug"},
                                                         {"Ink Tool", "Stiftwerkzeug"},
                                                         {"Eraser Tool", "Radierer"},
                                                         {"Choose Color", "Farbe wählen"}};
    for (const auto& [english, german] : texts)
        EXPECT_EQ(core::Localization::Tr(english, "LAMY shortcut"), german);
    // This test has no fixture to clear the language. The loop uses EXPECT, so a mismatch does not
    // skip this line.
    core::Localization::OverrideLanguage(std::nullopt);
}

}  // namespace
