#include <benchmark/benchmark.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/engine/CalcDispNumber.h"

namespace {

using engine::CalcDispNumber;
using engine::RoundingRule;
using num::BigFloat;

// Numbers that take the plain, the below-one and the scientific paths.
std::vector<BigFloat> Samples() {
    return {
        BigFloat(1) / BigFloat(3),
        BigFloat(10) / BigFloat(3),
        *BigFloat::Parse("123456789012.75"),
        *BigFloat::Parse("-0.0000000000123"),
        BigFloat::Pi() * *BigFloat::Parse("1e40"),
    };
}

// One display refresh: the formatter is built from the number, then formats it.
void BM_FormatAuto(benchmark::State& state) {
    std::setlocale(LC_ALL, "en_US.UTF-8");
    const int budget = static_cast<int>(state.range(0));
    const std::vector<BigFloat> samples = Samples();
    size_t i = 0;
    for (auto _ : state) {
        CalcDispNumber formatter(samples[i], 12, RoundingRule::kToNearestOrAwayFromZero, false);
        benchmark::DoNotOptimize(formatter.FormatAuto(budget));
        i = (i + 1) % samples.size();
    }
    std::setlocale(LC_ALL, "C");
}
BENCHMARK(BM_FormatAuto)->Arg(12)->Arg(24);

// Only the digit-string work, without the decimal conversion of the number.
void BM_FormatAutoPrebuilt(benchmark::State& state) {
    std::setlocale(LC_ALL, "en_US.UTF-8");
    const int budget = static_cast<int>(state.range(0));
    std::vector<CalcDispNumber> formatters;
    for (const BigFloat& n : Samples()) {
        formatters.emplace_back(n, 12, RoundingRule::kToNearestOrAwayFromZero, false);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatters[i].FormatAuto(budget));
        i = (i + 1) % formatters.size();
    }
    std::setlocale(LC_ALL, "C");
}
BENCHMARK(BM_FormatAutoPrebuilt)->Arg(12)->Arg(24);

}  // namespace
