// Hostile property lists must be turned down in about the time it takes to read them: the sizes
// here once overflowed libplist's stack (deep nesting) or took seconds and gigabytes (shared
// references, 22 levels).
#include <benchmark/benchmark.h>

#include "platform/core/PropertyList.h"
#include "tests/platform/core/HostilePlists.h"

namespace {

void Refuse(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto value = core::PropertyList::Decode(bytes);
        if (value) state.SkipWithError("a hostile list decoded");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_RefuseDeepXml(benchmark::State& state) {
    Refuse(state, core::testing::NestedXmlArrays(180000));
}
BENCHMARK(BM_RefuseDeepXml)->Unit(benchmark::kMillisecond);

void BM_RefuseDeepBinary(benchmark::State& state) {
    Refuse(state, core::testing::NestedBinaryArrays(90000));
}
BENCHMARK(BM_RefuseDeepBinary)->Unit(benchmark::kMillisecond);

void BM_RefuseSharedReferences(benchmark::State& state) {
    Refuse(state, core::testing::SharedBinaryArrays(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RefuseSharedReferences)->Arg(22)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
