#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"

namespace {

using Cap = gfx::StrokeStyle::LineCap;
using Join = gfx::StrokeStyle::LineJoin;

// A black outline 10 wide, no fill, on a 120 × 120 layer rendered at scale 1.
class ShapeLayerTest : public ::testing::Test {
  protected:
    ShapeLayerTest() {
        layer->SetFrame({0, 0, 120, 120});
        layer->SetFillColor(std::nullopt);
        layer->SetStrokeColor(gfx::Color::Black());
        layer->SetLineWidth(10);
    }
    bool Inked(int x, int y) {
        gfx::Bitmap bitmap(120, 120, 1);
        gfx::Canvas canvas(bitmap);
        layer->Render(canvas);
        return bitmap.PixelAt(x, y).a > 0.5;
    }
    std::shared_ptr<ui::ShapeLayer> layer = std::make_shared<ui::ShapeLayer>();
};

TEST_F(ShapeLayerTest, DashesFollowThePatternAndPhase) {
    gfx::Path line;
    line.MoveTo({10, 20});
    line.LineTo({110, 20});
    layer->SetPath(line);
    layer->SetLineDashPattern({10, 10});
    EXPECT_TRUE(Inked(15, 20));
    EXPECT_FALSE(Inked(25, 20));
    EXPECT_TRUE(Inked(35, 20));
    layer->SetLineDashPhase(10);
    EXPECT_FALSE(Inked(15, 20));
    EXPECT_TRUE(Inked(25, 20));
    // A pattern Cairo would refuse strokes solid.
    layer->SetLineDashPattern({0, 0});
    EXPECT_TRUE(Inked(25, 20));
    layer->SetLineDashPattern({-1, 5});
    EXPECT_TRUE(Inked(25, 20));
}

TEST_F(ShapeLayerTest, CapsAndJoins) {
    // An open corner: right from (20, 60) to (80, 60), then down to (80, 100).
    gfx::Path corner;
    corner.MoveTo({20, 60});
    corner.LineTo({80, 60});
    corner.LineTo({80, 100});
    layer->SetPath(corner);
    struct Case {
        Cap cap;
        Join join;
        bool beforeStart;  // (16, 60): past the start, within half the width
        bool startCorner;  // (16, 64): the square cap's corner only
        bool outerCorner;  // (84, 55): the mitre's tip only
        bool roundCorner;  // (83, 57): inside the round join, cut off by the bevel
    } cases[] = {
        {Cap::kButt, Join::kMiter, false, false, true, true},
        {Cap::kRound, Join::kRound, true, false, false, true},
        {Cap::kSquare, Join::kBevel, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        layer->SetLineCap(c.cap);
        layer->SetLineJoin(c.join);
        EXPECT_EQ(Inked(16, 60), c.beforeStart);
        EXPECT_EQ(Inked(16, 64), c.startCorner);
        EXPECT_EQ(Inked(84, 55), c.outerCorner);
        EXPECT_EQ(Inked(83, 57), c.roundCorner);
    }
}

TEST(Rect, StandardizedTakesTheMinimumCornerAndAbsoluteSize) {
    EXPECT_EQ((gfx::Rect{300, 200, -200, -100}.Standardized()), (gfx::Rect{100, 100, 200, 100}));
    EXPECT_EQ((gfx::Rect{10, 200, 5, -100}.Standardized()), (gfx::Rect{10, 100, 5, 100}));
    EXPECT_EQ((gfx::Rect{1, 2, 3, 4}.Standardized()), (gfx::Rect{1, 2, 3, 4}));
}

}  // namespace
