// Start-up and key-press cost of the whole application, headless at 1024×768 and scale 2, with
// the process state reset between launches.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/Calculator.h"
#include "app/program/AppDelegate.h"
#include "app/program/AppState.h"
#include "app/program/MainViewController.h"
#include "bench/TempHome.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Window.h"

namespace {

// The app's own resources (themes, symbols, fonts): without them its keys would be flat.
const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

bench::TempHome& TheHome() {
    static bench::TempHome home;
    return home;
}

host::HostOptions Options() {
    host::HostOptions o = host::HostOptions::Sized({1024, 768}, 2);
    o.idiom = ui::Idiom::kTablet;
    return o;
}

// A state file whose tape holds `lines` lines, kept whole: the tape capacity is "Unlimited".
void WriteLongTape(int64_t lines) {
    TheHome().Clear();
    core::UserDefaults::ReloadStandard();
    core::UserDefaults::Standard().Set("TapeMaxSize", core::Value(int64_t{0}));
    engine::Calculator calc;
    calc.History.SetZeroLevelLimit(lines);
    calc.RunScript({"_CE"});
    while (calc.History.ZeroLevelCount < lines)
        calc.RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    core::AtomicFile::Write(*program::AppState::Location(), program::AppState().Encode(calc));
}

// One launch to its first rendered frame; the host and the process state go untimed. Returns
// the tape's line count.
size_t LaunchOnce(benchmark::State& state) {
    core::UserDefaults::ReloadStandard();
    auto host = std::make_unique<host::HeadlessHost>(Options());
    auto delegate = std::make_shared<program::AppDelegate>();
    host->Launch(delegate);
    benchmark::DoNotOptimize(host->RenderFrame());
    state.PauseTiming();
    auto screen = delegate->Context().MainScreen();
    const size_t lines = screen ? screen->Calc()->History.History.size() : 0;
    host.reset();
    state.ResumeTiming();
    return lines;
}

void BM_LaunchFirstIteration(benchmark::State& state) {
    TheHome().Clear();
    for (auto _ : state) LaunchOnce(state);
}
// Cold font and image caches: reported apart from the rest.
BENCHMARK(BM_LaunchFirstIteration)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaunchToFirstFrame(benchmark::State& state) {
    TheHome().Clear();
    for (auto _ : state) LaunchOnce(state);
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LaunchWithLongTape(benchmark::State& state) {
    WriteLongTape(state.range(0));
    size_t lines = 0;
    for (auto _ : state) lines = LaunchOnce(state);
    state.counters["lines"] = static_cast<double>(lines);
    TheHome().Clear();
}
BENCHMARK(BM_LaunchWithLongTape)->Arg(10000)->Unit(benchmark::kMillisecond);

// A key tap to the next rendered frame, the queued tape update and widget publication included;
// with an empty tape and with a long one (a tap must not wait on work that grows with the tape).
void BM_KeyTapToFrame(benchmark::State& state) {
    if (state.range(0) > 0) {
        WriteLongTape(state.range(0));
    } else {
        TheHome().Clear();
    }
    core::UserDefaults::ReloadStandard();
    host::HeadlessHost host(Options());
    host.Launch(std::make_shared<program::AppDelegate>());
    host.Advance(1);
    host.RenderFrame();
    auto key = host.GetWindow().FindByAccessibilityIdentifier("key.base._7");
    gfx::Point p = key->ConvertRectTo(key->Bounds(), &host.GetWindow()).Center();
    int n = 0;
    for (auto _ : state) {
        host.Tap(p);
        host.RunTurn();
        benchmark::DoNotOptimize(host.RenderFrame());
        if (++n % 50 == 0) {
            state.PauseTiming();
            host.KeyPress(42, 1u << 20);  // Ctrl+Backspace: all clear, the entry stays short
            host.Advance(1);
            host.RenderFrame();
            state.ResumeTiming();
        }
    }
    if (auto* app = host.GetApplication()) app->Terminate();
    TheHome().Clear();
}
BENCHMARK(BM_KeyTapToFrame)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A typed calculation, 12 × 3 =, each key to its frame, then the frames of the next half second
// (the tape's new lines come in): with a short tape and long ones, it must cost the same.
void BM_TypedCalculation(benchmark::State& state) {
    WriteLongTape(state.range(0));
    core::UserDefaults::ReloadStandard();
    host::HeadlessHost host(Options());
    auto delegate = std::make_shared<program::AppDelegate>();
    host.Launch(delegate);
    host.Advance(1);
    host.RenderFrame();
    std::vector<gfx::Point> keys;
    for (const char* id :
         {"key.base._1", "key.base._2", "key.base.times", "key.base._3", "key.base.="}) {
        auto key = host.GetWindow().FindByAccessibilityIdentifier(id);
        if (!key) {
            state.SkipWithError((std::string("no key ") + id).c_str());
            return;
        }
        keys.push_back(key->ConvertRectTo(key->Bounds(), &host.GetWindow()).Center());
    }
    for (auto _ : state) {
        for (const gfx::Point& p : keys) {
            host.Tap(p);
            host.RunTurn();
            benchmark::DoNotOptimize(host.RenderFrame());
        }
        for (int frame = 0; frame < 30; ++frame) {
            host.Advance(1.0 / 60);
            benchmark::DoNotOptimize(host.RenderFrame());
        }
    }
    auto screen = delegate->Context().MainScreen();
    state.counters["lines"] =
        screen ? static_cast<double>(screen->Calc()->History.History.size()) : 0;
    if (auto* app = host.GetApplication()) app->Terminate();
    TheHome().Clear();
}
BENCHMARK(BM_TypedCalculation)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
