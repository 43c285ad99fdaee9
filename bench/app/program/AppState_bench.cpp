#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/engine/Calculator.h"
#include "app/program/AppDelegate.h"
#include "app/program/AppState.h"
#include "bench/TempHome.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Window.h"

namespace {

using engine::Calculator;
using program::AppState;

// A 10,000-line tape that keeps every line, and five memory registers.
std::unique_ptr<Calculator> LongSession(int64_t lines) {
    static bench::TempHome home;
    auto calc = std::make_unique<Calculator>();
    calc->History.SetZeroLevelLimit(0);
    calc->RunScript({"_CE"});
    while (calc->History.ZeroLevelCount < lines) {
        calc->RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    }
    for (int r = 0; r < 5; ++r) calc->RunScript({"_" + std::to_string(r + 1), "_m+"});
    return calc;
}

void BM_StateEncode(benchmark::State& state) {
    AppState app;
    auto calc = LongSession(state.range(0));
    for (auto _ : state) {
        std::string text = app.Encode(*calc);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(app.Encode(*calc).size());
}
BENCHMARK(BM_StateEncode)->Arg(10000)->Unit(benchmark::kMillisecond);

// The encode as the save runs it: pieces handed on (here dropped) instead of one long text.
void BM_StateEncodePieces(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    for (auto _ : state) {
        calc->SaveText(nlohmann::json::object(), [](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            return true;
        });
    }
}
BENCHMARK(BM_StateEncodePieces)->Arg(10000)->Unit(benchmark::kMillisecond);

// The atomic write alone, flush included: a slow disk shows here.
void BM_StateWrite(benchmark::State& state) {
    AppState app;
    auto calc = LongSession(state.range(0));
    const std::string text = app.Encode(*calc);
    const auto file = *AppState::Location();
    for (auto _ : state) benchmark::DoNotOptimize(core::AtomicFile::Write(file, text));
}
BENCHMARK(BM_StateWrite)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save after a key press (a file that holds the text already is left alone).
void BM_StateSave(benchmark::State& state) {
    AppState app;
    auto calc = LongSession(state.range(0));
    app.RegisterCalculator(calc.get());
    app.Save();
    for (auto _ : state) {
        state.PauseTiming();
        calc->RunScript({"_7", "plus"});
        state.ResumeTiming();
        app.Save();
    }
    app.RegisterCalculator(nullptr);
}
BENCHMARK(BM_StateSave)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StateFullRestore(benchmark::State& state) {
    AppState app;
    auto source = LongSession(state.range(0));
    app.RegisterCalculator(source.get());
    app.Save();
    for (auto _ : state) {
        state.PauseTiming();
        auto calc = std::make_unique<Calculator>();
        calc->History.SetZeroLevelLimit(0);
        app.RegisterCalculator(calc.get());
        state.ResumeTiming();
        app.Load();
        benchmark::DoNotOptimize(calc->History.ZeroLevelCount);
        state.PauseTiming();
        app.RegisterCalculator(nullptr);
        calc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StateFullRestore)->Arg(10000)->Unit(benchmark::kMillisecond);

// Runs after every key: 15 lines of whatever tape, five registers, one suite write.
void BM_UpdateWidgetData(benchmark::State& state) {
    AppState app;
    auto calc = LongSession(state.range(0));
    app.RegisterCalculator(calc.get());
    for (auto _ : state) app.UpdateWidgetData(false);
    app.RegisterCalculator(nullptr);
}
BENCHMARK(BM_UpdateWidgetData)->Arg(100)->Unit(benchmark::kMicrosecond);

// A key tap to its frame in the application with a 10,000-line tape, two seconds after the last
// one, while the state file that calculation made due is being written on another thread (second
// argument 1), or once that write has ended (0): no frame waits on the write. "overlapped" is
// the share of taps whose frame was done before the write.
void BM_KeyTapDuringStateSave(benchmark::State& state) {
    ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0);
    bench::TempHome home;
    core::UserDefaults::ReloadStandard();
    core::UserDefaults::Standard().Set("TapeMaxSize", core::Value(int64_t{0}));
    {
        auto calc = LongSession(state.range(0));
        core::AtomicFile::Write(*AppState::Location(), AppState().Encode(*calc));
    }
    host::HostOptions options = host::HostOptions::Sized({1024, 768}, 2);
    options.idiom = ui::Idiom::kTablet;
    host::HeadlessHost host(options);
    auto delegate = std::make_shared<program::AppDelegate>();
    host.Launch(delegate);
    host.Advance(1);
    host.RenderFrame();
    AppState& app = delegate->Context().state;
    auto key = host.GetWindow().FindByAccessibilityIdentifier("key.base._7");
    const gfx::Point p = key->ConvertRectTo(key->Bounds(), &host.GetWindow()).Center();
    int64_t taps = 0, overlapped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.FinishSaves();
        if (++taps % 50 == 0) host.KeyPress(42, 1u << 20);  // all clear: the entry stays short
        host.Tap(p);                                        // a calculation: a save is due
        host.RunTurn();
        host.RenderFrame();
        host.Advance(AppState::kSaveDelay);  // it starts on its thread
        if (state.range(1) == 0) app.FinishSaves();
        state.ResumeTiming();
        host.Tap(p);
        host.RunTurn();
        benchmark::DoNotOptimize(host.RenderFrame());
        state.PauseTiming();
        if (core::MainQueue::Main().HasBackgroundWork()) ++overlapped;
        state.ResumeTiming();
    }
    state.counters["overlapped"] = taps > 0 ? static_cast<double>(overlapped) / taps : 0;
    app.FinishSaves();
    if (auto* application = host.GetApplication()) application->Terminate();
}
BENCHMARK(BM_KeyTapDuringStateSave)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
