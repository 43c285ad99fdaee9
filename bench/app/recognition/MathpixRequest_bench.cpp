// Building the multipart request for a 1 MB image (PNG bytes given; bound 5 ms).
#include <benchmark/benchmark.h>

#include "app/recognition/Mathpix.h"

namespace {

void BM_MultipartRequest1MB(benchmark::State& state) {
    std::string png(1 << 20, '\x5a');
    recognition::MathOcrConfig config{"https://ocr.invalid", "bench_id", "bench_key", 60};
    for (auto _ : state)
        benchmark::DoNotOptimize(recognition::Mathpix::BuildRequest(
            config, png, recognition::Mathpix::RequestOptions()));
}
BENCHMARK(BM_MultipartRequest1MB)->Unit(benchmark::kMillisecond);

}  // namespace
