#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/render/Image.h"
#include "platform/render/Path.h"
#include "platform/render/PixelArena.h"
#include "platform/render/PixelMemory.h"
#include "platform/render/ShadowCache.h"
#include "platform/render/TextLayout.h"
#include "tests/platform/render/PngChunks.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tallivo_render_" + name)).string();
}

TEST(Color, HexHsbAndLerp) {
    EXPECT_EQ(*gfx::Color::FromHex("#FF0000"), gfx::Color::Rgb(255, 0, 0));
    EXPECT_NEAR(gfx::Color::FromHex("#00000080")->a, 128 / 255.0, 1e-9);
    EXPECT_EQ(*gfx::Color::FromHex("#fff"), gfx::Color::White(1));
    for (const char* bad : {"", "FF0000", "#12", "#GG0000", "#1234567"})
        EXPECT_FALSE(gfx::Color::FromHex(bad)) << bad;
    double h, s, v;
    gfx::Color::Rgb(0, 255, 0).GetHsb(&h, &s, &v);
    EXPECT_NEAR(h, 1.0 / 3, 1e-9);
    EXPECT_NEAR(s, 1, 1e-9);
    gfx::Color back = gfx::Color::Hsb(h, s, v);
    EXPECT_NEAR(back.g, 1, 1e-9);
    EXPECT_NEAR(back.r, 0, 1e-9);
    EXPECT_NEAR(gfx::Color::Lerp(gfx::Color::Black(), gfx::Color::White(1), 0.25).r, 0.25, 1e-9);
}

TEST(Path, ReversedKeepsOutlineAndCutsHoles) {
    gfx::Path ring = gfx::Path::FromRoundedRect({0, 0, 100, 100}, 10);
    ring.Append(gfx::Path::FromRoundedRect({20, 20, 60, 60}, 5).Reversed());
    EXPECT_TRUE(ring.Contains({10, 50}));
    EXPECT_FALSE(ring.Contains({50, 50}));  // the reversed inner path is a hole (non-zero rule)
    gfx::Path same = gfx::Path::FromRoundedRect({0, 0, 100, 100}, 10);
    ring = gfx::Path::FromRoundedRect({0, 0, 100, 100}, 10);
    ring.Append(same);
    EXPECT_TRUE(ring.Contains({50, 50}));  // same direction: no hole
    gfx::Rect b = gfx::Path::FromRoundedRect({5, 6, 30, 40}, 8).Reversed().Bounds();
    EXPECT_NEAR(b.X(), 5, 1e-9);
    EXPECT_NEAR(b.MaxY(), 46, 1e-9);
    EXPECT_FALSE(gfx::Path::FromRect({0, 0, 10, 0}).HasArea());
}

// The rectangle a filled path surely covers: its first subpath's rectangle, clear of the
// bounds of every later one; nothing for a first subpath that is not an upright rectangle.
TEST(Path, InnerRectKeepsClearOfLaterSubpaths) {
    auto notched = [](gfx::Point centre, double radius) {
        gfx::Path p = gfx::Path::FromRect({0, 0, 100, 200});
        gfx::Path notch;
        notch.AddArc(centre, radius, 0, M_PI, true);
        notch.Close();
        p.Append(notch.Reversed());
        return p;
    };
    struct Case {
        const char* name;
        gfx::Path path;
        gfx::Rect within, inner;
    };
    const Case cases[] = {
        {"a rectangle", gfx::Path::FromRect({0, 0, 100, 200}), {10, -5, 50, 300}, {10, 0, 50, 200}},
        {"notch at the top", notched({50, 0}, 10), {0, 0, 100, 200}, {0, 10, 100, 190}},
        {"notch at the left", notched({0, 100}, 10), {0, 0, 100, 200}, {10, 0, 90, 200}},
        {"notch outside", notched({50, 0}, 10), {0, 20, 100, 50}, {0, 20, 100, 50}},
        {"rounded", gfx::Path::FromRoundedRect({0, 0, 100, 200}, 8), {0, 0, 100, 200}, {}},
        {"oval", gfx::Path::FromOval({0, 0, 100, 200}), {0, 0, 100, 200}, {}},
        {"going on after the close",
         [] {
             gfx::Path p = gfx::Path::FromRect({0, 0, 100, 200});
             p.LineTo({100, 200});
             p.LineTo({0, 200});
             p.SetFillRule(gfx::Path::FillRule::kEvenOdd);  // the triangle is a hole
             return p;
         }(),
         {0, 0, 100, 200},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Rect r = c.path.InnerRect(c.within);
        EXPECT_NEAR(r.X(), c.inner.X(), 1e-9);
        EXPECT_NEAR(r.Y(), c.inner.Y(), 1e-9);
        EXPECT_NEAR(r.Width(), c.inner.Width(), 1e-9);
        EXPECT_NEAR(r.Height(), c.inner.Height(), 1e-9);
        // Every point of it is filled.
        if (r.IsEmpty()) continue;
        for (double fx : {0.01, 0.5, 0.99})
            for (double fy : {0.01, 0.5, 0.99})
                EXPECT_TRUE(c.path.Contains({r.X() + fx * r.Width(), r.Y() + fy * r.Height()}));
    }
}

TEST(Bitmap, PngKeepsPixelsAndDensity) {
    gfx::Bitmap bmp(20, 10, 2.0);
    bmp.Clear(gfx::Color::Rgb(10, 20, 30, 0.5));
    std::string path = TempPath("density.png");
    std::string error;
    ASSERT_TRUE(bmp.WritePng(path, &error)) << error;
    auto back = gfx::Bitmap::ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PixelWidth(), 20);
    EXPECT_EQ(back->PixelHeight(), 10);
    EXPECT_DOUBLE_EQ(back->Scale(), 2.0);
    gfx::Color c = back->PixelAt(3, 3);
    EXPECT_NEAR(c.r * 255, 10, 2);
    EXPECT_NEAR(c.b * 255, 30, 2);
    EXPECT_NEAR(c.a, 0.5, 0.01);
    std::remove(path.c_str());
}

