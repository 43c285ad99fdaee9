/*
 * Times one BigFloat operation per benchmark, from addition to parsing; the operands they share
 * are computed once at static initialization, outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include "platform/number/BigFloat.h"

using num::BigFloat;

namespace {

// Neither the square root of 2 nor 1/7 terminates in binary or decimal, so both operands are
// rounded values rather than short exact ones.
const BigFloat kA = BigFloat(2).Sqrt();
const BigFloat kB = BigFloat(1) / BigFloat(7);

void BM_Add(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kA + kB);
}
BENCHMARK(BM_Add);

void BM_Multiply(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kA * kB);
}
BENCHMARK(BM_Multiply);

void BM_Divide(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kA / kB);
}
BENCHMARK(BM_Divide);

void BM_Pow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BigFloat::Pow(kA, kB));
}
BENCHMARK(BM_Pow);

void BM_Description(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kB.Description());
}
BENCHMARK(BM_Description);

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BigFloat::Parse("-12345.678901234e-5"));
}
BENCHMARK(BM_Parse);

}  // namespace
