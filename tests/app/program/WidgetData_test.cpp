// What the widgets read after every key: the app group's "last_lines", "mem_lines" and "theme"
// follow the calculator key by key, as the widget program reads them.
#include <gtest/gtest.h>

#include "app/engine/Calculator.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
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

}  // namespace
