// Hostile app-group data: every widget still draws, with the defaults, without a crash or hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <limits>

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/CalcWidgetTimelineProvider.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;
using core::Value;

// Bytes of a binary property list with d as its root, ready to be written as defaults.plist.
std::string Plist(Value::Dictionary d) {
    return core::PropertyList::EncodeBinary(Value(std::move(d)));
}

// Lines encoded just as a valid publication would be, so that the trouble lies in their content
// alone.
std::string LinesData(const std::vector<shared::CalcHistoryLine>& lines) {
    auto b = shared::HistoryLinesPlist::Encode(lines);
    return std::string(b.begin(), b.end());
}

// Writes the group's file directly, so content that the defaults API would not produce can be
// tested. File() works the path out on each call and thus follows the home set for the current
// case.
struct HostileDataTest : testing::GroupTest {
    fs::path File() { return *core::Paths::Group(shared::kAppGroup) / "defaults.plist"; }
    void Write(const std::string& bytes) { std::ofstream(File(), std::ios::binary) << bytes; }
};

// Each case leaves one bad defaults.plist in a home of its own; a timeline is then built from it
// and drawn by each widget in each of its families. Two cases aim at the read itself: opening a
// FIFO blocks while it has no writer, and /dev/zero never ends.
TEST_F(HostileDataTest, EveryWidgetDrawsTheDefaults) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    std::string random;
    // Noise that is the same in every run: the bytes start 0, 138, 25, since 7919 % 251 is 138 and
    // 15838 % 251 is 25.
    for (int i = 0; i < 4096; ++i) random += char((i * 7919) % 251);
    struct Case {
        const char* name;
        std::function<void(HostileDataTest&)> make;
        bool defaultTheme = true;  // the widgets draw the default theme's colours
    };
    const std::vector<Case> cases{
        {"not a property list", [](auto& t) { t.Write("hello"); }},
        {"a root array",
         [](auto& t) {
             t.Write(core::PropertyList::EncodeXml(Value::Array{1, 2}));
         }},
        {"lines as text",
         [](auto& t) {
             t.Write(Plist({{"last_lines", "12+3"}}));
         }},
        {"lines as random bytes",
         [&](auto& t) {
             t.Write(Plist({{"last_lines", Value::FromBytes(random)}}));
         }},
        {"a record missing a key",
         [](auto& t) {
             // Expr is the key left out.
             Value::Dictionary line{{"Op", "+"}, {"HlInfo", Value::Array{}}};
             t.Write(Plist({{"last_lines", Value::FromBytes(core::PropertyList::EncodeBinary(
                                               Value::Array{line}))}}));
         }},
        {"2 MiB of lines",
         [](auto& t) {
             // One line of 2,097,152 digits: well formed, but far longer than a widget can show.
             std::vector<shared::CalcHistoryLine> lines(1, {"+", std::string(2 << 20, '1'), {}});
             t.Write(Plist({{"last_lines", Value::FromBytes(LinesData(lines))}}));
         }},
        {"ranges at the ends of 64 bits",
         [&](auto& t) {
             // Position plus length overflows for {big, big} and {small, small}. The others start
             // before the text, lie past its end or have a negative length: "−5" has two
             // characters, so {3, 1} is outside.
             std::vector<shared::CalcHistoryLine> lines{
                 {"+", "12+345", {{big, big}, {small, small}, {-1, 2}}},
                 {"=", "\u22125", {{3, 1}, {0, 2}, {1, -4}}}};
             t.Write(Plist({{"last_lines", Value::FromBytes(LinesData(lines))}}));
         }},
        {"memory as a number",
         [](auto& t) {
             t.Write(Plist({{"mem_lines", std::int64_t{5}}}));
         }},
        {"memory as data",
         [](auto& t) {
             t.Write(Plist({{"mem_lines", Value::FromBytes("\xff\x00")}}));
         }},
        {"memory of 2 MiB",
         [](auto& t) {
             t.Write(Plist({{"mem_lines", std::string(2 << 20, '7')}}));
         }},
        {"an empty theme",
         [](auto& t) {
             t.Write(Plist({{"theme", ""}}));
         }},
        {"a theme that is a path",
         [](auto& t) {
             // Joined to a directory as it stands, this name would lead out of it.
             t.Write(Plist({{"theme", "../x"}}));
         }},
        {"an unknown theme",
         [](auto& t) {
             t.Write(Plist({{"theme", "nosuchtheme"}}));
         }},
        {"markers of every kind",
         [&](auto& t) {
             t.Write(Plist({{"mem_lines", "1\n2"},
                            {"copied_to_clipboard", Value::Array{1}},
                            {"copied_mem_to_clipboard", Value::Dictionary{{"a", 1}}}}));
         }},
        {"huge markers",
         [&](auto& t) {
             // Neither value names a line, and index arithmetic on them can overflow.
             t.Write(Plist({{"mem_lines", "1\n2"},
                            {"copied_to_clipboard", big},
                            {"copied_mem_to_clipboard", small}}));
         }},
        {"a FIFO", [](auto& t) { ASSERT_EQ(::mkfifo(t.File().c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](auto& t) { fs::create_symlink("/dev/zero", t.File()); }},
        {"20 MiB",
         [](auto& t) {
             t.Write(Plist({{"theme", std::string(20 << 20, 'x')}}));
         }},
    };
    const auto bundle = SumfieldWidgetsBundle::Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        core::testing::ScopedEnv h{"TALLIVO_HOME", dir.path().string()};
        // Runs after the home is set, since File() depends on it.
        c.make(*this);
        auto timeline = CalcWidgetTimelineProvider().GetTimeline({});
        ASSERT_FALSE(timeline.entries.empty());
        for (const SimpleEntry& e : timeline.entries) {
            // Two is the most that a case publishes, as "1\n2".
            EXPECT_LE(e.MemLines.size(), 2u);
            for (const auto& w : bundle.widgets)
                for (wk::Family f : w.families)
                    for (auto m : {wk::RenderingMode::kFullColor, wk::RenderingMode::kVibrant}) {
                        // Drawn in light at scale 1; the check is that drawing ends with a valid
                        // bitmap.
                        auto bmp = testing::RenderOf(w.kind, e, testing::Env(f, m, false, 1));
                        ASSERT_TRUE(bmp->IsValid());
                    }
            auto home = testing::RenderOf(
                "MemoryWidget", e,
                testing::Env(wk::Family::kSystemSmall, wk::RenderingMode::kFullColor));
            // Point (100, 4) at scale 2, near the top edge: the default theme's background shows
            // that a bad theme name did not get through.
            EXPECT_TRUE(testing::Near(home->PixelAt(2 * 100, 2 * 4), testing::Theme("AppBkg")));
        }
    }
}

}  // namespace
}  // namespace widgets
