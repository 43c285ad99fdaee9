// The widget data are published after every tape change: three keys of the shared suite, the
// history lines as a binary property list. These measure that path and the plain reads.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory and removes it with its contents when destroyed. Declare it before the
// store that keeps its file there: locals die in reverse order, so the store goes first.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp writes the unique name over the six X's in place, hence a mutable string rather
        // than a temporary.
        std::string tmpl = (fs::temp_directory_path() / "tallivo-bench-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

// Expr differs from line to line, so no two entries are equal: i = 12 gives "12312×4,5".
core::Value FifteenLines() {
    core::Value::Array lines;
    for (int i = 0; i < 15; ++i) {
        core::Value::Dictionary hl;
        hl["Pos"] = core::Value(3);
        hl["Len"] = core::Value(1);
        core::Value::Dictionary line;
        line["Op"] = core::Value("+");
        line["Expr"] = core::Value("123" + std::to_string(i) + "×4,5");
        // hl is built anew on each pass, so its contents can be moved into this one-element array.
        line["HlInfo"] = core::Value(core::Value::Array(1, core::Value(std::move(hl))));
        lines.emplace_back(std::move(line));
    }
    return core::Value(std::move(lines));
}

void BM_EncodeHistoryLines(benchmark::State& state) {
    const core::Value lines = FifteenLines();
    for (auto _ : state) benchmark::DoNotOptimize(core::PropertyList::EncodeBinary(lines));
}
BENCHMARK(BM_EncodeHistoryLines);

void BM_DecodeHistoryLines(benchmark::State& state) {
    const std::string bytes = core::PropertyList::EncodeBinary(FifteenLines());
    for (auto _ : state) benchmark::DoNotOptimize(core::PropertyList::Decode(bytes));
}
BENCHMARK(BM_DecodeHistoryLines);

// The lines are encoded once, ahead of the loop, so the time covers building the three-key
// dictionary and SetValues, not the encoding. From the second iteration on, the values equal those
// already set.
void BM_PublishWidgetData(benchmark::State& state) {
    TempFolder tmp;
    core::UserDefaults suite(tmp.path / "defaults.plist");
    const std::string lines = core::PropertyList::EncodeBinary(FifteenLines());
    for (auto _ : state) {
        core::Value::Dictionary values;
        values["last_lines"] = core::Value::FromBytes(lines);
        values["mem_lines"] = core::Value("1\n2\n3");
        values["theme"] = core::Value("default");
        suite.SetValues(values);
    }
}
BENCHMARK(BM_PublishWidgetData)->Unit(benchmark::kMicrosecond);

// The key is set once before timing and nothing writes during the loop.
void BM_ReadUnchangedKey(benchmark::State& state) {
    TempFolder tmp;
    core::UserDefaults d(tmp.path / "defaults.plist");
    d.Set("Theme", "default");
    for (auto _ : state) benchmark::DoNotOptimize(d.String("Theme"));
}
BENCHMARK(BM_ReadUnchangedKey);

}  // namespace
