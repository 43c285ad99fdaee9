/*
 * Checks the geometry of drawings and the tools that act on them: visible bounds, lookup of
 * strokes by stored point, pen size under pressure, and erasing. The eraser tests pass a drawing
 * and one segment of the eraser's movement to EraseAlong, which edits the drawing in place and
 * returns whether it changed. The expected positions follow from a reach of 4, the eraser's radius
 * of 3 plus half of the default point size of 2.
 */
#include "platform/ink/Drawing.h"

#include <gtest/gtest.h>

#include "platform/ink/EraserTool.h"
#include "platform/ink/InkingTool.h"

namespace ink {
namespace {

StrokePoint P(float x, float y, float t = 0, float size = 2) {
    return StrokePoint{x, y, t, size, 1, 0.25f, 1.0f};
}

Stroke Line(std::vector<StrokePoint> pts, double date = 1000) {
    return Stroke(Ink::Pen(gfx::Color::Black(), 2), StrokePath{date, std::move(pts)});
}

// Each point widens the box by half its size. The second stroke spans x 49 to 101 and y 589 to
// 600, so the union with the dot runs from 8 to 101 and from 8 to 600, giving 93 by 592. An empty
// drawing has no bounds instead of a zero rectangle.
TEST(Drawing, BoundsAreTheVisibleInk) {
    EXPECT_FALSE(Drawing().Bounds().has_value());
    Drawing d;
    d.Append(Line({P(10, 10, 0, 4)}));
    EXPECT_EQ(*d.Bounds(), (gfx::Rect{8, 8, 4, 4}));
    d.Append(Line({P(100, 590, 0, 2), P(50, 599, 0.1f, 2)}));
    EXPECT_EQ(*d.Bounds(), (gfx::Rect{8, 8, 93, 592}));
}

// Only stored points count, not the line between them. The rectangle includes its minimum edges
// and excludes its maximum ones, so a zero-sized one finds nothing even with a point exactly on
// it. Results keep the order of appending.
TEST(Drawing, StrokesWithAStoredPointInTheRectangle) {
    Drawing d;
    Stroke longOne = Line({P(0, 0, 0), P(50, 50, 0.5f), P(100, 100, 1)}, 42);
    Stroke crossing = Line({P(40, 0), P(60, 100)});  // passes through, no point inside
    Stroke edges = Line({P(70, 70)});
    d.Append(longOne);
    d.Append(crossing);
    d.Append(edges);

    auto found = d.StrokesWithPointIn({45, 45, 10, 10});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], longOne);  // whole, offsets and date kept

    EXPECT_EQ(d.StrokesWithPointIn({70, 70, 5, 5}).size(), 1u);  // on the minimum edge
    EXPECT_EQ(d.StrokesWithPointIn({65, 65, 5, 5}).size(), 0u);  // on the maximum edge
    EXPECT_EQ(d.StrokesWithPointIn({50, 50, 0, 0}).size(), 0u);  // zero size
    auto all = d.StrokesWithPointIn({-1, -1, 200, 200});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], longOne);
    EXPECT_EQ(all[2], edges);
}

// Width is held to 0.5 to 25, with NaN falling back to 2. Force scales it from half at 0 to one
// and a half at 2, so width 4 gives 2, 4 and 6, and forces outside that range act like its nearest
// end.
TEST(InkingTool, WidthIsKeptInRangeAndFollowsPressure) {
    EXPECT_EQ(InkingTool(gfx::Color::Black(), 0.1).Width(), 0.5f);
    EXPECT_EQ(InkingTool(gfx::Color::Black(), 99).Width(), 25.0f);
    EXPECT_EQ(InkingTool(gfx::Color::Black(), NAN).Width(), 2.0f);
    InkingTool pen(gfx::Color::Black(), 4);
    EXPECT_EQ(pen.SizeForForce(1), 4.0f);
    EXPECT_EQ(pen.SizeForForce(0), 2.0f);
    EXPECT_EQ(pen.SizeForForce(2), 6.0f);
    EXPECT_EQ(pen.SizeForForce(-5), 2.0f);
    EXPECT_EQ(pen.SizeForForce(9), 6.0f);
}

