#include <benchmark/benchmark.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/engine/Calculator.h"

namespace {

using engine::Calculator;

// A calculator as the main screen sets it up, with every hook installed, so a key press pays for
// the history and tape bookkeeping as it does in the application.
void Prepare(Calculator& calc) {
    calc.History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc.History.TapeAddVisualizer = [](const std::shared_ptr<engine::CalcHistory::Item>&, bool) {};
    calc.History.TapeRemoveVisualizer = [](int64_t, int64_t) {};
    calc.History.TapeVisualizerUpdate = [] {};
    calc.RunScript({"_CE"});
}

// Presses one key of a repeating script per iteration and renders the display text after it,
// as the display refresh does. The script keeps the tape at its line limit.
void RunCycle(benchmark::State& state, const std::vector<std::string>& cycle) {
    std::setlocale(LC_ALL, "en_US.UTF-8");
    Calculator calc;
    Prepare(calc);
    size_t i = 0;
    for (auto _ : state) {
        calc.RunScript({cycle[i]});
        benchmark::DoNotOptimize(calc.Display.DisplayText());
        i = (i + 1) % cycle.size();
    }
    std::setlocale(LC_ALL, "C");
}

void BM_KeyPress_Digits(benchmark::State& state) {
    RunCycle(state, {"_1", "_2", "_3", "_4", "_5", "_.", "_6", "_7", "_C"});
}
BENCHMARK(BM_KeyPress_Digits);

void BM_KeyPress_Operators(benchmark::State& state) {
    RunCycle(state, {"|12.5", "plus", "|3", "times", "|4", "minus", "|7", "div", "|3", "="});
}
BENCHMARK(BM_KeyPress_Operators);

void BM_KeyPress_RepeatedEquals(benchmark::State& state) {
    RunCycle(state, {"|1.1", "times", "|1.01", "=", "=", "=", "=", "=", "=", "_C"});
}
BENCHMARK(BM_KeyPress_RepeatedEquals);

void BM_KeyPress_Trig(benchmark::State& state) {
    RunCycle(state, {"|30", "sin", "arcsin", "cos", "tan", "_rad", "sin", "arctan", "_deg"});
}
BENCHMARK(BM_KeyPress_Trig);

void BM_KeyPress_Brackets(benchmark::State& state) {
    RunCycle(state,
             {"|2", "times", "(", "|3", "plus", "(", "|4", "power", "|2", ")", ")", "sqrt", "="});
}
BENCHMARK(BM_KeyPress_Brackets);

}  // namespace
