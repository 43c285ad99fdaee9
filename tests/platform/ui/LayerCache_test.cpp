#include "platform/ui/LayerCache.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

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

}  // namespace
