#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// A mask that is one opaque shape is drawn as a clip; it must cut exactly as the layer mask it
// stands for (here forced by an empty sublayer), at full and half opacity, with a hole that the
// even-odd rule cuts.
TEST(ShapeLayerMask, AnOpaqueShapeCutsLikeAnyMask) {
    gfx::Path outline = gfx::Path::FromRect({5, 5, 80, 60});
    outline.Append(gfx::Path::FromOval({27.7, 17.7, 34.6, 34.6}));
    outline.SetFillRule(gfx::Path::FillRule::kEvenOdd);
    auto render = [&](bool plainShape, double opacity) {
        auto layer = std::make_shared<ui::Layer>();
        layer->SetFrame({3.5, 2.25, 90, 70});
        layer->SetBackgroundColor(gfx::Color::Rgb(200, 40, 30));
        layer->SetOpacity(opacity);
        auto mask = std::make_shared<ui::ShapeLayer>();
        mask->SetFrame({1.5, 2, 90, 70});
        mask->SetPath(outline);
        mask->SetFillColor(gfx::Color::Black());
        if (!plainShape) mask->AddSublayer(std::make_shared<ui::Layer>());
        layer->SetMask(mask);
        auto bitmap = std::make_unique<gfx::Bitmap>(200, 160, 2);
        gfx::Canvas canvas(*bitmap);
        layer->Render(canvas);
        return bitmap;
    };
    for (double opacity : {1.0, 0.5}) {
        SCOPED_TRACE(opacity);
        auto clipped = render(true, opacity), masked = render(false, opacity);
        double worst = 0;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 200; ++x) {
                gfx::Color a = clipped->PixelAt(x, y), b = masked->PixelAt(x, y);
                double d = std::max(std::abs(a.a - b.a), std::abs(a.a * a.r - b.a * b.r));
                worst = std::max(worst, d);
            }
        }
        EXPECT_LE(worst, 3.0 / 255);
        // Inside the outline the colour, in the hole and outside nothing.
        EXPECT_NEAR(clipped->PixelAt(2 * 12, 2 * 12).a, opacity, 0.01);
        EXPECT_EQ(clipped->PixelAt(2 * 50, 2 * 40).a, 0);
        EXPECT_EQ(clipped->PixelAt(2 * 92, 2 * 40).a, 0);
    }
}

}  // namespace