using gfx::testing::BigEndian;
using gfx::testing::PngChunks;

TEST(Bitmap, EncodeTakesDensityGammaAndOpaqueFromTheOptions) {
    gfx::Bitmap bmp(30, 12, 2.0);
    bmp.Clear(gfx::Color::Rgb(200, 100, 50));
    struct Case {
        gfx::PngOptions options;
        uint32_t ppmX, ppmY;
        uint8_t colourType;
        bool gamma;
    } cases[] = {
        {{}, 5669, 5669, 6, false},  // 144 dpi from the scale, RGBA, no gamma
        {{300.0, std::nullopt, 0.888, true}, 11811, 11811, 2, true},
        {{72.0, 150.0, std::nullopt, false}, 2834, 5905, 6, false},
    };
    for (const Case& c : cases) {
        std::optional<std::string> png = bmp.EncodePng(c.options);
        ASSERT_TRUE(png);
        auto chunks = PngChunks(*png);
        EXPECT_EQ(BigEndian(chunks["IHDR"], 0), 30u);
        EXPECT_EQ(static_cast<uint8_t>(chunks["IHDR"][9]), c.colourType);
        EXPECT_EQ(BigEndian(chunks["pHYs"], 0), c.ppmX);
        EXPECT_EQ(BigEndian(chunks["pHYs"], 4), c.ppmY);
        EXPECT_EQ(chunks["pHYs"][8], 1);  // unit: metre
        EXPECT_EQ(chunks.count("gAMA"), c.gamma ? 1u : 0u);
        if (c.gamma) {
            EXPECT_EQ(BigEndian(chunks["gAMA"], 0), 88800u);
        }
    }
    // Plain pixels: no density chunk at all.
    gfx::PngOptions plain;
    plain.density = false;
    auto chunks = PngChunks(*bmp.EncodePng(plain));
    EXPECT_EQ(chunks.count("pHYs"), 0u);
    EXPECT_EQ(chunks.count("IDAT"), 1u);
    // The opaque form reads back with the same colours.
    std::string path = TempPath("opaque.png");
    ASSERT_TRUE(bmp.WritePng(path, nullptr, {300.0, std::nullopt, 0.888, true}));
    auto back = gfx::Bitmap::ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->PixelAt(5, 5).g * 255, 100, 1);
    EXPECT_EQ(back->PixelAt(5, 5).a, 1.0);
    std::remove(path.c_str());
}

TEST(Bitmap, TooLargeIsInvalidAndEncodesToNothing) {
    gfx::Bitmap huge(856, 40000);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_FALSE(huge.EncodePng());
    huge.Clear(gfx::Color::White(1));  // no crash
    {
        gfx::Canvas canvas(huge);
        canvas.FillRect({0, 0, 10, 10}, gfx::Color::Black());
    }
    EXPECT_EQ(huge.PixelAt(1, 1), gfx::Color::Clear());
    std::string error;
    EXPECT_FALSE(huge.WritePng(TempPath("huge.png"), &error));
    EXPECT_FALSE(std::filesystem::exists(TempPath("huge.png")));
    EXPECT_TRUE(gfx::Bitmap(856, 32767).IsValid());
}

