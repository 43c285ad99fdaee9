#include "platform/ink/DrawingRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Canvas.h"
#include "tests/support/HandwritingPage.h"

namespace ink {
namespace {

StrokePoint P(float x, float y, float size, float force = 1) {
    return StrokePoint{x, y, 0, size, force, 0, 1.2f};
}

Drawing OneStroke(std::vector<StrokePoint> pts, gfx::Color color = gfx::Color::Black()) {
    Drawing d;
    d.Append(Stroke(Ink::Pen(color, 2), StrokePath{0, std::move(pts)}));
    return d;
}

// Captures warnings while alive.
struct WarningLog {
    WarningLog() {
        previous = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) lines.emplace_back(line);
        });
    }
    ~WarningLog() { core::Log::SetSink(previous); }
    core::Log::Sink previous;
    std::vector<std::string> lines;
};

TEST(DrawingRenderer, ImageSizeIsTheRectangleTimesTheScaleRoundedUp) {
    Drawing d = OneStroke({P(60, 60, 2)});
    struct Case {
        gfx::Rect rect;
        double scale;
        int w, h;
    } cases[] = {
        {{50, 50, 50, 25}, 2, 100, 50},   {{0, 0, 10.2, 3.01}, 1, 11, 4},
        {{0, 0, 0.1, 0.1}, 1, 1, 1},      {{0, 0, 0.3, 0.7}, 3, 1, 3},
        {{50, 50, -50, -25}, 2, 100, 50},
    };
    for (const Case& c : cases) {
        auto bmp = DrawingRenderer::BitmapOf(d, c.rect, c.scale);
        EXPECT_EQ(bmp->PixelWidth(), c.w);
        EXPECT_EQ(bmp->PixelHeight(), c.h);
        EXPECT_EQ(bmp->Scale(), c.scale);
        auto img = DrawingRenderer::ImageOf(d, c.rect, c.scale);
        EXPECT_EQ(img->GetSize().width * c.scale, c.w);
    }
}

TEST(DrawingRenderer, AStrokeCoversItsWidthAndNoMore) {
    // Width 4 along y = 10 at scale 2: rows 16 … 23 are ink, 15 and 24 are not.
    Drawing d = OneStroke({P(2, 10, 4), P(48, 10, 4)});
    auto bmp = DrawingRenderer::BitmapOf(d, {0, 0, 50, 20}, 2);
    for (int y = 16; y <= 23; ++y) EXPECT_GT(bmp->PixelAt(50, y).a, 0.99) << y;
    EXPECT_LT(bmp->PixelAt(50, 14).a, 0.01);
    EXPECT_LT(bmp->PixelAt(50, 25).a, 0.01);
    EXPECT_EQ(bmp->PixelAt(0, 0).a, 0);
    EXPECT_EQ(bmp->PixelAt(50, 20).r, 0);  // stored colour, black
}

TEST(DrawingRenderer, SizesFollowForce) {
    // Probes at 0.4 w and 0.6 w from the centre line (w = 10) tell the three sizes apart.
    struct Case {
        float force;
        bool at4, at6;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        float size = 10 * std::clamp(0.5f + 0.5f * c.force, 0.5f, 1.5f);
        Drawing d = OneStroke({P(10, 50, size, c.force), P(90, 50, size, c.force)});
        auto bmp = DrawingRenderer::BitmapOf(d, {0, 0, 100, 100}, 1);
        EXPECT_EQ(bmp->PixelAt(50, 50 - 4).a > 0.5, c.at4) << c.force;
        EXPECT_EQ(bmp->PixelAt(50, 50 + 6).a > 0.5, c.at6) << c.force;
        EXPECT_GT(bmp->PixelAt(50, 50).a, 0.99);
    }
}

TEST(DrawingRenderer, ATranslucentStrokeShowsEvenlyOverItsOwnCrossing) {
    Drawing d = OneStroke({P(10, 50, 6), P(90, 50, 6), P(90, 10, 6), P(50, 10, 6), P(50, 90, 6)},
                          gfx::Color::Rgb(0, 0, 255, 0.5));
    auto bmp = DrawingRenderer::BitmapOf(d, {0, 0, 100, 100}, 1);
    double crossing = bmp->PixelAt(50, 50).a, plain = bmp->PixelAt(30, 50).a;
    EXPECT_NEAR(plain, 0.5, 0.01);
    EXPECT_NEAR(crossing, plain, 0.01);
}

