// The canvas in a 1024 × 1366 window at scale 2, zoom 1024 / 350, showing a generated page of
// 2,000 strokes of 32 points: what a frame costs once the ink is rasterized, what a scroll step
// costs, what rasterizing the shown page costs, and what one new stroke segment costs while
// drawing on it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/FrameTimes.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ink/CanvasView.h"
#include "tests/support/HandwritingPage.h"

namespace {

constexpr double kZoom = 1024.0 / 350;

struct Window {
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366}, 2)};
    std::shared_ptr<ink::CanvasView> canvas =
        ui::View::Make<ink::CanvasView>(gfx::Rect{0, 0, 1024, 1366});
    ink::Drawing page = ink::testing::HandwritingPage(2000, 32);

    Window() {
        host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        canvas->SetMaximumZoomScale(kZoom);
        canvas->SetMinimumZoomScale(kZoom);
        canvas->SetZoomScale(kZoom);
        canvas->SetContentSize({1024, 4000});
        canvas->SetDrawing(page);
        host.GetWindow().AddSubview(canvas);
        host.RunTurn();
        host.RenderFrame();
    }
};

void BM_CanvasFrameInkRasterized(benchmark::State& state) {
    Window w;
    bench::FrameTimes frames;
    for (auto _ : state) {
        frames.Time([&] {
            w.host.GetWindow().Damage().AddAll();
            w.host.RenderFrame();
        });
    }
    frames.Report(state);
}
BENCHMARK(BM_CanvasFrameInkRasterized)->Unit(benchmark::kMillisecond);

// One step of a scroll through the page (clear canvas over the window's plain background, as over
// the page's paper): the pixels shown move, the band coming into view is drawn.
void BM_CanvasScrollFrame(benchmark::State& state) {
    Window w;
    double y = 0, step = 12;
    for (auto _ : state) {
        if (y + step < 0 || y + step > 4000 - 1366) step = -step;
        y += step;
        w.canvas->SetContentOffset({0, y});
        w.host.RenderFrame();
    }
}
BENCHMARK(BM_CanvasScrollFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasRasterizeShownPage(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        w.canvas->SetDrawing(w.page);  // the bitmap is forgotten
        state.ResumeTiming();
        w.host.RenderFrame();
    }
    // Seconds per 1,000 strokes drawn (those meeting the shown area).
    state.counters["per_1000_strokes"] = benchmark::Counter(
        ink::testing::StrokesMeeting(w.page, {0, 0, 350, 1366 / kZoom}) / 1000.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The page is drawn on several threads: wall time is the figure (and its per-1,000 rate), CPU
// time is the whole process's.
BENCHMARK(BM_CanvasRasterizeShownPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_CanvasNewStrokeSegment(benchmark::State& state) {
    Window w;
    double repainted = 0;
    int frames = 0, samples = 0;
    gfx::Point p{300, 700};
    w.host.TouchDown(p);
    w.host.RenderFrame();
    for (auto _ : state) {
        // A stroke of a hundred samples, a new one after that, as handwriting goes.
        if (++samples % 100 == 0) {
            state.PauseTiming();
            w.host.TouchUp(p);
            p = {300, 700};
            w.host.TouchDown(p);
            w.host.RenderFrame();
            state.ResumeTiming();
        }
        p = {p.x + 3, p.y + ((samples & 1) ? 2 : -2)};
        w.host.TouchMove(p);
        for (const gfx::Rect& r : w.host.RenderFrame()) repainted += r.Width() * r.Height();
        ++frames;
    }
    w.host.TouchUp(p);
    state.counters["repainted_share"] = repainted / frames / (1024.0 * 1366.0);
}
BENCHMARK(BM_CanvasNewStrokeSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