// Large bitmaps lie in memory of their own: they start clear and draw, read and encode like
// small ones, up to their last pixel.
TEST(Bitmap, LargeBitmapsBehaveLikeSmallOnes) {
    for (auto [w, h] : {std::pair{40, 30}, std::pair{1500, 1200}, std::pair{1031, 2049}}) {
        SCOPED_TRACE(w);
        gfx::Bitmap bmp(w, h, 2.0);
        ASSERT_TRUE(bmp.IsValid());
        EXPECT_EQ(bmp.PixelAt(0, 0), gfx::Color::Clear());
        EXPECT_EQ(bmp.PixelAt(w - 1, h - 1), gfx::Color::Clear());
        {
            gfx::Canvas canvas(bmp);
            canvas.FillRect({w / 2.0 - 2, h / 2.0 - 2, 2, 2}, gfx::Color::Rgb(0, 0, 255));
        }
        EXPECT_EQ(bmp.PixelAt(w - 1, h - 1), gfx::Color::Rgb(0, 0, 255));
        EXPECT_EQ(bmp.PixelAt(w - 5, h - 1), gfx::Color::Clear());
        ASSERT_TRUE(bmp.WritePng(TempPath("large.png")));
        auto back = gfx::Bitmap::ReadPng(TempPath("large.png"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->PixelAt(w - 1, h - 1), gfx::Color::Rgb(0, 0, 255));
        EXPECT_EQ(back->PixelAt(0, h - 1), gfx::Color::Clear());
        std::remove(TempPath("large.png").c_str());
    }
}

TEST(Bitmap, WithBackgroundLaysThePictureOnTheColour) {
    gfx::Bitmap picture(8, 8, 2.0);  // transparent, one opaque red square
    {
        gfx::Canvas canvas(picture);
        canvas.FillRect({0, 0, 2, 2}, gfx::Color::Rgb(255, 0, 0));
    }
    auto white = picture.WithBackground(gfx::Color::White(1), true);
    EXPECT_EQ(white->PixelWidth(), 8);
    EXPECT_EQ(white->Scale(), 2.0);
    EXPECT_EQ(white->PixelAt(1, 1), gfx::Color::Rgb(255, 0, 0));
    EXPECT_EQ(white->PixelAt(6, 6), gfx::Color::White(1));
    // A see-through colour on an opaque picture lies on black.
    auto dim = picture.WithBackground(gfx::Color::White(1, 0.5), true);
    EXPECT_EQ(dim->PixelAt(6, 6).a, 1.0);
    EXPECT_NEAR(dim->PixelAt(6, 6).r, 0.5, 0.01);
    EXPECT_NEAR(picture.WithBackground(gfx::Color::White(1, 0.5), false)->PixelAt(6, 6).a, 0.5,
                0.01);
}

TEST(Bitmap, ReadRejectsGarbageAndMissingFiles) {
    std::string path = TempPath("garbage.png");
    FILE* f = fopen(path.c_str(), "wb");
    fputs("\x89PNG\r\n\x1a\nnot really", f);
    fclose(f);
    std::string error;
    EXPECT_FALSE(gfx::Bitmap::ReadPng(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(gfx::Bitmap::ReadPng(TempPath("does-not-exist.png")));
    std::remove(path.c_str());
}

TEST(Shadow, BlurredAndCachedByShape) {
    gfx::ShadowCache::Shared().Clear();
    gfx::Bitmap bmp(200, 100, 1.0);
    bmp.Clear(gfx::Color::White(1));
    {
        gfx::Canvas c(bmp);
        gfx::Path key = gfx::Path::FromRoundedRect({20, 20, 60, 60}, 12);
        c.DrawShadow(key, {5, 5}, 4, gfx::Color::Black());
        // Same shape elsewhere: reuses the cached mask.
        c.DrawShadow(key.Translated(100, 0), {5, 5}, 4, gfx::Color::Black());
    }
    EXPECT_EQ(gfx::ShadowCache::Shared().Size(), 1u);
    // Inside the shadow: dark. Just beyond its blurred edge it fades; far away: white.
    EXPECT_LT(bmp.PixelAt(55, 55).r, 0.1);
    EXPECT_LT(bmp.PixelAt(155, 55).r, 0.1);
    double edge = bmp.PixelAt(86, 55).r;
    EXPECT_GT(edge, 0.2);
    EXPECT_LT(edge, 0.8);
    EXPECT_GT(bmp.PixelAt(95, 5).r, 0.99);
}

// A zoom changes the density every frame: the steps share one mask, resampled, and each step
// looks like the shadow blurred afresh at its own density.
TEST(Shadow, AZoomSharesAMaskThatLooksLikeAFreshBlur) {
    gfx::ShadowCache::Shared().Clear();
    const gfx::Path panel = gfx::Path::FromRoundedRect({40, 30, 120, 80}, 10);
    std::vector<std::unique_ptr<gfx::Bitmap>> zoomed;
    for (int i = 0; i <= 10; ++i) {
        zoomed.push_back(std::make_unique<gfx::Bitmap>(420, 300, 2.0));
        zoomed.back()->Clear(gfx::Color::White(1));
        gfx::Canvas c(*zoomed.back());
        double zoom = 0.95 + 0.005 * i;
        c.Scale(zoom, zoom);
        c.DrawShadow(panel, {0, 4}, 12, gfx::Color::Black().WithAlpha(0.6));
    }
    EXPECT_LE(gfx::ShadowCache::Shared().Size(), 2u);
    for (int i = 0; i < 10; ++i) {
        // The same shadow blurred at exactly this density.
        double density = 2 * (0.95 + 0.005 * i);
        const gfx::ShadowCache::Mask* mask = gfx::ShadowCache::Shared().Get(panel, 12, density);
        ASSERT_TRUE(mask);
        gfx::Bitmap fresh(420, 300, 1.0);
        fresh.Clear(gfx::Color::White(1));
        cairo_t* cr = cairo_create(fresh.Surface());
        cairo_scale(cr, density, density);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_mask_surface(cr, mask->surface, mask->origin.x, mask->origin.y + 4);
        cairo_destroy(cr);
        double worst = 0;
        for (int y = 0; y < 300; y += 3)
            for (int x = 0; x < 420; x += 3)
                worst =
                    std::max(worst, std::abs(zoomed[i]->PixelAt(x, y).r - fresh.PixelAt(x, y).r));
        EXPECT_LT(worst, 4 / 255.0) << "density " << density;
        EXPECT_LT(zoomed[i]->PixelAt(200, 140).r, 0.5)
            << "density " << density;  // the shadow is there
    }
}

// A large shape's shadow is solid inside: that part is filled, the rest blended through the mask.
// The pixels must be those of the whole mask blended, for an opaque and a see-through colour,
// over a background that is not plain.
TEST(Shadow, ASolidInsideIsFilledWithTheSamePixels) {
    gfx::ShadowCache::Shared().Clear();
    gfx::Path panel = gfx::Path::FromRoundedRect({20, 30, 300, 200}, 14);
    gfx::Path notch;
    notch.AddArc({170, 30}, 20, 0, M_PI, true);
    notch.Close();
    panel.Append(notch.Reversed());
    for (gfx::Color color :
         {gfx::Color::Rgb(20, 30, 40), gfx::Color::Rgb(200, 10, 90).WithAlpha(0.6)}) {
        auto paint = [&](bool reference) {
            auto bmp = std::make_unique<gfx::Bitmap>(700, 540, 2.0);
            {
                gfx::Canvas c(*bmp);
                c.FillRect({0, 0, 350, 270}, gfx::Color::Rgb(240, 240, 230));
                c.FillRect({100, 0, 40, 270}, gfx::Color::Rgb(90, 200, 120).WithAlpha(0.5));
                c.Translate(3.5, 0);
                if (!reference) {
                    c.DrawShadow(panel, {2, 3}, 5, color);
                } else {
                    const gfx::ShadowCache::Mask* mask =
                        gfx::ShadowCache::Shared().Get(panel, 5, 2);
                    EXPECT_FALSE(mask->solid.IsEmpty());
                    cairo_set_source_rgba(c.Cairo(), color.r, color.g, color.b, color.a);
                    cairo_mask_surface(c.Cairo(), mask->surface, mask->origin.x + 2,
                                       mask->origin.y + 3);
                }
            }
            return bmp;
        };
        auto drawn = paint(false), reference = paint(true);
        int differing = 0;
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 700; ++x)
                differing += drawn->PixelAt(x, y) != reference->PixelAt(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(drawn->PixelAt(350, 300), gfx::Color::Rgb(240, 240, 230));  // the shadow is there
    }
}

// Buffers smaller than a huge page share runs of them: eight of 240 kB lie in one, a freed one's
// place is taken again cleared, merged gaps take a larger one, and an empty run goes back.
TEST(PixelArena, CarvesRunsOfHugePagesAndGivesThemBack) {
    gfx::PixelArena arena;
    constexpr size_t kBytes = 240000;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 8; ++i) {
        auto* p = static_cast<unsigned char*>(arena.Take(kBytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0] + p[kBytes - 1], 0);
        std::memset(p, 0xab, kBytes);
        blocks.push_back(p);
    }
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);
    auto run = [](const void* p) {
        return reinterpret_cast<uintptr_t>(p) / gfx::PixelMemory::kHugePage;
    };
    for (unsigned char* b : blocks) EXPECT_EQ(run(b), run(blocks[0]));

    arena.Give(blocks[3], kBytes);
    auto* again = static_cast<unsigned char*>(arena.Take(kBytes));
    EXPECT_EQ(again, blocks[3]);
    EXPECT_EQ(again[0] + again[kBytes / 2] + again[kBytes - 1], 0);
    // Two neighbours freed make room for one twice their size.
    arena.Give(blocks[4], kBytes);
    arena.Give(blocks[5], kBytes);
    auto* twice = static_cast<unsigned char*>(arena.Take(2 * kBytes));
    EXPECT_EQ(twice, blocks[4]);
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);

    arena.Give(again, kBytes);
    arena.Give(twice, 2 * kBytes);
    for (size_t i : {0, 1, 2, 6, 7}) arena.Give(blocks[i], kBytes);
    EXPECT_EQ(arena.MappedBytes(), 0u);
}

