#include <benchmark/benchmark.h>

#include <string>

#include "app/recognition/AsciiMath.h"

using recognition::AsciiMath;

namespace {

// Everything between the service's answer and the calculator: clean, parse, simplify, print,
// script.
void ReadPrintAndScript(benchmark::State& state, const std::string& text) {
    const num::NumberLocale separators{".", ","};
    for (auto _ : state) {
        AsciiMath reading = AsciiMath::Read(text, separators);
        benchmark::DoNotOptimize(reading.ExpressionText());
        benchmark::DoNotOptimize(reading.MakeKeyScript());
    }
}

// A recognised expression as the service sends it: far below a millisecond.
void BM_TypicalExpression(benchmark::State& state) {
    ReadPrintAndScript(state, "sqrt(2) + 3^2 * sin^(-1)(0.5) - log_(2)(8) / (1,234.5 + 30^(@))");
}
BENCHMARK(BM_TypicalExpression)->Unit(benchmark::kMicrosecond);

// A text at the length limit, of every kind of element: must stay under 5 ms (the work is linear).
void BM_LengthLimit(benchmark::State& state) {
    const std::string piece = "(1.5+sqrt(2))*sin(30)-2^3!+";
    std::string text;
    while (text.size() + piece.size() <= AsciiMath::kMaxLength) text += piece;
    text.resize(AsciiMath::kMaxLength, '7');
    ReadPrintAndScript(state, text);
}
BENCHMARK(BM_LengthLimit)->Unit(benchmark::kMillisecond);

}  // namespace
