#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/engine/Calculator.h"
#include "app/engine/TapeVisitor.h"
#include "app/export/TapeExport.h"
#include "platform/core/Log.h"

namespace {

using engine::Calculator;

// The engine benchmark's long tape: 10,000 lines of "_1 _2 times ( _3 sqrt minus _4 ) plus",
// every line kept.
std::unique_ptr<Calculator> LongTape(int64_t lines) {
    auto calc = std::make_unique<Calculator>();
    calc->History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc->RunScript({"_CE"});
    calc->History.SetZeroLevelLimit(0);
    for (int64_t i = 0; i < lines; ++i)
        calc->RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    return calc;
}

// The engine's walk alone (mostly number formatting), for comparison with the exports below.
void BM_WalkLongTape(benchmark::State& state) {
    static const auto calc = LongTape(10000);
    engine::TapeVisitor nothing;
    for (auto _ : state) calc->History.ExportTo(nothing, calc->Display);
}
BENCHMARK(BM_WalkLongTape)->Unit(benchmark::kMillisecond);

// One whole export, the file write included: walk, layout, encoding and the atomic write.
void BM_ExportLongTape(benchmark::State& state) {
    static const auto calc = LongTape(10000);
    const auto format = static_cast<exports::ExportFormat>(state.range(0));
    std::string folder = (std::filesystem::temp_directory_path() / "tallivo-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    core::Log::SetSink([](core::Log::Level, std::string_view) {});
    exports::ExportOptions options;
    options.outputPath = std::filesystem::path(folder) / "tape";
    for (auto _ : state) {
        auto path = exports::TapeExport::Export(format, *calc, options);
        if (!path) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(path);
    }
    state.SetLabel(std::string(exports::Extension(format)));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportLongTape)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