// At idle the arena keeps one run with nothing in it, mapped and touched: a buffer that fits no
// gap lands there with its pages already in memory, and a spare is made only when none is left.
TEST(PixelArena, KeepsATouchedSpareRunForABufferThatFitsNoGap) {
    gfx::PixelArena arena;
    EXPECT_TRUE(arena.KeepSpare());
    EXPECT_FALSE(arena.KeepSpare());
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);

    constexpr size_t kLarge = 1800000, kSmall = 240000;
    auto* large = static_cast<unsigned char*>(arena.Take(kLarge));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t pages = (kLarge + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(large, kLarge, resident.data()), 0);
    EXPECT_TRUE(
        std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
    EXPECT_EQ(large[0] + large[kLarge - 1], 0);

    // The spare is in use now: the next idle makes another, and a small buffer that fits the
    // first run's gap leaves it empty.
    EXPECT_TRUE(arena.KeepSpare());
    EXPECT_EQ(arena.MappedBytes(), 2 * gfx::PixelArena::kRunBytes);
    auto* small = static_cast<unsigned char*>(arena.Take(kSmall));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) / gfx::PixelMemory::kHugePage,
              reinterpret_cast<uintptr_t>(large) / gfx::PixelMemory::kHugePage);
    EXPECT_FALSE(arena.KeepSpare());

    arena.Give(small, kSmall);
    arena.Give(large, kLarge);
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);  // the spare stays
    arena.Trim();
    EXPECT_EQ(arena.MappedBytes(), 0u);
}

