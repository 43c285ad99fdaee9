#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/engine/CalcHistory.h"
#include "app/engine/Calculator.h"

namespace {

using engine::CalcHistory;
using engine::Calculator;

// A calculator whose tape holds `lines` lines (kept-line limit of the same size), with the tape
// and display callbacks installed as the main screen installs them.
std::unique_ptr<Calculator> LongSession(int64_t lines) {
    auto calc = std::make_unique<Calculator>();
    CalcHistory& h = calc->History;
    h.DispAddVisualizer = [](const CalcHistory::LastOpItem&) {};
    h.TapeAddVisualizer = [](const std::shared_ptr<CalcHistory::Item>&, bool) {};
    h.TapeRemoveVisualizer = [](int64_t, int64_t) {};
    h.TapeVisualizerUpdate = [] {};
    calc->RunScript({"_CE"});
    h.SetZeroLevelLimit(lines);
    // Each "plus" writes one line; a bracket and a unary now and then give the tokens variety.
    while (h.ZeroLevelCount < lines) {
        calc->RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    }
    return calc;
}

// One key press with its history update on a full tape: each "plus" adds a line and drops the
// oldest, so the cost must not depend on the tape length.
void BM_KeyPressOnLongTape(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    for (auto _ : state) {
        calc->RunScript({"_7"});
        calc->RunScript({"plus"});
    }
    benchmark::DoNotOptimize(calc->History.ZeroLevelCount);
}
BENCHMARK(BM_KeyPressOnLongTape)->Arg(100)->Arg(10000);

// The widget's last lines: touches 15 lines whatever the tape length.
void BM_LastLines15(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    const std::string text = calc->Display.DisplayText();
    for (auto _ : state) {
        auto lines = calc->History.LastLines(calc->Display, text, 15);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_LastLines15)->Arg(100)->Arg(10000);

// Saving the engine records as the state file does after a key press: the line it changed is
// encoded, every other line's text is the one it kept from the last save.
void BM_SaveEngine(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    std::string text = calc->SaveText(nlohmann::json::object());
    // The file's size: the cost follows it, not the line count alone.
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["bytes/line"] = static_cast<double>(text.size()) / state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        calc->RunScript({"_7", "plus"});
        state.ResumeTiming();
        text = calc->SaveText(nlohmann::json::object());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveEngine)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same with every line encoded afresh (a tape read from an older file, say).
void BM_SaveEngineEveryLine(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& line : calc->History.History) line->KeepSavedText({});
        state.ResumeTiming();
        std::string text = calc->SaveText(nlohmann::json::object());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveEngineEveryLine)->Arg(10000)->Unit(benchmark::kMillisecond);

// The main thread's part of a save on another thread after a key press: the file's text in
// parts, the changed line encoded, every other line's text shared.
void BM_SnapshotAfterKeyPress(benchmark::State& state) {
    auto calc = LongSession(state.range(0));
    calc->SaveText(nlohmann::json::object());
    for (auto _ : state) {
        state.PauseTiming();
        calc->RunScript({"_7", "plus"});
        state.ResumeTiming();
        engine::StateSnapshot snapshot = calc->Snapshot(nlohmann::json::object());
        benchmark::DoNotOptimize(&snapshot);
    }
}
BENCHMARK(BM_SnapshotAfterKeyPress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_RestoreEngine(benchmark::State& state) {
    auto source = LongSession(state.range(0));
    nlohmann::json top = nlohmann::json::object();
    source->Save(top);
    // As the file's bytes come from the disk: reading them is not part of the restore.
    const auto text = std::make_shared<const std::string>(top.dump());
    for (auto _ : state) {
        // A launch restores into a fresh calculator; making it and freeing the tape it read are
        // not part of the restore.
        state.PauseTiming();
        auto calc = std::make_unique<Calculator>();
        calc->History.SetZeroLevelLimit(state.range(0));
        state.ResumeTiming();
        std::optional<engine::StateText> read = engine::StateText::Parse(text);
        calc->Restore(*read);
        benchmark::DoNotOptimize(calc->History.ZeroLevelCount);
        state.PauseTiming();
        read.reset();
        calc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreEngine)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
