#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/engine/Calculator.h"
#include "app/program/AppState.h"
#include "bench/TempHome.h"
#include "platform/core/AtomicFile.h"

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

void BM_StateSave(benchmark::State& state) {
    AppState app;
    auto calc = LongSession(state.range(0));
    app.RegisterCalculator(calc.get());
    for (auto _ : state) app.Save();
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

}  // namespace
