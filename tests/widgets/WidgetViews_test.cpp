// The four widgets drawn from published data: what the laid-out tree shows and a few pixels.
#include <gtest/gtest.h>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/Calculator.h"
#include "app/engine/ParseNumberText.h"
#include "app/program/AppState.h"
#include "platform/core/Localization.h"
#include "platform/core/ScopedLocale.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/CalcWidgetTimelineProvider.h"
#include "widgets/LastCalculationWidgetView.h"

namespace widgets {
namespace {

using shared::CalcHistoryLine;
using wk::Family;
using wk::RenderingMode;

// Kinds as the bundle names them; Config looks a widget up by this text.
constexpr const char* kLast = "LastCalculationWidget";
constexpr const char* kMemory = "MemoryWidget";
const gfx::Color kWhite = gfx::Color::White(1);

struct WidgetViewsTest : testing::GroupTest {
    // The C locale gives a decimal point and no grouping, wherever the tests run.
    core::ScopedLocale locale{"C"};
    // Takes the whole route: AppState writes the calculator's data to the app group, and the
    // provider reads it back. The first entry is the one a widget would draw at once; at() throws
    // should there be none.
    SimpleEntry Published(engine::Calculator& calc) {
        program::AppState state;
        state.RegisterCalculator(&calc);
        state.UpdateWidgetData(false);
        return CalcWidgetTimelineProvider().GetTimeline({}).entries.at(0);
    }
    // Builds the entry directly, without the store, so that a test can draw lines of its choice.
    static SimpleEntry WithLines(std::vector<CalcHistoryLine> lines, std::string mem = "") {
        return CalcWidgetTimelineProvider::MakeEntry(std::move(lines), mem, "default");
    }
    // The texts of a dump, in order, without the operation column's empty texts.
    static std::vector<std::string> Texts(const wk::LayoutDump& d) {
        // Empty texts are kept: the list expected for the lock screen contains them.
        std::vector<std::string> out;
        for (auto* t : d.Texts()) out.push_back(t->text);
        return out;
    }
};

TEST_F(WidgetViewsTest, AnEmptyTapeShowsTheEmptyStateFillersAndAWholeDisc) {
    engine::Calculator calc;
    SimpleEntry e = Published(calc);
    auto home =
        testing::DumpOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    // With an empty tape the home widget shows a message and no rows.
    EXPECT_EQ(Texts(home), (std::vector<std::string>{"No results yet in", "Tallivo"}));
    EXPECT_TRUE(
        testing::Near(home.FindText("Tallivo")->runs[0].color, testing::Theme("AppTextHl")));
    auto lock = testing::DumpOf(
        kLast, e, testing::Env(Family::kAccessoryRectangular, RenderingMode::kVibrant));
    // Three rows of operation and expression, with "0" in the newest.
    EXPECT_EQ(Texts(lock), (std::vector<std::string>{"", "", "", "", "", "0"}));
    auto circle = testing::DumpOf(
        kLast, e, testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant));
    EXPECT_EQ(Texts(circle), (std::vector<std::string>{"0"}));
    // Nothing is cut out of the disc without an operation.
    for (const auto& i : circle.items) EXPECT_FALSE(i.inMask);
}

TEST_F(WidgetViewsTest, ACalculationShowsItsRowsWithTheResultLarger) {
    engine::Calculator calc;
    calc.RunScript({"_1", "_2", "plus", "_3", "="});
    SimpleEntry e = Published(calc);
    auto d =
        testing::DumpOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    auto texts = d.Texts();
    ASSERT_EQ(texts.size(), 10u);  // five rows of operation and expression
    // Row r, counted from 0, has its operation at 2r and its expression at 2r + 1, so 9 is the
    // last row's expression, the result, and 7 the one above it.
    const auto* result = texts[9];
    EXPECT_EQ(result->text, "15");
    const auto* row = texts[7];
    // The size is checked as a ratio to the row above, so the test holds for another base size.
    EXPECT_NEAR(result->runs[0].fontSize, row->runs[0].fontSize * 1.33, 1e-9);
    EXPECT_EQ(result->runs[0].weight, 600);
    EXPECT_TRUE(testing::Near(result->runs[0].color, testing::Theme("DisplayText")));
    EXPECT_TRUE(testing::Near(texts[8]->runs[0].color, testing::Theme("AppTextHl")));
    // The rows above the calculation are blank fillers.
    EXPECT_EQ(texts[1]->text, "");
}

TEST_F(WidgetViewsTest, LongTapesShowTheirNewestLines) {
    // 15 operations and the open 5 make 16 lines, exactly what is published at most; 40 make 41,
    // of which the newest 16 remain.
    for (int count : {15, 40}) {
        SCOPED_TRACE(count);
        engine::Calculator calc;
        calc.History.SetZeroLevelLimit(0);
        for (int i = 0; i < count; ++i) calc.RunScript({"_" + std::to_string(i % 10), "plus"});
        calc.RunScript({"_5"});
        SimpleEntry e = Published(calc);
        ASSERT_EQ(e.LastLines.size(), 16u);
        for (auto [family, rows] :
             {std::pair{Family::kSystemSmall, 5}, std::pair{Family::kSystemLarge, 12}}) {
            // The dump needs a name: Texts() returns pointers into it, which would dangle after a
            // temporary.
            const auto textsDump =
                testing::DumpOf(kLast, e, testing::Env(family, RenderingMode::kFullColor));
            auto texts = textsDump.Texts();
            ASSERT_EQ(texts.size(), size_t(rows) * 2);
            for (int r = 0; r < rows; ++r)
                EXPECT_EQ(texts[r * 2 + 1]->text, e.LastLines[16 - rows + r].Expr);
        }
    }
}

TEST_F(WidgetViewsTest, ALongLineIsCutInsideItsFrame) {
    SimpleEntry e = WithLines({{"+", "123456789\u00D7123456789\u00D7123456", {}}, {"=", "1", {}}});
    const auto textsDump =
        testing::DumpOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    auto texts = textsDump.Texts();
    // Two lines fill the last two of five rows, so the long one is row 3, at texts 6 and 7.
    const auto* op = texts[6];
    const auto* line = texts[7];
    EXPECT_EQ(op->text, "+");
    EXPECT_TRUE(line->truncated);
    EXPECT_GE(line->frame.X(), op->frame.X() + 20);  // clear of the operation column
    // The tile is 170 wide with a margin of 16, so the text must end by 154; 1e-9 absorbs
    // rounding.
    EXPECT_LE(line->frame.MaxX(), 170 - 16 + 1e-9);
}

TEST_F(WidgetViewsTest, MarkersSeparatorsAndErrors) {
    // Three lines take rows 2 to 4, which puts the separator at texts 4 and 5, the error at 7 and
    // the copied row at 8 and 9. The memory text ends in "Error", its newest entry.
    SimpleEntry e = WithLines(
        {{"_LINE", "———", {{0, 1}}}, {"+", "Error", {}}, {"_COPIED", "COPIED", {}}}, "1\nError");
    auto d =
        testing::DumpOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    auto texts = d.Texts();
    // Separator: no operation, TapeLine, its range still highlighted.
    EXPECT_EQ(texts[4]->text, "");
    EXPECT_EQ(texts[5]->text, "———");
    // Range {0, 1} covers the first dash alone, so the row splits into a highlighted run and a
    // plain one.
    EXPECT_TRUE(testing::Near(texts[5]->runs[0].color, testing::Theme("AppTextHl")));
    EXPECT_TRUE(testing::Near(texts[5]->runs[1].color, testing::Theme("TapeLine")));
    EXPECT_EQ(texts[7]->text, "Error");
    // Copied: the arrow, a space and the text, all in the highlight colour, no operation.
    EXPECT_EQ(texts[8]->text, "");
    ASSERT_EQ(texts[9]->runs.size(), 3u);
    EXPECT_TRUE(texts[9]->runs[0].symbol);
    for (const auto& r : texts[9]->runs)
        EXPECT_TRUE(testing::Near(r.color, testing::Theme("AppTextHl")));
    // The lock screen and the circle show the marker the same way, in their own colours.
    const auto lockDump = testing::DumpOf(
        kLast, e, testing::Env(Family::kAccessoryRectangular, RenderingMode::kVibrant));
    auto lock = lockDump.Texts();
    EXPECT_EQ(lock[4]->text, "");
    EXPECT_TRUE(lock[5]->runs[0].symbol);
    // The symbol adds no character to the text, which therefore begins with the space.
    EXPECT_EQ(lock[5]->text, " COPIED");
    auto circle = testing::DumpOf(
        kLast, e, testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant));
    // The circle leaves the operation out altogether for a marker.
    ASSERT_EQ(circle.Texts().size(), 1u);
    EXPECT_TRUE(circle.Texts()[0]->runs[0].symbol);
    auto mem =
        testing::DumpOf(kMemory, e, testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    // The newest memory entry comes first, and an error is shown as it stands.
    EXPECT_EQ(Texts(mem)[0], "Error");
}

TEST_F(WidgetViewsTest, HighlightsSplitByCharacterAndHostileRangesAreClipped) {
    const gfx::Font f = gfx::Font::System(12);
    // Black and white are easy to tell apart, so a run's colour says whether it is highlighted.
    const gfx::Color text = gfx::Color::Black(), hl = gfx::Color::White(1);
    struct Case {
        std::string expr;
        // Position and length, counted in characters and not in bytes.
        std::vector<shared::CalcHLItem> ranges;
        std::vector<std::pair<std::string, bool>> runs;  // text, highlighted
    };
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    // Ranges are worked off in the order given, each from where the last one stopped. On "abcd",
    // {2, 2} reaches the end, so {0, 3} after it adds nothing; {1, 2} then {2, 2} leaves just "d"
    // for the second. Parts outside the text are clipped: {-2, 3} covers positions -2 to 0 and
    // keeps "a". Ranges that are empty after clipping vanish, and an empty text still gives one
    // run.
    const std::vector<Case> cases{
        {"12+345", {{0, 2}, {3, 3}}, {{"12", true}, {"+", false}, {"345", true}}},
        {"12+345", {}, {{"12+345", false}}},
        {"\u22125", {{1, 1}}, {{"\u2212", false}, {"5", true}}},
        {"1.061", {{1, 1}}, {{"1", false}, {".", true}, {"061", false}}},
        {"abc", {{1, 100}}, {{"a", false}, {"bc", true}}},
        {"abc", {{big, big}, {small, small}}, {{"abc", false}}},
        {"abc", {{-2, 3}}, {{"a", true}, {"bc", false}}},
        {"abcd", {{2, 2}, {0, 3}}, {{"ab", false}, {"cd", true}}},
        {"abcd", {{1, 2}, {2, 2}}, {{"a", false}, {"bc", true}, {"d", true}}},
        {"abc", {{2, -1}}, {{"abc", false}}},
        {"", {{0, 1}}, {{"", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        auto runs =
            LastCalculationWidgetView::HighlightedText(c.expr, c.ranges, f, text, hl, false);
        std::string whole;
        // The loop indexes both lists, so a wrong count has to stop here.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].first);
            EXPECT_EQ(runs[i].color == hl, c.runs[i].second);
            whole += runs[i].text;
        }
        // Joined again, the runs give the expression: no character is lost or drawn twice.
        EXPECT_EQ(whole, c.expr);
    }
}

TEST_F(WidgetViewsTest, TheLockScreenUsesItsFixedColoursAndFonts) {
    SimpleEntry e = WithLines({{"", "12", {}}, {"+", "3", {}}, {"=", "15", {}}});
    for (RenderingMode mode :
         {RenderingMode::kVibrant, RenderingMode::kAccented, RenderingMode::kFullColor}) {
        const auto textsDump =
            testing::DumpOf(kLast, e, testing::Env(Family::kAccessoryRectangular, mode));
        auto texts = textsDump.Texts();
        ASSERT_EQ(texts.size(), 6u);
        // The last line is white in each mode; the others are blue in full colour and grey
        // otherwise.
        const gfx::Color other =
            mode == RenderingMode::kFullColor ? WidgetColors::Blue() : WidgetColors::Grey();
        EXPECT_TRUE(testing::Near(texts[1]->runs[0].color, other));
        EXPECT_TRUE(testing::Near(texts[5]->runs[0].color, kWhite));
        // Three lines fill the three rows: text 1 is the oldest line, text 5 the result.
        EXPECT_DOUBLE_EQ(texts[1]->runs[0].fontSize, 15);
        EXPECT_EQ(texts[1]->runs[0].weight, 400);
        EXPECT_EQ(texts[5]->runs[0].weight, 600);
    }
    auto d = testing::DumpOf(kLast, e,
                             testing::Env(Family::kAccessoryRectangular, RenderingMode::kVibrant));
    int backgrounds = 0;
    // The comparison adds 1 for each match; two backgrounds would lie on top of each other.
    for (const auto& i : d.items) backgrounds += i.kind == "accessoryBackground";
    EXPECT_EQ(backgrounds, 1);
}

TEST_F(WidgetViewsTest, MemoryShowsTheNewestFiveNewestFirst) {
    // Memory text lists the oldest first; the widget shows it reversed and stops after five, so
    // "1" to "7" gives 7 to 3. Fewer entries are filled up with "0".
    for (auto [mem, shown] : {std::pair<std::string, std::vector<std::string>>{
                                  "a\nb\nc\nd\ne", {"e", "d", "c", "b", "a"}},
                              {"1\n2\n3\n4\n5\n6\n7", {"7", "6", "5", "4", "3"}},
                              {"x", {"x", "0", "0", "0", "0"}}}) {
        SCOPED_TRACE(mem);
        SimpleEntry e = WithLines({}, mem);
        auto d = testing::DumpOf(kMemory, e,
                                 testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
        auto texts = Texts(d);
        ASSERT_EQ(texts.size(), 6u);
        // In full colour the label is the sixth and last text; in vibrant mode the header comes
        // first.
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5), shown);
        EXPECT_EQ(texts[5], "MEMORY");
        EXPECT_EQ(d.url, "sumvio://ui.openmem");
        auto vibrant = testing::DumpOf(kMemory, e,
                                       testing::Env(Family::kSystemSmall, RenderingMode::kVibrant));
        EXPECT_EQ(Texts(vibrant)[0], "Memory");
        EXPECT_EQ(vibrant.url, "sumvio://ui.openmem");
    }
    // Without memory the vibrant widget shows a message, not five zeros.
    SimpleEntry none = WithLines({}, "");
    auto vibrant =
        testing::DumpOf(kMemory, none, testing::Env(Family::kSystemSmall, RenderingMode::kVibrant));
    EXPECT_EQ(Texts(vibrant), (std::vector<std::string>{"No memorized numbers yet."}));
}

// The one-second copied row fits its widget whole, in English and German.
TEST_F(WidgetViewsTest, TheCopiedRowFitsWhole) {
    for (const char* language : {"en", "de"}) {
        // The override is global and stays until it is reset below; the checks in between are all
        // EXPECT, so a failure does not skip the reset.
        core::Localization::OverrideLanguage(language);
        const std::string copied = core::Localization::Tr("COPIED", "desktop widget");
        SimpleEntry e = WithLines({{"+", "12", {}}, {"=", "12", {}}, {"_COPIED", copied, {}}});
        for (Family family : {Family::kSystemSmall, Family::kSystemMedium, Family::kSystemLarge,
                              Family::kAccessoryRectangular})
            for (RenderingMode mode : {RenderingMode::kFullColor, RenderingMode::kVibrant}) {
                SCOPED_TRACE(std::string(language) + " " + std::string(wk::FamilyName(family)) +
                             " " + std::string(wk::RenderingModeName(mode)));
                const auto d = testing::DumpOf(kLast, e, testing::Env(family, mode));
                const auto* row = d.Texts().back();
                // Searched for and not compared, as the row's text has the space after the arrow
                // in front.
                EXPECT_NE(row->text.find(copied), std::string::npos) << row->text;
                EXPECT_FALSE(row->truncated) << row->text;
            }
    }
    core::Localization::OverrideLanguage(std::nullopt);
}

// The vibrant memory widget's header keeps clear of the widget's rounded corner.
TEST_F(WidgetViewsTest, TheVibrantMemoryHeaderIsInset) {
    SimpleEntry e = WithLines({}, "1\n2");
    const auto d =
        testing::DumpOf(kMemory, e, testing::Env(Family::kSystemSmall, RenderingMode::kVibrant));
    const auto* header = d.Texts().front();
    ASSERT_EQ(header->text, "Memory");
    const gfx::Size widget = wk::FamilySize(Family::kSystemSmall);
    // The header has to stay at least 12 points from the right edge and 8 from the top.
    EXPECT_LE(header->frame.MaxX(), widget.width - 12);
    EXPECT_GE(header->frame.Y(), 8);
}

// Every widget that shows a number shows it whole: rounded, or in scientific form, for the
// characters its box holds, as the display would show the published number in as many.
TEST_F(WidgetViewsTest, NumbersAreRoundedToTheirBoxNeverCut) {
    // Counts UTF-8 characters: continuation bytes have 10 as their top two bits and are left out,
    // so "−5" is four bytes but two characters.
    auto characters = [](const std::string& text) {
        return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    };
    // 176/7 and the division by 3 give endless fractions, and 3000! has the four-digit exponent
    // 9130, which leaves less room for digits.
    const std::vector<std::vector<std::string>> scripts = {
        {"_1", "_7", "_6", "div", "_7", "="},
        {"_3", "_0", "_0", "_0", "factorial"},
        {"_1", "minus", "_2", "div", "_3", "="},
    };
    for (const auto& script : scripts) {
        engine::Calculator calc;
        calc.Display.DisplayLimit = 24;  // the scientific keypad's
        calc.RunScript(script);
        SimpleEntry last = Published(calc);
        const std::string published = calc.Display.DisplayText();
        SCOPED_TRACE(published);
        // With 12 characters or fewer the widgets might have nothing to round.
        ASSERT_GT(characters(published), 12);
        // Read from the published text, because the widgets know no further digits.
        const num::BigFloat value = engine::ParseNumberText(published);
        // One plain row and one marked with a leading "@", so both kinds of memory row are
        // checked.
        const SimpleEntry memory = WithLines({}, published + "\n@" + published);
        for (const auto& w : SumfieldWidgetsBundle::Make().widgets) {
            for (Family f : w.families) {
                for (RenderingMode m : {RenderingMode::kFullColor, RenderingMode::kVibrant}) {
                    SCOPED_TRACE(w.kind + " " + std::string(wk::FamilyName(f)) + " " +
                                 std::string(wk::RenderingModeName(m)));
                    const auto d = testing::DumpOf(w.kind, w.kind == kMemory ? memory : last,
                                                   testing::Env(f, m));
                    int numbers = 0;
                    for (const auto* t : d.Texts()) {
                        EXPECT_FALSE(t->truncated) << t->text;
                        // The marked memory row leads with its arrow and a space.
                        const std::string text =
                            t->text.starts_with(" ") ? t->text.substr(1) : t->text;
                        // Labels and operation signs do not parse as numbers; texts of one or two
                        // characters, such as a filler "0", are passed over too.
                        if (engine::ParseNumberText(text).IsNaN() || characters(text) < 3) continue;
                        ++numbers;
                        // The expected text uses as many characters as the widget did, so the test
                        // needs no knowledge of the box sizes. A number cut where it should have
                        // been rounded up still fails.
                        EXPECT_EQ(text, engine::CalcDispNumber(
                                            value, 12,
                                            engine::RoundingRule::kToNearestOrAwayFromZero, false)
                                            .Text(characters(text)));
                    }
                    // Guards against passing with no number found; the other widgets need not show
                    // one.
                    if (w.kind == kLast || w.kind == kMemory) {
                        EXPECT_GT(numbers, 0);
                    }
                }
            }
        }
    }
}

// --- pixels ---------------------------------------------------------------------------------

TEST_F(WidgetViewsTest, EveryWidgetInEveryFamilyAndModeDrawsInLightAndDark) {
    const SimpleEntry sample = CalcWidgetTimelineProvider::SampleEntry("default");
    for (const auto& w : SumfieldWidgetsBundle::Make().widgets) {
        for (Family f : w.families) {
            for (RenderingMode m :
                 {RenderingMode::kFullColor, RenderingMode::kAccented, RenderingMode::kVibrant}) {
                for (bool dark : {false, true}) {
                    SCOPED_TRACE(w.kind + " " + std::string(wk::FamilyName(f)) + " " +
                                 std::string(wk::RenderingModeName(m)) +
                                 (dark ? " dark" : " light"));
                    auto bmp = testing::RenderOf(w.kind, sample, testing::Env(f, m, dark));
                    ASSERT_TRUE(bmp->IsValid());
                    const gfx::Size s = wk::FamilySize(f);
                    // Pixel (0, 0) lies outside the rounded outline, so it has to be fully
                    // transparent. The rectangular accessory is not held to this.
                    if (f != Family::kAccessoryRectangular) {
                        EXPECT_EQ(bmp->PixelAt(0, 0).a, 0);  // the rounded corner
                    }
                    // The theme's background is not expected of accessories or in vibrant mode.
                    const bool themed = !wk::IsAccessory(f) && m != RenderingMode::kVibrant;
                    // At scale 2, x = width is the middle of the tile and y = 4 is two points
                    // down.
                    if (themed) {
                        // Inside the tile, clear of any text: the theme's background.
                        auto inside = bmp->PixelAt(int(s.width), 4);
                        EXPECT_TRUE(testing::Near(inside, testing::Theme("AppBkg", dark)));
                    }
                }
            }
        }
    }
}

TEST_F(WidgetViewsTest, TheMemoryBarAndTheVibrantResultRow) {
    SimpleEntry e = WithLines({{"+", "1", {}}, {"=", "1", {}}}, "5");
    auto mem = testing::RenderOf(kMemory, e,
                                 testing::Env(Family::kSystemSmall, RenderingMode::kFullColor));
    // The pixel is 20 points from the left and 3 above the bottom of the 170-point tile; 22 above
    // the bottom the bar has ended.
    EXPECT_TRUE(testing::Near(mem->PixelAt(40, 2 * (170 - 3)), testing::Theme("AppTextHl")));
    EXPECT_FALSE(testing::Near(mem->PixelAt(40, 2 * (170 - 22)), testing::Theme("AppTextHl")));
    auto small =
        testing::RenderOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kVibrant));
    // Laid out with the same entry and environment as the bitmap, so the row's middle can be taken
    // from here.
    auto d = testing::DumpOf(kLast, e, testing::Env(Family::kSystemSmall, RenderingMode::kVibrant));
    const auto* result = d.Texts().back();
    // Just right of the operation column, inside the row: white at 25 % over nothing.
    auto px = small->PixelAt(int(2 * (16 + 4 + 15 + 4)), int(2 * result->frame.MidY()));
    EXPECT_NEAR(px.a, 0.25, 0.02);
    // Red stays 1 at a quarter of the opacity: PixelAt gives colours that are not multiplied by
    // alpha.
    EXPECT_NEAR(px.r, 1, 0.02);
}