// A wide blur is made on a coarser grid and enlarged: a fraction of the pixels go through the
// blur, and across a straight side, left or top, the mask still follows a Gaussian's edge. Along
// the straight sides every row is the same.
TEST(Shadow, AWideBlurIsMadeCoarseAndStaysGaussian) {
    struct Case {
        double radius, density;
        size_t mostBlurredPart;  // of the mask's pixels, 1 / this at most
    };
    // clang-format off
    const Case cases[] = {
        {12, 2, 3},    // a popover's: sigma 24 pixels
        {20, 2, 8},    // sigma 40
        {6.6, 2, 1},   // a key's, sigma 13: blurred as it is
    };
    // clang-format on
    constexpr double kCorner = 14;
    const gfx::Path panel = gfx::Path::FromRoundedRect({0, 0, 600, 280}, kCorner);
    for (const Case& c : cases) {
        gfx::ShadowCache& cache = gfx::ShadowCache::Shared();
        cache.Clear();
        size_t before = cache.BlurredPixels();
        const gfx::ShadowCache::Mask* mask = cache.Get(panel, c.radius, c.density);
        ASSERT_TRUE(mask);
        cairo_surface_flush(mask->surface);
        const unsigned char* data = cairo_image_surface_get_data(mask->surface);
        const int stride = cairo_image_surface_get_stride(mask->surface);
        const int w = cairo_image_surface_get_width(mask->surface);
        const int h = cairo_image_surface_get_height(mask->surface);
        EXPECT_LE((cache.BlurredPixels() - before) * c.mostBlurredPart, size_t(w) * h) << c.radius;
        const double sigma = c.radius * c.density, edge = -mask->origin.x * c.density;
        auto at = [&](int x, int y) { return data[static_cast<size_t>(y) * stride + x]; };
        int worstAcross = 0, worstDown = 0;
        for (int i = 0; i < edge + 4 * sigma; ++i) {
            double gauss = 255 * 0.5 * std::erfc(-(i + 0.5 - edge) / (sigma * std::sqrt(2.0)));
            auto off = [gauss](int v) {
                return static_cast<int>(std::lround(std::abs(v - gauss)));
            };
            worstAcross = std::max(worstAcross, off(at(i, h / 2)));
            worstDown = std::max(worstDown, off(at(w / 2, i)));
        }
        EXPECT_LE(worstAcross, 4) << c.radius;
        EXPECT_LE(worstDown, 4) << c.radius;
        // Clear of the rounded corners and of what the blur carries from them.
        const int side = static_cast<int>(edge + kCorner * c.density + 4 * sigma);
        int unlike = 0;
        for (int y = side; y < h - side; ++y)
            unlike += std::memcmp(data + static_cast<size_t>(y) * stride,
                                  data + static_cast<size_t>(h / 2) * stride, w) != 0;
        EXPECT_EQ(unlike, 0) << c.radius;
    }
}

