#include "platform/ui/LayerCache.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/PixelMemory.h"
#include "platform/ui/Layer.h"

namespace {

// Whether the mapping holding `p` is offered for huge pages (its "hg" flag in /proc/self/smaps).
bool OnHugePages(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    auto at = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > 8 &&
            line.find('-') < line.find(' ')) {
            inside = at >= from && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.find(" hg") != std::string::npos;
        }
    }
    return false;
}

// A new bitmap takes the memory of one dropped before (already mapped, so no page faults),
// cleared; a much smaller one does not take a large block, and a disabled cache keeps nothing.
TEST(LayerCache, NewSurfacesReuseTheMemoryOfDroppedOnesCleared) {
    ui::LayerCache& cache = ui::LayerCache::Shared();
    cache.SetEnabled(false);
    cache.SetEnabled(true);
    EXPECT_EQ(cache.PooledBytes(), 0u);

    cairo_surface_t* first = cache.NewSurface(300, 200);
    ASSERT_NE(first, nullptr);
    unsigned char* memory = cairo_image_surface_get_data(first);
    cairo_t* cr = cairo_create(first);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(first);
    EXPECT_EQ(cache.PooledBytes(), 300u * 4 * 200);

    cairo_surface_t* small = cache.NewSurface(20, 20);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(cairo_image_surface_get_data(small), memory);
    cairo_surface_destroy(small);

    cairo_surface_t* again = cache.NewSurface(290, 200);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cairo_image_surface_get_data(again), memory);
    cairo_surface_flush(again);
    const unsigned char* data = cairo_image_surface_get_data(again);
    int stride = cairo_image_surface_get_stride(again);
    for (int y : {0, 99, 199})
        for (int x : {0, 145, 289})
            for (int c = 0; c < 4; ++c) EXPECT_EQ(data[y * stride + x * 4 + c], 0) << x << "," << y;
    cairo_surface_destroy(again);

    cache.SetEnabled(false);
    EXPECT_EQ(cache.PooledBytes(), 0u);
    cache.SetEnabled(true);
}

// Bitmaps made at once on fresh memory (a keypad's keys as they start to move) share runs of huge
// pages: a handful of page faults instead of one per 4 kB.
TEST(LayerCache, NewSurfacesShareHugePages) {
    ui::LayerCache& cache = ui::LayerCache::Shared();
    cache.SetEnabled(false);
    cache.SetEnabled(true);
    std::vector<cairo_surface_t*> surfaces;
    for (int i = 0; i < 6; ++i) surfaces.push_back(cache.NewSurface(380, 270));
    std::set<uintptr_t> pages;
    for (cairo_surface_t* s : surfaces) {
        ASSERT_NE(s, nullptr);
        const unsigned char* data = cairo_image_surface_get_data(s);
        EXPECT_TRUE(OnHugePages(data));
        pages.insert(reinterpret_cast<uintptr_t>(data) / gfx::PixelMemory::kHugePage);
    }
    EXPECT_LE(pages.size(), 2u);
    for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
    cache.SetEnabled(false);
    cache.SetEnabled(true);
}

// A fading layer is drawn on a group whose memory comes from the pool and goes back to it, and
// lands where it was drawn: a fading child inside a fading parent, at scale 2.
TEST(LayerCache, FadingGroupsAreDrawnOnPooledMemoryInPlace) {
    ui::LayerCache& cache = ui::LayerCache::Shared();
    cache.SetEnabled(false);
    cache.SetEnabled(true);
    auto outer = std::make_shared<ui::Layer>();
    outer->SetFrame({10, 20, 150, 150});
    outer->SetBackgroundColor(gfx::Color::Rgb(0, 0, 255));
    outer->SetOpacity(0.5);
    auto inner = std::make_shared<ui::Layer>();
    inner->SetFrame({30, 40, 50, 50});
    inner->SetBackgroundColor(gfx::Color::Rgb(255, 0, 0));
    inner->SetOpacity(0.5);
    outer->AddSublayer(inner);
    gfx::Bitmap bitmap(400, 400, 2);
    gfx::Canvas canvas(bitmap);
    outer->Render(canvas);
    EXPECT_GE(cache.PooledBytes(), 300u * 300 * 4);
    struct Case {
        int x, y;
        bool red, blue;
    };
    // Points in the parent's coordinates (pixels are twice as many).
    // clang-format off
    const Case cases[] = {
        {45, 65, true, true},    // the child over the parent
        {89, 109, true, true},   // the child's far corner
        {39, 65, false, true},   // just left of the child
        {45, 59, false, true},   // just above it
        {91, 65, false, true},   // just right of it
        {15, 25, false, true},   // the parent alone
        {9, 25, false, false},   // outside both
    };
    // clang-format on
    for (const Case& c : cases) {
        gfx::Color px = bitmap.PixelAt(2 * c.x, 2 * c.y);
        EXPECT_EQ(px.r > 0.05, c.red) << c.x << "," << c.y;
        EXPECT_EQ(px.b > 0.05, c.blue) << c.x << "," << c.y;
    }
    cache.SetEnabled(false);
    cache.SetEnabled(true);
}

}  // namespace
