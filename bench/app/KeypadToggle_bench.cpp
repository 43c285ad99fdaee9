// The scientific keys toggled in the whole application, headless at 1024 × 1366, scale 2 (a
// tablet's first layout: the keypad beside the scribble pad, whose tutorial was seen): the
// animated relayout reported frame by frame, each frame from the clock's step to the end of its
// rendering, the toggle's own first frame included. Both directions are measured; frame_1_ms is
// the slowest frame at its index over the iterations, at0_ms..at4_ms the first five in order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/program/AppDelegate.h"
#include "bench/FrameTimes.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Application.h"
#include "tests/platform/core/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using layout::Layout;
using layout::LProp;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct App {
    App() : home("TALLIVO_HOME", dir.path().string()) {
        core::UserDefaults::ReloadStandard();
        core::UserDefaults::Standard().Set("ScribblePadTutorialShown",
                                           core::Value(std::string("1.0")));
        host::HostOptions options = host::HostOptions::Sized({1024, 1366}, 2);
        options.idiom = ui::Idiom::kTablet;
        host = std::make_unique<host::HeadlessHost>(options);
        host->Launch(std::make_shared<program::AppDelegate>());
        host->Advance(1);
        host->RenderFrame();
    }
    ~App() {
        if (auto* app = host->GetApplication()) app->Terminate();
        host.reset();
    }
    // One toggle, animated, as the keypad's toggle key does it; the frames in ms.
    std::vector<double> Toggle() {
        std::vector<double> frames;
        auto start = Clock::now();
        bool on = Layout::Target()->Get(LProp::kVarCalc) == "withScience";
        Layout::Target()->Set(LProp::kVarCalc, on ? "noScience" : "withScience");
        layout::LayoutSwitcher::Relayout(std::nullopt, true, true);
        host->RunTurn();
        host->RenderFrame();
        frames.push_back(Ms(start));
        for (int i = 0; i < 24; ++i) {
            auto frame = Clock::now();
            host->Advance(1.0 / 60);
            host->RenderFrame();
            frames.push_back(Ms(frame));
        }
        return frames;
    }
    // Past the animation's end, drawn at rest, and the idle turns the run loop gives before the
    // next touch (where the bitmaps asked for at idle are made).
    void Settle() {
        host->Advance(1);
        host->RenderFrame();
        host->RunTurn();
        while (host->IdleTurn()) {
        }
    }

    core::testing::TempDir dir;
    core::testing::ScopedEnv home;
    std::unique_ptr<host::HeadlessHost> host;
};

void BM_ToggleScienceAnimatedFrames(benchmark::State& state) {
    App app;
    // Untimed, as the pad's opening: the first toggle each way fills the caches (key labels'
    // glyphs, shadow masks); its slowest frame is reported apart as cold_ms.
    double cold = 0;
    for (int i = 0; i < 2; ++i) {
        for (double ms : app.Toggle()) cold = std::max(cold, ms);
        app.Settle();
    }
    bench::AnimationFrames frames;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<double> times = app.Toggle();
        state.SetIterationTime(Ms(start) / 1000);
        state.PauseTiming();
        frames.Add(times);
        app.Settle();
        state.ResumeTiming();
    }
    frames.Report(state);
    frames.ReportInOrder(state, 5);
    state.counters["cold_ms"] = cold;
}
BENCHMARK(BM_ToggleScienceAnimatedFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

}  // namespace