// Prefaulted runs are mapped and resident before anything is taken from them, the first blocks
// come from them, and a trim gives back those nothing was taken from.
TEST(PixelArena, PrefaultedRunsAreResidentAndUsedFirst) {
    gfx::PixelArena arena;
    arena.Prefault(3 * gfx::PixelArena::kRunBytes);
    EXPECT_EQ(arena.MappedBytes(), 3 * gfx::PixelArena::kRunBytes);
    void* block = arena.Take(500000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(arena.MappedBytes(), 3 * gfx::PixelArena::kRunBytes);
    const long page = sysconf(_SC_PAGESIZE);
    auto start = reinterpret_cast<uintptr_t>(block) / gfx::PixelMemory::kHugePage *
                 gfx::PixelMemory::kHugePage;
    std::vector<unsigned char> resident(gfx::PixelArena::kRunBytes / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(start), gfx::PixelArena::kRunBytes, resident.data()),
              0);
    for (unsigned char r : resident) ASSERT_TRUE(r & 1);
    arena.Trim();
    EXPECT_EQ(arena.MappedBytes(), gfx::PixelArena::kRunBytes);
    arena.Give(block, 500000);
    EXPECT_EQ(arena.MappedBytes(), 0u);
}

// Memory touched at idle a step at a time is resident and the next surface of its size takes it;
// a surface that went leaves its mapping for the next, cleared, but not for one that would
// waste most of it.
TEST(PixelMemory, SurfacesTakeMemoryTouchedBeforeAndKeepItCleared) {
    gfx::PixelMemory::Trim();
    const size_t bytes = size_t{1000} * 4 * 1500, whole = 3 * gfx::PixelMemory::kHugePage;
    int steps = 1;
    while (!gfx::PixelMemory::Prefault(bytes)) ++steps;
    EXPECT_EQ(steps, 3);
    gfx::PixelMemory::Stats before = gfx::PixelMemory::GetStats();
    EXPECT_EQ(before.keptBytes, whole);

    cairo_surface_t* first = gfx::PixelMemory::NewSurface(CAIRO_FORMAT_ARGB32, 1000, 1500);
    ASSERT_NE(first, nullptr);
    unsigned char* memory = cairo_image_surface_get_data(first);
    std::vector<unsigned char> resident(whole / sysconf(_SC_PAGESIZE));
    ASSERT_EQ(mincore(memory, whole, resident.data()), 0);
    for (unsigned char r : resident) ASSERT_TRUE(r & 1);
    EXPECT_EQ(gfx::PixelMemory::GetStats().reusedBytes - before.reusedBytes, whole);
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, 0u);
    cairo_t* cr = cairo_create(first);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(first);
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, whole);

    // A mask of 600 kB would hold 6 MB for 2: it gets memory of its own.
    cairo_surface_t* mask = gfx::PixelMemory::NewSurface(CAIRO_FORMAT_A8, 600, 1000);
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(cairo_image_surface_get_data(mask), memory);
    cairo_surface_destroy(mask);

    cairo_surface_t* again = gfx::PixelMemory::NewSurface(CAIRO_FORMAT_ARGB32, 1000, 1200);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cairo_image_surface_get_data(again), memory);
    cairo_surface_flush(again);
    const int stride = cairo_image_surface_get_stride(again);
    for (int y : {0, 600, 1199})
        for (int x : {0, 500, 999})
            EXPECT_EQ(std::memcmp(memory + static_cast<size_t>(y) * stride + x * 4, "\0\0\0\0", 4),
                      0)
                << x << "," << y;
    cairo_surface_destroy(again);
    gfx::PixelMemory::Trim();
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, 0u);
}

// What is kept stays within its bound: the mappings of surfaces that went beyond it are given
// back, and no memory is touched beyond it.
TEST(PixelMemory, KeptMemoryStaysWithinItsBound) {
    gfx::PixelMemory::Trim();
    const size_t before = gfx::PixelMemory::GetStats().givenBackBytes;
    std::vector<cairo_surface_t*> surfaces;
    for (int i = 0; i < 4; ++i)  // 10 MB each
        surfaces.push_back(gfx::PixelMemory::NewSurface(CAIRO_FORMAT_ARGB32, 1024, 2400));
    for (cairo_surface_t* s : surfaces) {
        ASSERT_NE(s, nullptr);
        cairo_surface_destroy(s);
    }
    gfx::PixelMemory::Stats after = gfx::PixelMemory::GetStats();
    EXPECT_EQ(after.keptBytes, size_t{20} << 20);
    EXPECT_EQ(after.givenBackBytes - before, size_t{20} << 20);
    while (!gfx::PixelMemory::Prefault(size_t{4} << 20)) {
    }
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, gfx::PixelMemory::kKeptBytes);
    EXPECT_TRUE(gfx::PixelMemory::Prefault(size_t{2} << 20));  // over the bound: nothing to do
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, gfx::PixelMemory::kKeptBytes);
    gfx::PixelMemory::Trim();
}

