/*
 * Gives control tests an environment of their own and short builders for theme lists. The fixture
 * points TALLIVO_HOME at a temporary folder, then reloads the defaults and resets the theme, so
 * settings written by one test do not reach the next. The builders nest: info goes into an option,
 * options go into a section.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "tests/platform/core/TempDir.h"

namespace controls::testing {

// A private defaults file, a layout machine of its own and no theme for every test.
class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest() : home_("TALLIVO_HOME", (tmp_.path() / "home").string()) {
        core::UserDefaults::ReloadStandard();
        ResetTheme();
    }
    ~ControlsTest() override {
        ResetTheme();
        core::UserDefaults::ReloadStandard();
    }

    // A folder inside the test's temporary folder.
    std::filesystem::path Folder(const std::string& name) {
        auto dir = tmp_.path() / name;
        std::filesystem::create_directories(dir);
        return dir;
    }
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns; an existing file is replaced.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static void WritePlist(const std::filesystem::path& file, const core::Value& value) {
        WriteFile(file, core::PropertyList::EncodeXml(value));
    }

  private:
    // Declared before home_, whose initialiser takes its path from this folder; swapped, it would
    // read a member not yet built.
    core::testing::TempDir tmp_;
    core::testing::ScopedEnv home_;
    layout::LayoutMachine layoutMachine_;
};

// A theme list option.
inline core::Value ThemeOption(const std::string& value, std::optional<core::Value> info) {
    core::Value::Dictionary d{{"desc", core::Value(value)}, {"value", core::Value(value)}};
    if (info) d["info"] = *info;
    return core::Value(d);
}

inline core::Value Section(core::Value::Array opts) {
    return core::Value(core::Value::Dictionary{{"opts", core::Value(std::move(opts))}});
}

inline core::Value Shadows(bool on) {
    return core::Value(core::Value::Dictionary{{"shadows", core::Value(on)}});
}

}  // namespace controls::testing
