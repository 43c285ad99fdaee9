#include "platform/render/BandPainter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/render/WorkerPool.h"

namespace {

// The pool at `threads` for one test, back to the machine's count after it.
struct PoolThreads {
    explicit PoolThreads(int threads) { gfx::WorkerPool::Shared().SetThreads(threads); }
    ~PoolThreads() {
        gfx::WorkerPool::Shared().SetThreads(
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    }
};

TEST(WorkerPool, RunsEveryJobOnceOnSeveralThreads) {
    PoolThreads pool(4);
    for (int count : {1, 3, 4, 17}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::mutex mutex;
        std::set<std::thread::id> threads;
        gfx::WorkerPool::Shared().Run(count, [&](int i) {
            ++runs[static_cast<size_t>(i)];
            // Long enough for the workers to wake and take some.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (auto& r : runs) EXPECT_EQ(r.load(), 1) << count;
        EXPECT_LE(threads.size(), 4u);
        if (count >= 4) {
            EXPECT_GT(threads.size(), 1u) << count;
        }
    }
}

// A job that runs jobs of its own runs them in turn where it is.
TEST(WorkerPool, AJobsOwnJobsRunInTurn) {
    PoolThreads pool(4);
    std::atomic<int> inner{0};
    gfx::WorkerPool::Shared().Run(
        4, [&](int) { gfx::WorkerPool::Shared().Run(3, [&](int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);
}

// A picture of everything the views draw with: fills, strokes, rounded clips, text, images
// drawn unscaled, scaled and as masks, a blurred shadow, groups faded and masked, and shapes cut
// at any row.
void DrawPicture(gfx::Canvas& canvas, cairo_surface_t* image) {
    cairo_t* cr = canvas.Cairo();
    canvas.FillRect({0, 0, 300, 420}, gfx::Color{0.93, 0.94, 0.96, 1});
    for (int i = 0; i < 24; ++i) {
        double x = 8 + (i % 4) * 72.3, y = 10 + (i / 4) * 68.7;
        gfx::Path key = gfx::Path::FromRoundedRect({x, y, 60, 52}, 12);
        canvas.DrawShadow(key, {0, 2}, 3, gfx::Color{0, 0, 0, 0.35});
        canvas.FillPath(key, gfx::Color{0.2 + i * 0.02, 0.4, 0.8, 1});
        canvas.StrokePath(key, gfx::Color{0.1, 0.1, 0.1, 0.8}, 1.3);
        gfx::TextLayout text(gfx::AttributedString(std::to_string(i * 37) + "÷"),
                             gfx::Font::System(15), gfx::Color::White(1));
        text.Draw(canvas, {x + 8.4, y + 14.2});
        if (i % 5 == 0) {
            cairo_push_group(cr);
            canvas.FillRect({x, y + 20, 70, 30}, gfx::Color{1, 0, 0, 1});
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.45);
        }
    }
    canvas.Save();
    canvas.ClipPath(gfx::Path::FromRoundedRect({20, 300, 260, 110}, 18));
    canvas.SetSourceSurface(image, 20.5, 290.25);
    cairo_paint(cr);
    canvas.Save();
    canvas.Translate(140, 320);
    canvas.Scale(1.7, 1.3);
    canvas.SetSourceSurface(image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, 0.6);
    canvas.Restore();
    cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.8);
    canvas.MaskSurface(image, 60.25, 330);
    canvas.Restore();
}

// A bitmap of ink-like strokes, drawn from in every band.
std::unique_ptr<gfx::Bitmap> InkImage() {
    auto ink = std::make_unique<gfx::Bitmap>(200, 90, 1);
    gfx::Canvas canvas(*ink);
    gfx::Path p;
    for (int i = 0; i < 40; ++i) {
        p.MoveTo({double(i * 5 % 200), double(i * 13 % 90)});
        p.LineTo({double(i * 7 % 200), double(i * 3 % 90)});
    }
    canvas.StrokePath(p, gfx::Color{0.1, 0.1, 0.6, 1}, 2);
    return ink;
}

// Drawn by BandPainter on `threads` threads; `bands` counts the bands recorded for the pool to
// play (none where the picture was drawn straight into the image).
std::unique_ptr<gfx::Bitmap> Paint(int threads, const std::vector<gfx::Rect>& rects,
                                   cairo_surface_t* image, int* bands) {
    PoolThreads pool(threads);
    auto bitmap = std::make_unique<gfx::Bitmap>(600, 840, 2);
    bitmap->Clear(gfx::Color{0, 1, 0, 1});
    gfx::Canvas canvas(*bitmap);
    *bands = 0;
    gfx::BandPainter::Paint(canvas, rects, [&](gfx::Canvas& c, const std::vector<gfx::Rect>&) {
        if (c.IsBand()) ++*bands;
        DrawPicture(c, image);
    });
    cairo_surface_flush(bitmap->Surface());
    return bitmap;
}

// The same picture drawn straight into the image, without bands.
std::unique_ptr<gfx::Bitmap> PaintWhole(const std::vector<gfx::Rect>& rects,
                                        cairo_surface_t* image) {
    auto bitmap = std::make_unique<gfx::Bitmap>(600, 840, 2);
    bitmap->Clear(gfx::Color{0, 1, 0, 1});
    gfx::Canvas canvas(*bitmap);
    cairo_t* cr = canvas.Cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    for (const gfx::Rect& r : rects) cairo_rectangle(cr, r.X(), r.Y(), r.Width(), r.Height());
    cairo_restore(cr);
    cairo_clip(cr);
    DrawPicture(canvas, image);
    cairo_surface_flush(bitmap->Surface());
    return bitmap;
}

// The largest difference of one channel between two images.
int Worst(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    const unsigned char* pa = cairo_image_surface_get_data(a.Surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.Surface());
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(a.Surface())) *
                   static_cast<size_t>(a.PixelHeight());
    int worst = 0;
    for (size_t i = 0; i < bytes; ++i) worst = std::max(worst, std::abs(pa[i] - pb[i]));
    return worst;
}

bool SamePixels(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(a.Surface())) *
                   static_cast<size_t>(a.PixelHeight());
    return std::memcmp(cairo_image_surface_get_data(a.Surface()),
                       cairo_image_surface_get_data(b.Surface()), bytes) == 0;
}

// Drawn in bands on eight threads, the picture is the one drawn on one thread, pixel for pixel,
// over the whole image and over a few damaged rectangles (the rest keeps what it had). Drawn
// again and again: threads that shared a Cairo object would now and then disagree. Both areas
// are large enough for bands, and bands they are: drawn straight into the image, every
// comparison here would hold as well.
TEST(BandPainter, BandsDrawnAtOnceEqualOneDrawingPixelForPixel) {
    auto ink = InkImage();
    for (const std::vector<gfx::Rect>& rects :
         {std::vector<gfx::Rect>{{0, 0, 600, 840}},
          std::vector<gfx::Rect>{{10, 40, 300, 500}, {320, 600, 280, 200}, {0, 780, 20, 7}}}) {
        int bands = 0;
        auto one = Paint(1, rects, ink->Surface(), &bands);
        EXPECT_GE(bands, 2) << rects.size();
        for (int run = 0; run < 6; ++run) {
            auto many = Paint(8, rects, ink->Surface(), &bands);
            EXPECT_GE(bands, 2) << rects.size();
            ASSERT_TRUE(SamePixels(*one, *many)) << "run " << run << ", " << rects.size();
        }
        // And within a unit of the picture drawn without bands (the scaled, filtered image).
        EXPECT_LE(Worst(*one, *PaintWhole(rects, ink->Surface())), 1) << rects.size();
    }
}

}  // namespace