// A large shadow's mask is first touched while a frame is drawn: it is made on memory of its own,
// aligned to a huge page (one fault per 2 MB), and blurred there like any other.
TEST(Shadow, ALargeMaskIsOnHugePageMemory) {
    gfx::ShadowCache::Shared().Clear();
    const gfx::Path panel = gfx::Path::FromRoundedRect({0, 0, 600, 280}, 14);
    const gfx::ShadowCache::Mask* mask = gfx::ShadowCache::Shared().Get(panel, 12, 2);
    ASSERT_TRUE(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask->surface);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % gfx::PixelMemory::kHugePage, 0u);
    const int stride = cairo_image_surface_get_stride(mask->surface);
    const int h = cairo_image_surface_get_height(mask->surface);
    const int w = cairo_image_surface_get_width(mask->surface);
    // Clear at the corner, solid in the middle, a ramp across the edge.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[static_cast<size_t>(h / 2) * stride + w / 2], 255);
    int margin = static_cast<int>(-mask->origin.x * 2);
    unsigned char edge = data[static_cast<size_t>(h / 2) * stride + margin];
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
}

TEST(Text, MeasuresTruncatesAndScales) {
    gfx::Font font = gfx::Font::System(20, gfx::Font::Weight::kMedium);
    gfx::TextLayout full(gfx::AttributedString("1234567890"), font, gfx::Color::Black());
    double w = full.GetSize().width;
    EXPECT_GT(w, 80);
    EXPECT_LT(w, 160);
    EXPECT_GT(full.GetSize().height, 20);

    gfx::TextLayout half(gfx::AttributedString("1234567890"), font, gfx::Color::Black());
    half.SetFontScale(0.5);
    EXPECT_NEAR(half.GetSize().width, w / 2, w * 0.03);

    gfx::TextLayout cut(gfx::AttributedString("1234567890"), font, gfx::Color::Black());
    cut.SetWidth(w / 2);
    cut.SetMaxLines(1);
    cut.SetTruncation(gfx::TextLayout::Truncation::kMiddle);
    EXPECT_TRUE(cut.IsTruncated());
    EXPECT_LE(cut.GetSize().width, w / 2 + 0.5);
}

TEST(Text, KerningAndTabularDigits) {
    gfx::Font font = gfx::Font::System(20);
    gfx::AttributedString dashes("----");
    double plain = gfx::TextLayout(dashes, font, gfx::Color::Black()).GetSize().width;
    gfx::AttributedString::Attributes kern;
    kern.kern = -2;
    dashes.SetAttributes(0, 3, kern);
    double kerned = gfx::TextLayout(dashes, font, gfx::Color::Black()).GetSize().width;
    EXPECT_NEAR(plain - kerned, 6, 1.0);

    // With tabular digits "1" is as wide as "8".
    gfx::Font tnum = gfx::Font::MonospacedDigitSystem(20);
    double one =
        gfx::TextLayout(gfx::AttributedString("1111"), tnum, gfx::Color::Black()).GetSize().width;
    double eight =
        gfx::TextLayout(gfx::AttributedString("8888"), tnum, gfx::Color::Black()).GetSize().width;
    EXPECT_NEAR(one, eight, 0.01);
    double oneProp =
        gfx::TextLayout(gfx::AttributedString("1111"), font, gfx::Color::Black()).GetSize().width;
    EXPECT_LT(oneProp, one - 1);
}

TEST(AttributedString, RunsSplitAndColorRemoval) {
    gfx::AttributedString s("héllo world");
    EXPECT_EQ(s.Length(), 11u);
    gfx::AttributedString::Attributes red;
    red.color = gfx::Color::Rgb(255, 0, 0);
    s.SetAttributes(0, 11, red);
    s.RemoveColor(2, 3);
    EXPECT_TRUE(s.AttributesAt(1).color);
    EXPECT_FALSE(s.AttributesAt(2).color);
    EXPECT_FALSE(s.AttributesAt(4).color);
    EXPECT_TRUE(s.AttributesAt(5).color);
    EXPECT_EQ(s.ByteOffset(2), 3u);  // "é" takes two bytes
    size_t covered = 0;
    for (auto& r : s.Runs()) covered += r.length;
    EXPECT_EQ(covered, 11u);
}

TEST(Image, TemplateSvgIsTinted) {
    auto img = gfx::Image::FromSvgData(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
        "height='10' fill='#000'/></svg>");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->GetSize(), (gfx::Size{10, 10}));
    gfx::Bitmap bmp(20, 20, 1.0);
    bmp.Clear(gfx::Color::White(1));
    {
        gfx::Canvas c(bmp);
        img->AsTemplate()->Draw(c, {5, 5, 10, 10}, gfx::Color::Rgb(0, 0, 255));
    }
    gfx::Color mid = bmp.PixelAt(10, 10);
    EXPECT_NEAR(mid.b, 1, 0.01);
    EXPECT_NEAR(mid.r, 0, 0.01);
    EXPECT_NEAR(bmp.PixelAt(1, 1).r, 1, 0.01);
    EXPECT_FALSE(gfx::Image::FromSvgData("not svg"));
}

