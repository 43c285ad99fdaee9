// What the widgets read after every key: the app group's "last_lines", "mem_lines" and "theme"
// follow the calculator key by key, as the widget program reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/engine/Calculator.h"
#include "app/program/AppState.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "shared/WidgetCenter.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;

class WidgetData : public AppFixture {};

TEST_F(WidgetData, FollowsEveryKey) {
    Launch();
    engine::Calculator reference;
    reference.Display.DisplayLimit = Calc().Display.DisplayLimit;
    reference.RunScript({"_CE"});
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"key.base._1", "_1"}, {"key.base._2", "_2"},    {"key.base.plus", "plus"},
        {"key.base._3", "_3"}, {"key.sci.sqrt", "sqrt"}, {"key.base.times", "times"},
        {"key.sci.(", "("},    {"key.base._4", "_4"},    {"key.base.minus", "minus"},
        {"key.base._1", "_1"}, {"key.sci.)", ")"},       {"key.base.=", "="},
        {"key.base._C", "_C"}, {"key.base._7", "_7"},
    };
    for (const auto& [id, op] : steps) {
        Run(std::string("tap ") + id);
        Run("wait 0.3");
        reference.RunScript({op});
        auto suite = core::UserDefaults::Suite(shared::kAppGroup);
        ASSERT_TRUE(suite);
        auto stored = suite->Object(shared::kLastLines);
        ASSERT_TRUE(stored && stored->AsData()) << id;
        const std::string& bytes = stored->AsData()->bytes;
        auto decoded = shared::HistoryLinesPlist::Decode(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(decoded) << id;
        auto expected =
            reference.History.LastLines(reference.Display, reference.Display.DisplayText(), 15);
        EXPECT_EQ(shared::HistoryLinesPlist::Encode(*decoded),
                  shared::HistoryLinesPlist::Encode(expected))
            << "after " << id;
        EXPECT_EQ(suite->String(shared::kTheme).value_or(""), "default");
    }
    EXPECT_EQ(Display(), reference.Display.DisplayText());
}

// The memory widget follows every way the memory changes, at once and with a reload of the
// widgets, and the state file keeps the registers soon after, before the program resigns.
TEST_F(WidgetData, MemoryFollowsEveryChange) {
    Launch();
    RunAll({"type 7*6=", "wait 0.5"});
    struct Step {
        const char* what;
        std::vector<std::string> lines;
        const char* memory;  // "mem_lines" after it, oldest first
    };
    const Step steps[] = {
        {"Ctrl+M", {"key ctrl+m"}, "42"},
        {"two taps on the display",
         {"type 5", "tap \"Display label\"", "tap \"Display label\""},
         "42\n5"},
        {"the display's menu",
         {"key ctrl+Backspace", "type 9", "longpress \"Display label\"", "wait 0.3",
          "tap editmenu.OnMenuMemorize"},
         "42\n5\n9"},
        {"the panel's Clear Memory", {"tap key.sci.M", "wait 0.5", "tap mempopover.button"}, ""},
        {"Ctrl+M again", {"key ctrl+m"}, "9"},
    };
    const auto stamp = shared::WidgetCenter::ReloadStampPath();
    ASSERT_TRUE(stamp);
    for (const Step& step : steps) {
        std::error_code ec;
        std::filesystem::remove(*stamp, ec);
        RunAll(step.lines);
        // Published in the turn of the change: no wait for a tape row to slide in.
        auto suite = core::UserDefaults::Suite(shared::kAppGroup);
        ASSERT_TRUE(suite);
        EXPECT_EQ(suite->String(shared::kMemLines).value_or("<none>"), step.memory) << step.what;
        EXPECT_TRUE(std::filesystem::exists(*stamp)) << step.what << ": the widgets not reloaded";
        Run("wait 3");
        auto state =
            nlohmann::json::parse(std::ifstream(*program::AppState::Location()), nullptr, false);
        ASSERT_TRUE(state.is_object()) << step.what;
        EXPECT_EQ(state["memory"]["memData"].size(), Calc().Memory.memData.size()) << step.what;
        Run("key Escape");
    }
}

}  // namespace
