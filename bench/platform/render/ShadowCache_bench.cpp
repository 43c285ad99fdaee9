// Making a blurred shadow mask, as the first frame that shows a shape of a new size does: a key,
// a popover's panel (blurred on a coarser grid), a scribble page and a wide sheet, at scale 2.
#include <benchmark/benchmark.h>

#include "platform/render/Path.h"
#include "platform/render/ShadowCache.h"

namespace {

struct Shape {
    double width, height, corner, blur;
};

// clang-format off
const Shape kShapes[] = {
    {100, 98, 8, 3},      // a key
    {320, 420, 13, 12},   // a popover's panel
    {368, 1312, 0, 5},    // a scribble page
    {1024, 700, 13, 12},  // a wide sheet
};
// clang-format on

void BM_MakeShadowMask(benchmark::State& state) {
    const Shape& s = kShapes[state.range(0)];
    const gfx::Path path = gfx::Path::FromRoundedRect({0, 0, s.width, s.height}, s.corner);
    gfx::ShadowCache& cache = gfx::ShadowCache::Shared();
    // Uncached: every call makes the mask.
    cache.SetEnabled(false);
    for (auto _ : state) benchmark::DoNotOptimize(cache.Get(path, s.blur, 2));
    cache.SetEnabled(true);
}
BENCHMARK(BM_MakeShadowMask)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