TEST(EraserTool, CutsAStrokeInTwoWithInterpolatedEnds) {
    Drawing d;
    std::vector<StrokePoint> pts;
    for (int i = 0; i <= 10; ++i) pts.push_back(P(10.0f * i, 50, 0.1f * i));
    d.Append(Line(pts, 1234.5));

    ASSERT_TRUE(EraserTool().EraseAlong(d, {50, 40}, {50, 60}));
    ASSERT_EQ(d.Strokes().size(), 2u);
    const auto& left = d.Strokes()[0].Points();
    const auto& right = d.Strokes()[1].Points();
    EXPECT_EQ(d.Strokes()[0].Path().creationDate, 1234.5);
    EXPECT_EQ(d.Strokes()[1].Path().creationDate, 1234.5);
    // The cut lies at the eraser's radius (3) plus the half width (1) on each side.
    EXPECT_NEAR(left.back().x, 46, 1e-3);
    // The cut at x 46 lies 0.6 of the way from the point at 40 to the one at 50, so its time is
    // 0.4 + 0.6 * 0.1. Offsets still count from the unchanged creation date, also in the right
    // half.
    EXPECT_NEAR(left.back().timeOffset, 0.46, 1e-4);
    EXPECT_NEAR(right.front().x, 54, 1e-3);
    EXPECT_NEAR(right.front().timeOffset, 0.54, 1e-4);
    // Kept points keep their own offsets.
    EXPECT_EQ(left.front(), pts[0]);
    // Index 4 is the last original point before the cut, followed by the new end. On the right the
    // new end comes first, so the originals resume at index 1.
    EXPECT_EQ(left[4], pts[4]);
    EXPECT_EQ(right[1], pts[6]);
    EXPECT_EQ(right.back(), pts[10]);
}

TEST(EraserTool, ErasesDotsWholeAndEverythingAlongAFastDrag) {
    Drawing d;
    d.Append(Line({P(20, 20)}));
    for (int i = 0; i < 5; ++i) d.Append(Line({P(100, 20.0f * i + 10), P(100.5f, 20.0f * i + 11)}));
    EraserTool eraser;
    // Equal start and end make a tap. The dot is about 1.4 away, well within reach, and the five
    // strokes near x 100 stay.
    EXPECT_TRUE(eraser.EraseAlong(d, {21, 21}, {21, 21}));
    EXPECT_EQ(d.Strokes().size(), 5u);
    // Two samples far apart: every stroke between them goes.
    EXPECT_TRUE(eraser.EraseAlong(d, {100, 0}, {100, 120}));
    EXPECT_TRUE(d.IsEmpty());
}

// The pass runs 10 away from the line, beyond the reach of 4, so the drawing must stay equal to
// its copy.
TEST(EraserTool, APassThatTouchesNothingChangesNothing) {
    Drawing d;
    d.Append(Line({P(0, 0), P(100, 0)}));
    Drawing before = d;
    EXPECT_FALSE(EraserTool().EraseAlong(d, {0, 10}, {100, 10}));
    EXPECT_EQ(d, before);
}

// The disc reaches x 4 and leaves a sliver up to 4.05, which is discarded. The call still returns
// true because the stroke is gone.
TEST(EraserTool, DropsRemainsShorterThanATenth) {
    Drawing d;
    d.Append(Line({P(0, 0), P(4.05f, 0)}));  // only 0.05 of it is outside the disc at x 0
    EXPECT_TRUE(EraserTool().EraseAlong(d, {0, 0}, {0, 0}));
    EXPECT_TRUE(d.IsEmpty());
}

}  // namespace
}  // namespace ink
