/*
 * Times three engine operations through Operations: a unary sine and a factorial, each with its
 * entry looked up once before the timed loop, and a binary plus that repeats the lookup by name in
 * every iteration.
 */
#include <benchmark/benchmark.h>

#include "app/engine/Operations.h"

using engine::BigFloat;
using engine::Operations;

namespace {

void BM_SinDegrees(benchmark::State& state) {
    const Operations::Entry& sin = *Operations::Find("sin_d");
    BigFloat x(37);
    for (auto _ : state) benchmark::DoNotOptimize(Operations::ApplyUnary(sin, x, {}));
}
BENCHMARK(BM_SinDegrees);

void BM_Factorial1000(benchmark::State& state) {
    const Operations::Entry& fact = *Operations::Find("factorial");
    BigFloat x(1000);
    for (auto _ : state) benchmark::DoNotOptimize(Operations::ApplyUnary(fact, x, {}));
}
BENCHMARK(BM_Factorial1000);

void BM_LookupAndPlus(benchmark::State& state) {
    BigFloat l(12), r(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(Operations::ApplyBinary(*Operations::Find("plus"), l, r, {}));
}
BENCHMARK(BM_LookupAndPlus);

}  // namespace
