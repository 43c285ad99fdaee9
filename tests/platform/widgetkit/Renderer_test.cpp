/*
 * Checks layout, text fitting and drawing of widget views through Renderer. Layout and text tests
 * go through Lay, which dumps the placed items with their frames, text runs and line counts, so
 * numbers can be compared without reading pixels. Drawing tests call Render and sample the bitmap,
 * where coordinates are pixels and so depend on the environment's scale. Frames are worked out by
 * hand from the proposed size, with the content centred unless an alignment or a reader says
 * otherwise.
 */
#include "platform/widgetkit/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Bitmap.h"

namespace wk {
namespace {

using gfx::Color;
using gfx::Font;
using gfx::Rect;
using gfx::Size;

constexpr double kInf = View::kInfinity;

Environment Env(Family f = Family::kSystemSmall, double scale = 1) {
    return {f, RenderingMode::kFullColor, false, scale};
}

// The laid-out tree of a view filling an unclipped, margin-less area of `size`.
LayoutDump Lay(const View& v, Size size) {
    return Renderer(Env(Family::kAccessoryRectangular), size, false).Dump(v);
}

View Box(double w, double h, Color c = Color::Black()) {
    return View::Color(c).Frame(w, h);
}

void ExpectFrame(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.X(), x, 1e-6);
    EXPECT_NEAR(r.Y(), y, 1e-6);
    EXPECT_NEAR(r.Width(), w, 1e-6);
    EXPECT_NEAR(r.Height(), h, 1e-6);
}

// A stack first adds up what its children need and the spacing between them, then flexible
// children divide what is left. The result is centred in the area, even when it is larger than the
// area and so starts at a negative position.
TEST(WidgetLayout, StacksShareTheirLengthByFlexibility) {
    struct Case {
        const char* name;
        View view;
        Size size;
        std::vector<Rect> frames;  // of the filled shapes, in order
    };
    const Color red = Color::Rgb(255, 0, 0);
    // Some of the sums: 10 + 8 + 10 = 28 is centred in 100 at 36, and the next box starts at 36 +
    // 10 + 8 = 54. Two spacers share 100 - 20 = 80, so the boxes sit at 40 and 40 + 10 + 40 = 90.
    // With a minimum of 30 the row needs 60 + 30 + 60 = 150, so it starts at (100 - 150) / 2 =
    // -25. Padding of -5 and -6 makes 50 into 61. The offset box is drawn at 45 + 7 and 40 - 3,
    // while its neighbour stays at 50.
    const std::vector<Case> cases{
        {"fixed children are centred with 8 between them",
         View::VStack({Box(10, 10), Box(20, 10)}),
         {100, 100},
         {{45, 36, 10, 10}, {40, 54, 20, 10}}},
        {"spacers take the rest and put no spacing beside them",
         View::VStack({Box(10, 10), View::Spacer(), Box(10, 10)}),
         {100, 100},
         {{45, 0, 10, 10}, {45, 90, 10, 10}}},
        {"two spacers share equally",
         View::HStack({View::Spacer(), Box(10, 10), View::Spacer(), Box(10, 10)}),
         {100, 20},
         {{40, 5, 10, 10}, {90, 5, 10, 10}}},
        {"a spacer keeps its minimum",
         View::HStack({Box(60, 10), View::Spacer(30), Box(60, 10)}, std::nullopt),
         {100, 20},
         {{-25, 5, 60, 10}, {65, 5, 60, 10}}},
        {"an explicit spacing replaces the default",
         View::HStack({Box(10, 10), Box(10, 10)}, 2),
         {100, 20},
         {{39, 5, 10, 10}, {51, 5, 10, 10}}},
        {"a maximum frame takes the smaller of proposal and maximum",
         View::VStack({View::Color(red).MaxFrame(30, 40), View::Color(red).MaxFrame(kInf, kInf)},
                      0),
         {100, 100},
         {{35, 0, 30, 40}, {0, 40, 100, 60}}},
        {"negative padding reaches beyond the room given",
         View::Color(red).Padding(gfx::Insets{-5, 0, -6, 0}),
         {100, 50},
         {{0, -5, 100, 61}}},
        {"an offset moves only the drawing",
         View::VStack({Box(10, 10).Offset(7, -3), Box(10, 10)}, 0),
         {100, 100},
         {{52, 37, 10, 10}, {45, 50, 10, 10}}},
        {"a geometry reader takes the whole proposal",
         View::GeometryReader([](Size s) { return Box(s.width / 2, s.height / 4); }),
         {80, 40},
         {{0, 0, 40, 10}}},
        {"layered stacks propose their whole size and align",
         View::ZStack({View::Color(red), Box(10, 10)}, Alignment::TopLeading()),
         {50, 30},
         {{0, 0, 50, 30}, {0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDump d = Lay(c.view, c.size);
        // A wrong count ends the whole test here, before the loop could index past the items;
        // later cases are then not run.
        ASSERT_EQ(d.items.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Rect& f = c.frames[i];
            ExpectFrame(d.items[i].frame, f.X(), f.Y(), f.Width(), f.Height());
        }
    }
}

TEST(WidgetLayout, ADesktopTapeOf155HasTheRowsAndGapsItsFormulaSays) {
    // Five rows: four of s, a result row of 1.33 s, four gaps of 9 filling 155.
    const double s = (155 - 4 * 9) / (4 + 1.33);
    std::vector<View> rows;
    for (int i = 0; i < 5; ++i) {
        const double h = i == 4 ? s * 1.33 : s;
        // The spacers have no minimum and suppress the default spacing of 8, so each gap is purely
        // a share of what the rows leave. The rows must reach their maximum heights first: an
        // equal split among nine children would offer only 155 / 9 = 17.2, less than s.
        if (i > 0) rows.push_back(View::Spacer(0));
        rows.push_back(View::Color(Color::Black()).MaxFrame(kInf, h));
    }
    LayoutDump d = Lay(View::VStack(rows), {150, 155});
    ASSERT_EQ(d.items.size(), 5u);
    EXPECT_NEAR(s, 22.33, 0.01);
    // Stops at 3 because it also reads item i + 1. The last row has a different height and is
    // checked separately.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.items[i].frame.Height(), s, 1e-9);
        EXPECT_NEAR(d.items[i + 1].frame.Y() - d.items[i].frame.MaxY(), 9, 1e-9);
    }
    EXPECT_NEAR(d.items[4].frame.Height(), 29.69, 0.01);
    EXPECT_NEAR(d.items[4].frame.MaxY(), 155, 1e-9);
}

TEST(WidgetText, OneLineIsCutAndCaptionsWrapCentred) {
    const Font f = Font::System(17);
    // Without options a text keeps to one line, so these 29 digits are cut to the width of 80.
    LayoutDump cut = Lay(View::Text("12345678901234567890123456789", f, Color::Black()), {80, 40});
    ASSERT_EQ(cut.items.size(), 1u);
    EXPECT_TRUE(cut.items[0].truncated);
    EXPECT_EQ(cut.items[0].lines, 1);
    EXPECT_LE(cut.items[0].frame.Width(), 80);

    // A line limit of 0 means no limit, so the caption wraps instead of being cut. Its centre
    // should be at half the width of 90, which is 45.
    TextOptions caption{.lineLimit = 0, .multilineAlignment = Alignment::Horizontal::kCenter};
    LayoutDump wrap =
        Lay(View::Text("No memorized numbers yet.", f, Color::Black(), caption), {90, 200});
    ASSERT_EQ(wrap.items.size(), 1u);
    EXPECT_FALSE(wrap.items[0].truncated);
    EXPECT_GE(wrap.items[0].lines, 2);
    EXPECT_NEAR(wrap.items[0].frame.MidX(), 45, 1);
}

TEST(WidgetText, AValueShrinksToHalfItsSizeBeforeItIsCut) {
    // The factor bounds the shrinking: 20 * 0.5 = 10 is the smallest size allowed. "12" keeps 20,
    // seven digits land strictly between the two, and 24 digits stop at 10 and are cut because
    // even that is too wide.
    TextOptions shrink{.minimumScaleFactor = 0.5};
    const Font f = Font::System(20, Font::Weight::kSemibold);
    LayoutDump fits = Lay(View::Text("12", f, Color::White(1), shrink), {64, 40});
    EXPECT_DOUBLE_EQ(fits.items[0].runs[0].fontSize, 20);
    LayoutDump shrunk = Lay(View::Text("1234567", f, Color::White(1), shrink), {64, 40});
    EXPECT_LT(shrunk.items[0].runs[0].fontSize, 20);
    EXPECT_GT(shrunk.items[0].runs[0].fontSize, 10);
    EXPECT_FALSE(shrunk.items[0].truncated);
    LayoutDump cut =
        Lay(View::Text("123456789012345678901234", f, Color::White(1), shrink), {64, 40});
    EXPECT_DOUBLE_EQ(cut.items[0].runs[0].fontSize, 10);
    EXPECT_TRUE(cut.items[0].truncated);
}

// A text with shorter forms shows the longest that fits (at its minimum scale) instead of being
// cut; with none short enough it is cut as before.
TEST(WidgetText, ShorterFormsComeBeforeTheCut) {
    const Font f = Font::System(20);
    std::vector<int> asked;
    // Asked for a form of a given number of characters, it records the request and answers with
    // that many digits. Below 3 it has no form, which is how the narrowest layout runs out of
    // choices.
    View::ShorterForms digits = [&](int characters) -> std::optional<std::vector<TextRun>> {
        asked.push_back(characters);
        if (characters < 3) return std::nullopt;
        return std::vector<TextRun>{
            {std::string(size_t(characters), '7'), f, Color::Black(), nullptr}};
    };
    const std::vector<TextRun> runs{{"7777777777777777", f, Color::Black(), nullptr}};
    LayoutDump whole = Lay(View::Text(runs, {}, digits), {400, 40});
    EXPECT_EQ(whole.items[0].text, runs[0].text);
    // This must be checked before the next layout. An empty list proves that a text that fits asks
    // for no forms, and makes the first entry below belong to the second layout.
    EXPECT_TRUE(asked.empty());
    LayoutDump shorter = Lay(View::Text(runs, {}, digits), {80, 40});
    EXPECT_FALSE(shorter.items[0].truncated);
    EXPECT_LT(shorter.items[0].text.size(), runs[0].text.size());
    EXPECT_GE(shorter.items[0].text.size(), 3u);
    // The full text has 16 digits, so the first form tried is one shorter.
    EXPECT_EQ(asked.front(), 15);  // longest first
    LayoutDump cut = Lay(View::Text(runs, {}, digits), {20, 40});
    EXPECT_TRUE(cut.items[0].truncated);
    // When no form fits, the dump keeps the full original text and only marks it as cut.
    EXPECT_EQ(cut.items[0].text, runs[0].text);
}

TEST(WidgetDrawing, ALuminanceMaskCutsABlackShapeAsAHole) {
    // A red square masked by white with a black disc in its middle.
    View mask = View::ZStack(
        {View::Color(Color::White(1)), View::Fill(Shape::Circle(), Color::Black()).Frame(20, 20)});
    View v = View::Color(Color::Rgb(255, 0, 0)).Frame(60, 60).Mask(mask);
    // At scale 2 the 60-point square is 120 pixels wide. The disc covers pixels 40 to 80 around
    // its centre at 60, and pixel 10 lies well outside it.
    auto bmp = Renderer(Env(Family::kAccessoryRectangular, 2), {60, 60}, false).Render(v);
    EXPECT_EQ(bmp->PixelAt(60, 60).a, 0);          // the disc: a hole
    EXPECT_NEAR(bmp->PixelAt(10, 10).r, 1, 0.01);  // the rest: red
    EXPECT_NEAR(bmp->PixelAt(10, 10).a, 1, 0.01);
}

TEST(WidgetDrawing, EachFamilyIsClippedToItsShape) {
    struct Case {
        Family family;
        bool cornerDrawn;
    };
    for (Case c : {Case{Family::kSystemSmall, false}, Case{Family::kSystemMedium, false},
                   Case{Family::kSystemLarge, false}, Case{Family::kAccessoryCircular, false},
                   Case{Family::kAccessoryRectangular, true}}) {
        SCOPED_TRACE(std::string(FamilyName(c.family)));
        Size size = FamilySize(c.family);
        auto bmp =
            Renderer(Env(c.family, 1), size)
                .Render(View::Color(Color::Black()).ContainerBackground(Color::Rgb(0, 0, 255)));
        EXPECT_EQ(bmp->PixelAt(1, 1).a > 0.5, c.cornerDrawn);
        EXPECT_NEAR(bmp->PixelAt(int(size.width / 2), int(size.height / 2)).a, 1, 0.01);
        // The container background reaches under the margins (the lock screen has none).
        EXPECT_NEAR(bmp->PixelAt(int(size.width / 2), 4).b, FamilyMargins(c.family) > 0 ? 1 : 0,
                    0.01);
    }
}

TEST(WidgetDump, ListsTextsShapesAndTheUrl) {
    View v =
        View::VStack({View::Text("AC", Font::System(24, Font::Weight::kSemibold), Color::White(1)),
                      View::AccessoryBackground().Frame(10, 10)})
            .WidgetUrl("sumvio://x");
    LayoutDump d = Lay(v, {100, 100});
    EXPECT_EQ(d.url, "sumvio://x");
    // FindText gives a null pointer when nothing matches, so this has to stop the test before the
    // result is dereferenced.
    ASSERT_NE(d.FindText("AC"), nullptr);
    EXPECT_EQ(d.FindText("AC")->runs[0].weight, 600);
    EXPECT_EQ(d.items[1].kind, "accessoryBackground");
    EXPECT_NE(d.ToJson().find("\"url\": \"sumvio://x\""), std::string::npos);
}

}  // namespace
}  // namespace wk