TEST_F(WidgetViewsTest, TheCircularHoleOpensOnlyForAnOperation) {
    struct Case {
        std::string op;
        bool hole;
    };
    // Empty, blank and marker operations keep the disc whole.
    for (Case c : {Case{"+", true}, Case{"=", true}, Case{"", false}, Case{" ", false},
                   Case{"_LINE", false}, Case{"_COPIED", false}}) {
        SCOPED_TRACE(c.op);
        SimpleEntry e = WithLines({{c.op, "3", {}}});
        auto bmp = testing::RenderOf(
            kLast, e, testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant));
        // Centre top of the disc, where the hole opens (left of the operation symbol).
        auto px = bmp->PixelAt(2 * 36 - 2 * 12, 2 * 8);
        // A hole is fully transparent, the disc itself 20 % opaque.
        EXPECT_NEAR(px.a, c.hole ? 0 : 0.2, 0.02);
    }
}

TEST_F(WidgetViewsTest, TheShortcutFaces) {
    SimpleEntry e = WithLines({});
    auto ac = testing::RenderOf("ClearCalculatorWidget", e,
                                testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant));
    auto acDump =
        testing::DumpOf("ClearCalculatorWidget", e,
                        testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant));
    EXPECT_EQ(acDump.url, "sumvio://command.typed?type=C");
    // Counts nearly white pixels in the middle instead of testing a single one, as the exact
    // outline depends on the font.
    int white = 0;
    for (int y = 60; y < 84; ++y)
        for (int x = 50; x < 94; ++x) white += testing::Near(ac->PixelAt(x, y), kWhite, 0.05);
    EXPECT_GT(white, 20);

    // Worked example at 58 × 58: centres and font sizes.
    const auto& c = testing::Config("OpenCalcWidget");
    wk::Environment env = testing::Env(Family::kAccessoryCircular, RenderingMode::kVibrant);
    // Made directly, so that the size is the example's 58 × 58 and not the one FamilySize gives.
    wk::Renderer r(env, {58, 58});
    auto d = r.Dump(c.content(e, env));
    EXPECT_EQ(d.url, "");
    struct Sign {
        const char* text;
        double x, y, size;
        bool inMask;
    };
    // The signs stand 19.6 apart both ways: 19.2 + 19.6 = 38.8 and 17.46 + 19.6 = 37.06. The
    // multiplication sign is drawn at 39.2, 1.4 times the others' 28, and its centre is 5.6 higher
    // than that of "=". The first three are cut out of the backdrop, while "=" is drawn on it.
    for (Sign s : {Sign{"+", 19.2, 17.46, 28, true}, Sign{"\u00F7", 38.8, 17.46, 28, true},
                   Sign{"\u2A2F", 19.2, 31.46, 39.2, true}, Sign{"=", 38.8, 37.06, 28, false}}) {
        SCOPED_TRACE(s.text);
        const auto* t = d.FindText(s.text);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->frame.MidX(), s.x, 1e-6);
        EXPECT_NEAR(t->frame.MidY(), s.y, 1e-6);
        EXPECT_NEAR(t->runs[0].fontSize, s.size, 1e-9);
        EXPECT_EQ(t->inMask, s.inMask);
    }
    auto bmp = r.Render(c.content(e, env));
    // Takes points and turns them into pixels at the environment's scale of 2.
    auto at = [&](double x, double y) { return bmp->PixelAt(int(x * 2), int(y * 2)); };
    EXPECT_EQ(at(19.2, 17.46).a, 0);  // inside the "+"
    // The "÷": some of it is cut out near its centre.
    bool holeInDivide = false;
    // Half a point is one pixel, so this searches 3 points to each side of the centre; one
    // transparent pixel is enough, wherever the font puts the dots and the bar.
    for (double dy = -3; dy <= 3; dy += 0.5)
        for (double dx = -3; dx <= 3; dx += 0.5) holeInDivide |= at(38.8 + dx, 17.46 + dy).a == 0;
    EXPECT_TRUE(holeInDivide);
    // The centre of "=" falls between its bars, so the sample is taken 1.8 points higher.
    EXPECT_TRUE(testing::Near(at(38.8, 37.06 - 1.8), kWhite, 0.05));  // the "=" upper bar
    EXPECT_NEAR(at(29, 8).a, 0.2, 0.02);                              // backdrop between the signs
}

}  // namespace
}  // namespace widgets
