// Opening the scribble pad's colour popover headless at 1024 × 1366, scale 2: from the call that
// presents it to the end of the first rendered frame, then every frame of its appearance
// that draws anything (the counters give the largest and the median in milliseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/scribble/SPColorPopoverController.h"
#include "bench/FrameTimes.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void BM_OpenColorPopover(benchmark::State& state) {
    core::testing::TempDir dir;
    core::testing::ScopedEnv home("TALLIVO_HOME", dir.path().string());
    core::UserDefaults::ReloadStandard();
    host::HeadlessHost host(host::HostOptions::Sized({1024, 1366}, 2));
    controls::testing::FakeMainScreen screen;
    host.SetRootViewController(screen.controller);
    controls::SelectTheme("default");
    layout::Sizing::Recompute({1024, 1366});
    auto source = std::make_shared<ui::View>(gfx::Rect{700, 300, 43, 43});
    screen.controller->GetView()->AddSubview(source);
    host.RenderFrame();

    bench::FrameTimes frames;
    double firstFrame = -1;
    for (auto _ : state) {
        auto start = Clock::now();
        auto picker = std::make_shared<scribble::SPColorPopoverController>();
        picker->SetSource(source);
        screen.controller->Present(picker, true);
        host.RunTurn();
        host.RenderFrame();
        state.SetIterationTime(Ms(start) / 1000);
        for (int i = 0; i < 30; ++i) {
            // Frames that drew something: the appearance, not the idle ones after it.
            auto frame = Clock::now();
            host.Advance(1.0 / 60);
            if (host.RenderFrame().empty()) continue;
            frames.Add(Ms(frame));
            // The process's first opening's first frame: its shadow is blurred for the first time.
            if (firstFrame < 0) firstFrame = Ms(frame);
        }
        state.PauseTiming();
        picker->Dismiss(false);
        host.RunTurn();
        host.RenderFrame();
        state.ResumeTiming();
    }
    state.counters["frame_max_ms"] = frames.Worst();
    state.counters["frame_median_ms"] = frames.Median();
    state.counters["first_frame_ms"] = firstFrame;
}
BENCHMARK(BM_OpenColorPopover)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
