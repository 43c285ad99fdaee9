// The keypad window (tests/platform/host/Keypad.h): 50 keys with two outer shadows each, a few
// labels, at 1024×1366 ×2.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/FrameTimes.h"
#include "platform/render/Canvas.h"
#include "platform/render/ShadowCache.h"
#include "platform/ui/Animator.h"
#include "platform/ui/LayerCache.h"
#include "tests/platform/host/Keypad.h"
#include "tests/platform/ui/ChurnWindow.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Pad : testing_keypad::Keypad {
    // The keys ask for their bitmaps at idle, as the application's do.
    Pad() : bitmap(std::make_unique<gfx::Bitmap>(2048, 2732, 2.0)) {
        for (auto& k : keys) k.button->GetLayer().SetCachedAtIdle(true);
    }
    // The idle turns the run loop gives after a frame, until the idle work is done.
    int Idle() {
        int turns = 1;
        while (host.IdleTurn()) ++turns;
        return turns;
    }
    // A full redraw, as for a snapshot or a newly exposed window.
    void Draw() {
        gfx::Canvas canvas(*bitmap);
        host.GetWindow().Render(canvas);
    }
    std::unique_ptr<gfx::Bitmap> bitmap;
};

// Caches as the benchmark says, back to the defaults afterwards.
struct Caches {
    Caches(bool shadows, bool layers) {
        gfx::ShadowCache::Shared().SetEnabled(shadows);
        ui::LayerCache::Shared().SetEnabled(layers);
    }
    ~Caches() {
        gfx::ShadowCache::Shared().SetEnabled(true);
        ui::LayerCache::Shared().SetEnabled(true);
    }
};

void BM_FullRedrawLayerCacheWarm(benchmark::State& state) {
    Caches caches(true, true);
    Pad pad;
    pad.host.RenderFrame();
    pad.Idle();
    pad.Draw();
    pad.Draw();  // the second draw at the same look makes the bitmaps
    for (auto _ : state) pad.Draw();
    state.counters["cached_MB"] = double(ui::LayerCache::Shared().Bytes()) / (1 << 20);
}
BENCHMARK(BM_FullRedrawLayerCacheWarm)->Unit(benchmark::kMillisecond);

void BM_FullRedrawShadowMasksOnly(benchmark::State& state) {
    Caches caches(true, false);
    Pad pad;
    pad.Draw();
    for (auto _ : state) pad.Draw();
}
BENCHMARK(BM_FullRedrawShadowMasksOnly)->Unit(benchmark::kMillisecond);

void BM_FullRedrawUncached(benchmark::State& state) {
    Caches caches(false, false);
    Pad pad;
    for (auto _ : state) pad.Draw();
}
BENCHMARK(BM_FullRedrawUncached)->Unit(benchmark::kMillisecond);

// One key-press frame: the key's pressed look (one frame into its 0.15 s shadow transaction)
// and a new display text; damage collected, only the damaged region drawn into the frame.
void BM_KeyPressFrame(benchmark::State& state) {
    Caches caches(true, true);
    Pad pad;
    pad.host.RenderFrame();
    pad.host.RenderFrame();
    pad.Idle();
    double repainted = 0, window = 1024.0 * 1366.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto& key = pad.keys[frames % pad.keys.size()];
        pad.Press(key, true);
        pad.labels[0]->SetText(std::to_string(frames * 7919 % 100000));
        pad.host.Advance(1.0 / 60);
        for (const gfx::Rect& r : pad.host.RenderFrame()) repainted += r.Width() * r.Height();
        ++frames;
        state.PauseTiming();
        // Let go and settle, so every measured frame starts from a resting keypad.
        pad.Press(key, false);
        pad.host.Advance(0.3);
        pad.host.RenderFrame();
        pad.host.RenderFrame();
        pad.Idle();
        state.ResumeTiming();
    }
    state.counters["repainted_share"] = frames ? repainted / frames / window : 0;
}
BENCHMARK(BM_KeyPressFrame)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    Pad pad;
    double y = 0;
    for (auto _ : state) {
        y = y > 1366 ? 0 : y + 7.3;
        benchmark::DoNotOptimize(pad.host.GetWindow().HitTest({517, y}));
    }
}
BENCHMARK(BM_HitTest);

// Rounds of a fixed number of frames, each reported: the first is the process's first
// animation, whose bitmaps are made on memory never touched before (a user's first toggle of the
// keypad in a session); page_faults counts the faults of the round's frames. With 1, the layer
// cache's memory is touched beforehand, as the application does a second after launch. Both
// give the idle turns after the first frame, where the keys' bitmaps are made (idle_turn_*_ms,
// idle_turns; idle_cached_MB is what the cache holds then).
// Run one of the two alone (--benchmark_filter) to see its first round as the process's first.
void BM_AnimationFrame(benchmark::State& state) {
    Pad pad;
    // The keypad as shown before it is toggled: drawn once, its shadow masks made.
    pad.host.RenderFrame();
    bench::FrameTimes idle;
    int turns = 0;
    for (bool more = true; more; ++turns) idle.Time([&] { more = pad.host.IdleTurn(); });
    idle.Report(state, "idle_turn");
    state.counters["idle_turns"] = turns;
    state.counters["idle_cached_MB"] = double(ui::LayerCache::Shared().Bytes()) / (1 << 20);
    if (state.range(0)) {
        // What the touch a second after launch costs once the keys' bitmaps took their memory.
        bench::FrameTimes prefault;
        prefault.Time([] { ui::LayerCache::Shared().Prefault(); });
        state.counters["prefault_ms"] = prefault.Worst();
    }
    long faults = MinorFaults();
    // Every key moving and fading: one frame = presented values + a redraw of the damage.
    ui::Animator::Animate(100, [&] {
        for (auto& k : pad.keys) {
            k.button->SetFrame(k.button->Frame().Offset(0, 40));
            k.button->SetAlpha(0.5);
        }
    });
    bench::FrameTimes frames;
    for (auto _ : state) {
        frames.Time([&] {
            pad.host.Advance(1.0 / 60);
            pad.host.RenderFrame();
        });
    }
    frames.Report(state);
    state.counters["page_faults"] = double(MinorFaults() - faults);
}
BENCHMARK(BM_AnimationFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(60)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// A layout pass of a window with one live view, before any churn (0) and after 10,000 views
// were added beside it and removed: the two must cost about the same.
void BM_LayoutPassAfterChurn(benchmark::State& state) {
    testing_churn::ChurnWindow w;
    w.Churn(static_cast<int>(state.range(0)));
    for (auto _ : state) w.Pass();
    state.counters["solver_variables"] =
        double(w.host.GetWindow().GetLayoutEngine().GetSolver().VariableCapacity());
}
BENCHMARK(BM_LayoutPassAfterChurn)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
