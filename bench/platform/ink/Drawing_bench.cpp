// A generated page of 2,000 strokes of 32 points (64,000 points, three colours, sizes from a
// varying force) as a 1024-point-wide canvas at scale 2 shows it (zoom 1024 / 350).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "platform/ink/DrawingCodec.h"
#include "platform/ink/DrawingRenderer.h"
#include "platform/ink/EraserTool.h"
#include "tests/support/HandwritingPage.h"

namespace {

const ink::Drawing& Page() {
    static const ink::Drawing page = ink::testing::HandwritingPage(2000, 32);
    return page;
}

constexpr double kZoom = 1024.0 / 350;

// The renderer alone on one thread, whole strokes into a plain bitmap: a reference for the
// canvas's own figure, CanvasView_bench's BM_CanvasRasterizeShownPage (the window, the bitmap the
// canvas keeps, drawn in bands on several threads), which is the one the bound is for.
void BM_DrawShownPageOnOneThread(benchmark::State& state) {
    gfx::Bitmap bitmap(2048, 2732, 2);
    for (auto _ : state) {
        bitmap.Clear(gfx::Color::Clear());
        gfx::Canvas canvas(bitmap);
        cairo_set_antialias(canvas.Cairo(), CAIRO_ANTIALIAS_FAST);  // as the canvas shows ink
        ink::DrawingRenderer::Draw(canvas, Page(), kZoom, gfx::Rect{0, 0, 350, 1366 / kZoom});
    }
    // Seconds per 1,000 strokes drawn (those meeting the shown area).
    state.counters["per_1000_strokes"] = benchmark::Counter(
        ink::testing::StrokesMeeting(Page(), {0, 0, 350, 1366 / kZoom}) / 1000.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawShownPageOnOneThread)->Unit(benchmark::kMillisecond);

void BM_NewStrokeSegment(benchmark::State& state) {
    // One segment of a stroke in progress: only its rectangle is drawn.
    gfx::Bitmap bitmap(2048, 2732, 2);
    ink::Drawing one;
    one.Append(ink::Stroke(
        ink::Ink::Pen(gfx::Color::Black(), 2),
        ink::StrokePath{0, {{100, 100, 0, 2, 1, 0, 1}, {101, 100.5f, 0.01f, 2, 1, 0, 1}}}));
    for (auto _ : state) {
        gfx::Canvas canvas(bitmap);
        gfx::Rect dirty{99 * kZoom - 4, 99 * kZoom - 4, 3 * kZoom + 8, 2.5 * kZoom + 8};
        canvas.ClipRect(dirty);
        ink::DrawingRenderer::Draw(canvas, one, kZoom);
    }
}
BENCHMARK(BM_NewStrokeSegment)->Unit(benchmark::kMicrosecond);

void BM_Encode(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = ink::DrawingCodec::Encode(Page()).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
    std::string bytes = ink::DrawingCodec::Encode(Page());
    for (auto _ : state) benchmark::DoNotOptimize(ink::DrawingCodec::Decode(bytes));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_EraserStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ink::Drawing d = Page();
        state.ResumeTiming();
        ink::EraserTool().EraseAlong(d, {100, 100}, {104, 102});
    }
}
BENCHMARK(BM_EraserStep)->Unit(benchmark::kMillisecond);

}  // namespace