// An SVG document drawn again at a size it was drawn at comes from a raster of that size: the
// same pixels as the document rendered at the nearest whole device pixel, overlapping
// translucent shapes included, plain and tinted; a PDF page keeps it as vectors.
TEST(Image, SvgRedrawnFromItsRasterMatchesTheDocument) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
        "<circle cx='10' cy='10' r='8' fill='#c04020'/>"
        "<rect x='2' y='6' width='16' height='5' fill='#2060f0' fill-opacity='0.5'/></svg>";
    auto img = gfx::Image::FromSvgData(svg);
    ASSERT_TRUE(img);
    const gfx::Rect rect{3.3, 4.1, 17.3, 17.3};
    // At scale 2 the rectangle's device origin (6.6, 8.2) is drawn at (7, 8).
    auto reference = [&](bool tinted) {
        auto bmp = std::make_unique<gfx::Bitmap>(30, 30, 2.0);
        bmp->Clear(gfx::Color::White(1));
        gfx::Canvas c(*bmp);
        cairo_t* cr = c.Cairo();
        cairo_translate(cr, (7 - 6.6) / 2, (8 - 8.2) / 2);
        if (tinted) cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                  svg.size(), nullptr);
        RsvgRectangle vp{rect.X(), rect.Y(), rect.Width(), rect.Height()};
        rsvg_handle_render_document(h, cr, &vp, nullptr);
        g_object_unref(h);
        if (tinted) {
            cairo_pattern_t* mask = cairo_pop_group(cr);
            cairo_set_source_rgb(cr, 0, 0.5, 0);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
        }
        return bmp;
    };
    for (bool tinted : {false, true}) {
        SCOPED_TRACE(tinted);
        auto expected = reference(tinted);
        auto image = tinted ? img->WithTint(gfx::Color::Rgb(0, 128, 0)) : img;
        for (int pass = 0; pass < 2; ++pass) {  // the first makes the raster, the second reuses it
            auto bmp = std::make_unique<gfx::Bitmap>(30, 30, 2.0);
            bmp->Clear(gfx::Color::White(1));
            {
                gfx::Canvas c(*bmp);
                image->Draw(c, rect);
            }
            int painted = 0;
            for (int y = 0; y < bmp->PixelHeight(); ++y) {
                for (int x = 0; x < bmp->PixelWidth(); ++x) {
                    gfx::Color a = bmp->PixelAt(x, y), b = expected->PixelAt(x, y);
                    ASSERT_NEAR(a.r, b.r, 1.5 / 255) << pass << ": " << x << "," << y;
                    ASSERT_NEAR(a.g, b.g, 1.5 / 255) << pass << ": " << x << "," << y;
                    ASSERT_NEAR(a.b, b.b, 1.5 / 255) << pass << ": " << x << "," << y;
                    if (a.r < 0.9 || a.b < 0.9) ++painted;
                }
            }
            EXPECT_GT(painted, 250);
        }
    }
    // Into a PDF page the document stays vectors: no image is embedded.
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &pdf, 100, 100);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2020-01-01T00:00:00");
    {
        cairo_t* cr = cairo_create(surface);
        gfx::Canvas c(cr, 1.0);
        img->Draw(c, rect);
        img->Draw(c, rect);
        cairo_destroy(cr);
    }
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);
    EXPECT_NE(pdf.find("%PDF"), std::string::npos);
}

// A template image is tinted through a group kept to the pixels the image covers: its
// antialiased edges must come out as through a group over the whole canvas, also at a fractional
// place under a scale and a rotation.
TEST(Image, TemplateCutToItsPixelsDrawsTheSameEdges) {
    auto plain = gfx::Image::FromSvgData(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
        "height='10' "
        "fill='#000'/></svg>");
    ASSERT_TRUE(plain);
    const gfx::Rect rect{-10.3, -6.6, 21.7, 13.9};
    const gfx::Color tint = gfx::Color::Rgb(20, 90, 200);
    auto render = [&](bool reference, double angle) {
        auto bmp = std::make_unique<gfx::Bitmap>(60, 50, 1.5);
        bmp->Clear(gfx::Color::White(1));
        gfx::Canvas c(*bmp);
        c.Translate(20.2, 17.1);
        cairo_rotate(c.Cairo(), angle);
        if (!reference) {
            plain->AsTemplate()->Draw(c, rect, tint);
            return bmp;
        }
        cairo_t* cr = c.Cairo();
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        plain->Draw(c, rect);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        return bmp;
    };
    for (double angle : {0.0, 0.3, -2.0}) {
        SCOPED_TRACE(angle);
        auto cut = render(false, angle), whole = render(true, angle);
        int tinted = 0;
        for (int y = 0; y < cut->PixelHeight(); ++y) {
            for (int x = 0; x < cut->PixelWidth(); ++x) {
                gfx::Color a = cut->PixelAt(x, y), b = whole->PixelAt(x, y);
                ASSERT_NEAR(a.r, b.r, 1e-6) << x << "," << y;
                ASSERT_NEAR(a.b, b.b, 1e-6) << x << "," << y;
                if (a.r < 0.5) ++tinted;
            }
        }
        EXPECT_GT(tinted, 100);
    }
}

}  // namespace