// A stroke of one width is the round-capped, round-joined line through its points: drawn against
// Cairo's own stroke of that line, on a gentle curve and a sharp zigzag, no pixel differs by more
// than antialiasing does (a seam between two bands or a missing join would).
TEST(DrawingRenderer, AnEvenStrokeIsTheRoundJoinedLineThroughItsPoints) {
    std::vector<StrokePoint> arc, zigzag;
    for (int i = 0; i <= 60; ++i) {
        double t = i * 0.05;
        arc.push_back(P(static_cast<float>(50 + 35 * std::cos(t)),
                        static_cast<float>(50 + 35 * std::sin(t)), 4));
        zigzag.push_back(
            P(static_cast<float>(8 + i * 1.4), static_cast<float>(i % 2 ? 30 : 70), 4));
    }
    for (const auto& pts : {arc, zigzag}) {
        const double scale = 3;
        auto image = DrawingRenderer::BitmapOf(OneStroke(pts), {0, 0, 100, 100}, scale);
        gfx::Bitmap expected(300, 300, scale);
        gfx::Canvas c(expected);
        gfx::Path line;
        line.MoveTo({pts[0].x, pts[0].y});
        for (const StrokePoint& p : pts) line.LineTo({p.x, p.y});
        gfx::StrokeStyle round;
        round.cap = gfx::StrokeStyle::LineCap::kRound;
        round.join = gfx::StrokeStyle::LineJoin::kRound;
        c.StrokePath(line, gfx::Color::Black(), 4, round);
        double worst = 0, inked = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                double a = image->PixelAt(x, y).a, b = expected.PixelAt(x, y).a;
                worst = std::max(worst, std::abs(a - b));
                inked += b > 0.5;
            }
        }
        EXPECT_GT(inked, 1000);
        EXPECT_LT(worst, 0.15);
    }
}

// A stroke of varying width, its points close together or far apart, gently curving or turning
// sharply, covers the union of the circles at its points and the hulls between consecutive ones:
// drawn against that union made of many circles along every segment, no pixel differs by more
// than the outline's approximation does, and nothing inside is missing (a gap between a band and
// a trimmed circle would be).
TEST(DrawingRenderer, AStrokeIsTheUnionOfItsCirclesAndTheHullsBetween) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (double spacing : {0.4, 1.5, 3.0, 7.0}) {
        SCOPED_TRACE(spacing);
        std::vector<StrokePoint> pts;
        double x = 100, y = 100, angle = unit(rng) * 6.28;
        for (int i = 0; i < 80 / (spacing + 1); ++i) {
            angle += (unit(rng) - 0.5) * (spacing > 2 ? 3.5 : 1.0);
            x += std::cos(angle) * spacing;
            y += std::sin(angle) * spacing;
            pts.push_back(P(static_cast<float>(x), static_cast<float>(y),
                            static_cast<float>(1 + unit(rng) * 8)));
        }
        const double scale = 2;
        auto image = DrawingRenderer::BitmapOf(OneStroke(pts), {0, 0, 200, 200}, scale);
        gfx::Bitmap expected(400, 400, scale);
        {
            gfx::Canvas c(expected);
            cairo_t* cr = c.Cairo();
            auto circle = [&](double cx, double cy, double r) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, r, 0, 6.283185307179586);
            };
            circle(pts[0].x, pts[0].y, pts[0].size / 2);
            for (size_t i = 1; i < pts.size(); ++i) {
                const StrokePoint &a = pts[i - 1], &b = pts[i];
                int steps =
                    static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * scale / 0.25)) +
                    1;
                for (int k = 1; k <= steps; ++k) {
                    double t = static_cast<double>(k) / steps;
                    circle(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                           (a.size + t * (b.size - a.size)) / 2);
                }
            }
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
        }
        double worst = 0, inside = 1;
        int inked = 0;
        for (int py = 0; py < 400; ++py) {
            for (int px = 0; px < 400; ++px) {
                double a = image->PixelAt(px, py).a, b = expected.PixelAt(px, py).a;
                worst = std::max(worst, std::abs(a - b));
                bool deep = px > 0 && py > 0 && px < 399 && py < 399;
                for (int n = 0; deep && n < 9; ++n)
                    deep = expected.PixelAt(px - 1 + n % 3, py - 1 + n / 3).a >= 1;
                if (deep) inside = std::min(inside, a);
                inked += b > 0.5;
            }
        }
        // Along the outline the polygons' sides lie up to a tenth of a pixel inside the true
        // circles, and coverage is sampled on a grid: a quarter at most there. Inside, nothing
        // may be missing.
        EXPECT_GT(inked, 300);
        EXPECT_LT(worst, 0.25);
        EXPECT_GT(inside, 0.99);
    }
}

