/*
 * Values are published to the app group's store, then read back through the timeline provider as
 * the entries the widgets draw. The tables cover missing, undecodable and odd data, the copied
 * markers that add a short-lived first entry, the gallery's sample, and the sample's number
 * format. The provider finds the store through TALLIVO_HOME, so a table case that publishes sets
 * up its own home first, publishes next and asks for the timeline last. Otherwise one case's
 * values would leak into the next.
 */
#include "widgets/CalcWidgetTimelineProvider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ScopedLocale.h"
#include "tests/widgets/WidgetTestSupport.h"

namespace widgets {
namespace {

using shared::CalcHistoryLine;
using testing::GroupTest;

// Line i has its index as text, so Lines(3) holds "0", "1", "2" and a comparison shows which line
// was replaced or dropped.
std::vector<CalcHistoryLine> Lines(int n) {
    std::vector<CalcHistoryLine> lines;
    for (int i = 0; i < n; ++i) lines.push_back({"+", std::to_string(i), {}});
    return lines;
}

// The row expected in place of the tape line that was just copied.
const CalcHistoryLine kCopiedLine{"_COPIED", "COPIED", {}};

struct ProviderTest : GroupTest {
    CalcWidgetTimelineProvider provider;
    wk::Timeline<SimpleEntry> Timeline() { return provider.GetTimeline({}); }
    static wk::TimelineContext Preview() {
        wk::TimelineContext c;
        c.isPreview = true;
        return c;
    }
};

TEST_F(ProviderTest, PublishedDataBecomesEntries) {
    struct Case {
        const char* name;
        std::function<void(ProviderTest&)> publish;
        std::vector<CalcHistoryLine> lines;
        std::vector<std::string> mem;
    };
    // Undecodable or absent lines give one default line, whereas a published empty array stays
    // empty.
    const std::vector<CalcHistoryLine> fallback{CalcWidgetTimelineProvider::DefaultLine()};
    const std::vector<Case> cases{
        {"nothing published", [](ProviderTest&) {}, fallback, {}},
        {"undecodable lines",
         [](ProviderTest& t) {
             t.Suite()->Set(shared::kLastLines, core::Value::FromBytes("junk"));
         },
         fallback,
         {}},
        {"an empty array", [](ProviderTest& t) { t.PublishLines({}); }, {}, {}},
        {"a record without Len",
         [](ProviderTest& t) {
             // One incomplete highlight range spoils the whole published array: the default line
             // comes back, not the line without its highlight.
             core::Value::Dictionary hl{{"Pos", std::int64_t{0}}};
             core::Value::Dictionary line{
                 {"Op", ""}, {"Expr", "1"}, {"HlInfo", core::Value::Array{hl}}};
             auto bytes = core::PropertyList::EncodeBinary(core::Value::Array{line});
             t.Suite()->Set(shared::kLastLines, core::Value::FromBytes(bytes));
         },
         fallback,
         {}},
        {"memory \"\"",
         [](ProviderTest& t) { t.Suite()->Set(shared::kMemLines, ""); },
         fallback,
         {}},
        {"memory \"a\"",
         [](ProviderTest& t) { t.Suite()->Set(shared::kMemLines, "a"); },
         fallback,
         {"a"}},
        {"memory \"a\\nb\\n\"",
         [](ProviderTest& t) { t.Suite()->Set(shared::kMemLines, "a\nb\n"); },
         fallback,
         {"a", "b", ""}},
        {"memory as a number",
         [](ProviderTest& t) { t.Suite()->Set(shared::kMemLines, std::int64_t{5}); },
         fallback,
         {"5"}},
        {"memory with invalid UTF-8 (another program wrote the suite)",
         [](ProviderTest&) {
             // The text is encoded while valid and the byte 0xFF patched in afterwards, then
             // written straight to the file and not through the suite. The bad byte comes back as
             // U+FFFD, and the line break still splits the text.
             std::string xml = core::PropertyList::EncodeXml(
                 core::Value::Dictionary{{shared::kMemLines, "1#\n2"}});
             xml.replace(xml.find("1#"), 2, "1\xff");
             std::ofstream(*core::Paths::Group(shared::kAppGroup) / "defaults.plist",
                           std::ios::binary)
                 << xml;
         },
         fallback,
         {"1\xEF\xBF\xBD", "2"}},
        {"three lines", [](ProviderTest& t) { t.PublishLines(Lines(3)); }, Lines(3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's home for this case; it has to be in force before publish runs,
        // since the store is looked up there.
        core::testing::TempDir dir;
        core::testing::ScopedEnv h{"TALLIVO_HOME", dir.path().string()};
        c.publish(*this);
        auto t = Timeline();
        ASSERT_EQ(t.entries.size(), 1u);
        EXPECT_EQ(t.entries[0].LastLines, c.lines);
        EXPECT_EQ(t.entries[0].MemLines, c.mem);
        EXPECT_EQ(t.entries[0].Theme, "default");
        EXPECT_EQ(t.policy.kind, wk::ReloadPolicy::Kind::kAfter);
        // Without a marker the next reload is due two hours (7200 s) after the single entry.
        EXPECT_DOUBLE_EQ(t.policy.date, t.entries[0].date + 7200);
    }
}

TEST_F(ProviderTest, MarkersReplaceForOneSecond) {
    struct Case {
        const char* name;
        int lines;
        std::string mem;
        std::optional<core::Value> tape, memMarker;
        // The tape marker counts back from the newest line: index = lines - 1 - marker, so 0 on 16
        // lines gives 15 and 15 gives 0. The memory marker is the index itself, so 2 on four is
        // "3". A marker out of range replaces nothing.
        int replacedLine;  // index, or -1
        int replacedMem;   // index, or -1
    };
    // Text, real, boolean and data markers replace nothing, even where their value would read as a
    // valid index: just integers count.
    const std::vector<Case> cases{
        {"tape 0 on 16", 16, "", std::int64_t{0}, {}, 15, -1},
        {"tape 15 on 16", 16, "", std::int64_t{15}, {}, 0, -1},
        {"tape 16 on 16", 16, "", std::int64_t{16}, {}, -1, -1},
        {"tape -1 on 16", 16, "", std::int64_t{-1}, {}, -1, -1},
        {"memory 2 on four", 1, "1\n2\n3\n4", {}, std::int64_t{2}, -1, 2},
        {"memory 3 on one", 1, "1", {}, std::int64_t{3}, -1, -1},
        {"memory 0 on none", 1, "", {}, std::int64_t{0}, -1, -1},
        {"both", 3, "1\n2", std::int64_t{1}, std::int64_t{0}, 1, 0},
        {"text marker", 3, "1\n2", core::Value("0"), core::Value("0"), -1, -1},
        {"real marker", 3, "1\n2", core::Value(0.0), core::Value(1.0), -1, -1},
        {"boolean marker", 3, "1\n2", core::Value(false), core::Value(true), -1, -1},
        {"data marker", 3, "1\n2", core::Value::FromBytes("\0"), {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        core::testing::ScopedEnv h{"TALLIVO_HOME", dir.path().string()};
        PublishLines(Lines(c.lines));
        Suite()->Set(shared::kMemLines, c.mem);
        if (c.tape) Suite()->Set(shared::kCopiedToClipboard, *c.tape);
        if (c.memMarker) Suite()->Set(shared::kCopiedMemToClipboard, *c.memMarker);
        auto t = Timeline();
        // A marker that is present gives two entries whatever its type or range; the first may
        // then equal the second.
        ASSERT_EQ(t.entries.size(), 2u);
        const SimpleEntry &a = t.entries[0], &b = t.entries[1];
        std::vector<CalcHistoryLine> lines = Lines(c.lines);
        if (c.replacedLine >= 0) lines[c.replacedLine] = kCopiedLine;
        EXPECT_EQ(a.LastLines, lines);
        EXPECT_EQ(b.LastLines, Lines(c.lines));
        // Split by the provider's own code, so empty memory text gives an empty list here as it
        // does in the timeline.
        auto clean = CalcWidgetTimelineProvider::MakeEntry({}, c.mem, "").MemLines;
        auto marked = clean;
        if (c.replacedMem >= 0) marked[c.replacedMem] = "@COPIED";
        EXPECT_EQ(a.MemLines, marked);
        EXPECT_EQ(b.MemLines, clean);
        // The marked entry lasts one second, and the reload counts from the clean one.
        EXPECT_DOUBLE_EQ(b.date, a.date + 1);
        EXPECT_DOUBLE_EQ(t.policy.date, b.date + 7200);
    }
}

TEST_F(ProviderTest, GalleryShowsTheSampleUntilTheAppPublishedATheme) {
    PublishLines(Lines(2));
    // Thirteen lines mark the built-in sample, as two were published. A preview snapshot keeps to
    // the sample until a theme is stored; a placeholder keeps to it even then.
    EXPECT_EQ(provider.Placeholder({}).LastLines.size(), 13u);
    EXPECT_EQ(provider.Snapshot(Preview()).LastLines.size(), 13u);
    EXPECT_EQ(provider.Snapshot({}).LastLines, Lines(2));
    Suite()->Set(shared::kTheme, "dark");
    EXPECT_EQ(provider.Snapshot(Preview()).LastLines, Lines(2));
    EXPECT_EQ(provider.Snapshot(Preview()).Theme, "dark");
    EXPECT_EQ(provider.Placeholder({}).LastLines.size(), 13u);
    EXPECT_EQ(provider.Placeholder({}).Theme, "default");
}

TEST_F(ProviderTest, TheSampleFollowsTheLocaleSeparators) {
    struct Case {
        const char* locale;
        const char* line1;
        const char* line9;
        const char* result;
    };
    // The sample's lines use the locale's decimal and grouping separators, and the C locale has no
    // grouping. The memory numbers are the same in all three: "4567.15" keeps its point under
    // de_DE.
    for (Case c : {Case{"en_US.UTF-8", "cos(30)\u00D7sin(60)\u00D72.5", "1,061", "1,318"},
                   Case{"de_DE.UTF-8", "cos(30)\u00D7sin(60)\u00D72,5", "1.061", "1.318"},
                   Case{"C", "cos(30)\u00D7sin(60)\u00D72.5", "1061", "1318"}}) {
        SCOPED_TRACE(c.locale);
        core::ScopedLocale locale(c.locale);
        SimpleEntry s = CalcWidgetTimelineProvider::SampleEntry("default");
        ASSERT_EQ(s.LastLines.size(), 13u);
        EXPECT_EQ(s.LastLines[0].Expr, c.line1);
        EXPECT_EQ(s.LastLines[8].Expr, c.line9);
        EXPECT_EQ(s.LastLines[12].Expr, c.result);
        EXPECT_EQ(s.LastLines[12].Op, "=");
        EXPECT_EQ(s.MemLines, (std::vector<std::string>{"123", "4567.15", "789", "26"}));
    }
}

}  // namespace
}  // namespace widgets
