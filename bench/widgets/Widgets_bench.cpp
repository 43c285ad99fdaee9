// Drawing the widgets and reading the app group: what a timeline reload costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>

#include "bench/TempHome.h"
#include "platform/core/UserDefaults.h"
#include "platform/widgetkit/Renderer.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "widgets/CalcWidgetTimelineProvider.h"
#include "widgets/ShowCommand.h"
#include "widgets/SumfieldWidgetsBundle.h"

namespace {

using widgets::SimpleEntry;

// Colours and symbols from the source tree, as the installed program finds them beside itself.
const bool kResources = [] {
    ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0);
    return true;
}();

const wk::WidgetBundle<SimpleEntry>& Bundle() {
    static const auto bundle = widgets::SumfieldWidgetsBundle::Make();
    return bundle;
}

double Render(const wk::WidgetConfiguration<SimpleEntry>& w, wk::Family f, wk::RenderingMode m,
              const SimpleEntry& e) {
    const auto start = std::chrono::steady_clock::now();
    const wk::Environment env{f, m, false, 2};
    auto bitmap =
        wk::Renderer(env, wk::FamilySize(f), !w.contentMarginsDisabled).Render(w.content(e, env));
    benchmark::DoNotOptimize(bitmap);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A TALLIVO_HOME of its own whose app group holds what the app publishes at most: 16 lines, five
// memory values, a theme and both markers (so the timeline loads two entries).
struct FullGroup {
    bench::TempHome home;
    FullGroup() {
        std::vector<shared::CalcHistoryLine> lines;
        for (int i = 0; i < 16; ++i)
            lines.push_back({"+", "1,234.5\u00D7" + std::to_string(i), {{5, 1}}});
        auto bytes = shared::HistoryLinesPlist::Encode(lines);
        auto suite = core::UserDefaults::Suite(shared::kAppGroup);
        suite->SetValues(
            {{shared::kLastLines, core::Value::FromBytes(std::string(bytes.begin(), bytes.end()))},
             {shared::kMemLines, "1\n22\n333\n4,444\n55,555"},
             {shared::kTheme, "default"},
             {shared::kCopiedToClipboard, std::int64_t{0}},
             {shared::kCopiedMemToClipboard, std::int64_t{1}}});
    }
};

void BM_ColdFirstPicture(benchmark::State& state) {
    const SimpleEntry e = widgets::CalcWidgetTimelineProvider::SampleEntry("default");
    for (auto _ : state)
        state.counters["ms"] =
            Render(Bundle().widgets[0], wk::Family::kSystemSmall, wk::RenderingMode::kFullColor, e);
}
BENCHMARK(BM_ColdFirstPicture)->Iterations(1);

// Every supported (kind, family) pair in each of the three modes: 24 pictures at scale 2.
void BM_EveryWidgetPicture(benchmark::State& state) {
    const SimpleEntry e = widgets::CalcWidgetTimelineProvider::SampleEntry("default");
    Render(Bundle().widgets[0], wk::Family::kSystemSmall, wk::RenderingMode::kFullColor,
           e);  // warm-up
    double slowest = 0;
    int pictures = 0;
    for (auto _ : state) {
        pictures = 0;
        for (const auto& w : Bundle().widgets)
            for (wk::Family f : w.families)
                for (auto m : {wk::RenderingMode::kFullColor, wk::RenderingMode::kAccented,
                               wk::RenderingMode::kVibrant}) {
                    slowest = std::max(slowest, Render(w, f, m, e));
                    ++pictures;
                }
    }
    state.counters["pictures"] = pictures;
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_EveryWidgetPicture)->Unit(benchmark::kMillisecond);

void BM_ReadGroupAndBuildTimeline(benchmark::State& state) {
    FullGroup group;
    widgets::CalcWidgetTimelineProvider provider;
    for (auto _ : state) {
        auto t = provider.GetTimeline({});
        if (t.entries.size() != 2) state.SkipWithError("the markers did not give two entries");
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ReadGroupAndBuildTimeline)->Unit(benchmark::kMicrosecond);

// For information: the provider and the six pictures of the default window (scale 2).
void BM_ShowRebuild(benchmark::State& state) {
    FullGroup group;
    widgets::CalcWidgetTimelineProvider provider;
    const auto tiles = widgets::ShowCommand::DefaultTiles();
    for (auto _ : state) {
        auto t = provider.GetTimeline({});
        for (const auto& tile : tiles)
            Render(*Bundle().Find(tile.kind), tile.family, tile.mode, t.entries[0]);
    }
}
BENCHMARK(BM_ShowRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