TEST(DrawingRenderer, EmptyDrawingGivesTheEmptyImage) {
    auto img = DrawingRenderer::ImageOf(Drawing(), 2);
    EXPECT_EQ(img->GetSize().width, 0);
    EXPECT_EQ(img->GetSize().height, 0);
}

TEST(DrawingRenderer, HugeImagesAreCappedWithOneWarning) {
    Drawing d = OneStroke({P(100, 10, 4), P(100, 80'000, 4)});
    WarningLog log;
    auto bmp = DrawingRenderer::BitmapOf(d, *d.Bounds(), 4);
    EXPECT_LE(bmp->PixelHeight(), DrawingRenderer::kMaxImageSide);
    EXPECT_GE(bmp->PixelHeight(), DrawingRenderer::kMaxImageSide - 1);
    EXPECT_GE(bmp->PixelWidth(), 1);
    EXPECT_LT(bmp->Scale(), 4);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_GT(bmp->PixelAt(bmp->PixelWidth() / 2, bmp->PixelHeight() / 2).a, 0.5);
}

TEST(DrawingRenderer, ALargePictureDrawnInBandsEqualsOneDrawnWhole) {
    // Handwriting over every band edge, and a translucent stroke down through all of them.
    Drawing d = testing::HandwritingPage(300, 32);
    d.Append(Stroke(Ink::Pen(gfx::Color::Rgb(0, 120, 0, 0.5), 6),
                    StrokePath{0, {P(20, 0, 9), P(200, 150, 3), P(60, 290, 12)}}));
    const gfx::Rect rect = *d.Bounds();
    const double scale = 6;  // several million pixels: drawn in bands
    auto banded = DrawingRenderer::BitmapOf(d, rect, scale);
    gfx::Bitmap whole(banded->PixelWidth(), banded->PixelHeight(), scale);
    {
        gfx::Canvas canvas(whole);
        canvas.Translate(-rect.MinX(), -rect.MinY());
        DrawingRenderer::Draw(canvas, d, 1.0, rect);
    }
    cairo_surface_flush(banded->Surface());
    cairo_surface_flush(whole.Surface());
    const unsigned char* a = cairo_image_surface_get_data(banded->Surface());
    const unsigned char* b = cairo_image_surface_get_data(whole.Surface());
    const int stride = cairo_image_surface_get_stride(whole.Surface());
    ASSERT_EQ(stride, cairo_image_surface_get_stride(banded->Surface()));
    int worst = 0, inked = 0;
    for (int y = 0; y < whole.PixelHeight(); ++y) {
        for (int x = 0; x < whole.PixelWidth() * 4; ++x) {
            const int i = y * stride + x;
            worst = std::max(worst, std::abs(a[i] - b[i]));
            inked += x % 4 == 3 && b[i] != 0;
        }
    }
    EXPECT_GT(inked, 100000);
    EXPECT_LE(worst, 1);  // a rounding step of the anti-aliasing at most
}

TEST(DrawingRenderer, DarkAppearanceInvertsLightnessOnly) {
    struct Case {
        gfx::Color in, out;
    } cases[] = {
        {gfx::Color::Black(), gfx::Color{1, 1, 1, 1}},
        {gfx::Color{1, 1, 1, 0.5}, gfx::Color{0, 0, 0, 0.5}},
        {gfx::Color{1, 0, 0, 1}, gfx::Color{1, 0, 0, 1}},        // L 0.5 stays
        {gfx::Color{0.5, 0, 0, 1}, gfx::Color{1, 0.5, 0.5, 1}},  // dark red becomes light red
    };
    for (const Case& c : cases) {
        gfx::Color got = DrawingRenderer::DarkAppearance(c.in);
        EXPECT_NEAR(got.r, c.out.r, 1e-9);
        EXPECT_NEAR(got.g, c.out.g, 1e-9);
        EXPECT_NEAR(got.b, c.out.b, 1e-9);
        EXPECT_EQ(got.a, c.out.a);
    }
}

}  // namespace
}  // namespace ink
