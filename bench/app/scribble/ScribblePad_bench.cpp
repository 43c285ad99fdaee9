// Opening the scribble pad in the whole application, headless at 1024 × 1366, scale 2, over a
// store of 100 pages whose current page holds 200 (and 2,000) strokes of 32 points: from setting
// the layout's scribblePad to "open", through the relayout without animation and its layout
// pass, to the end of the first rendered frame (bound 50 ms for 200 strokes). The animated
// opening of the layout menu is reported frame by frame, the slowest first, and the worst of each
// of the first five frames as at0_ms..at4_ms, frame 0's relayout alone as at0_relayout_ms
// (counters in ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/program/AppDelegate.h"
#include "app/screens/BuilderMain.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "bench/FrameTimes.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/ui/Application.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingPage.h"

namespace {

using Clock = std::chrono::steady_clock;
using layout::Layout;
using layout::LProp;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The application launched over a prepared page store, the pad closed and its tutorial seen.
struct PadApp {
    explicit PadApp(int strokes) : home("TALLIVO_HOME", dir.path().string()) {
        core::UserDefaults::ReloadStandard();
        core::UserDefaults::Standard().Set("ScribblePadTutorialShown",
                                           core::Value(std::string("1.0")));
        {
            auto container =
                scribble::CalculatorModel::Open(scribble::CalculatorModel::DefaultPath());
            scribble::CalcDatabase db(*container);
            std::string heavy =
                ink::DrawingCodec::Encode(ink::testing::HandwritingPage(strokes, 32));
            std::string light = ink::DrawingCodec::Encode(ink::testing::HandwritingPage(20, 32));
            auto tx = db.BeginTransaction();
            for (int i = 0; i < 100; ++i) {
                auto page = std::static_pointer_cast<scribble::ScribblePadPage>(
                    db.Context().Insert(scribble::ScribblePadPage::kEntity));
                page->SetPosition(i);
                page->SetDrawing(i == 0 ? heavy : light);
            }
            db.Save();
            tx->Commit();
        }
        host::HostOptions options = host::HostOptions::Sized({1024, 1366}, 2);
        options.idiom = ui::Idiom::kTablet;
        host = std::make_unique<host::HeadlessHost>(options);
        host->Launch(std::make_shared<program::AppDelegate>());
        host->Advance(1);
        Set("closed", false);
    }
    ~PadApp() {
        if (auto* app = host->GetApplication()) app->Terminate();
        host.reset();
    }
    void Set(const char* pad, bool animated) {
        Layout::Target()->Set(LProp::kScribblePad, pad);
        layout::LayoutSwitcher::Relayout(std::nullopt, animated, true);
        host->RunTurn();
        host->RenderFrame();
        if (animated) host->Advance(1);
    }
    // The idle turns the run loop gives before the next touch, where the bitmaps asked for at
    // idle are made.
    void Idle() {
        host->RunTurn();
        while (host->IdleTurn()) {
        }
    }

    core::testing::TempDir dir;
    core::testing::ScopedEnv home;
    std::unique_ptr<host::HeadlessHost> host;
};

// One opening, in ms.
double OpenPad(PadApp& app) {
    auto start = Clock::now();
    Layout::Target()->Set(LProp::kScribblePad, "open");
    layout::LayoutSwitcher::Relayout(std::nullopt, false, true);
    app.host->RunTurn();
    app.host->RenderFrame();
    return Ms(start);
}

// The first opening of a launch fills the caches every later one finds full (shadow masks,
// glyphs, symbols, the page's raster): it is reported apart as cold_ms, outside the loop, so the
// figures of the 200- and the 2,000-stroke page do not depend on which runs first.
void BM_OpenScribblePad(benchmark::State& state) {
    PadApp app(static_cast<int>(state.range(0)));
    double cold = OpenPad(app);
    app.Set("closed", false);
    for (auto _ : state) {
        state.SetIterationTime(OpenPad(app) / 1000);
        state.PauseTiming();
        if (Layout::Applied()->Get(LProp::kScribblePad) != "open")
            state.SkipWithError("the pad did not open");
        app.Set("closed", false);
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = cold;
}
BENCHMARK(BM_OpenScribblePad)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The layout menu's opening, animated: each frame from the clock's step to the end of its
// rendering, the first frame (the relayout's own) included; frame_1_ms is the slowest. Between
// openings the pad is closed and the run loop's idle turns pass, as between two touches.
void BM_OpenScribblePadAnimatedFrames(benchmark::State& state) {
    PadApp app(static_cast<int>(state.range(0)));
    double relayout = 0;  // the worst of frame 0's relayout alone
    auto open = [&app, &relayout] {
        std::vector<double> frames;
        auto start = Clock::now();
        layout::BuilderMain::ShowScribblePad();
        relayout = std::max(relayout, Ms(start));
        app.host->RunTurn();
        app.host->RenderFrame();
        frames.push_back(Ms(start));
        for (int i = 0; i < 24; ++i) {
            auto frame = Clock::now();
            app.host->Advance(1.0 / 60);
            app.host->RenderFrame();
            frames.push_back(Ms(frame));
        }
        return frames;
    };
    // Untimed, as in BM_OpenScribblePad: the first opening fills the caches.
    open();
    relayout = 0;
    app.Set("closed", false);
    app.Idle();
    bench::AnimationFrames frames;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<double> times = open();
        state.SetIterationTime(Ms(start) / 1000);
        state.PauseTiming();
        frames.Add(times);
        app.Set("closed", false);
        app.Idle();
        state.ResumeTiming();
    }
    frames.Report(state);
    // The first frames in their order too: frame 0 holds the relayout.
    frames.ReportInOrder(state, 5);
    state.counters["at0_relayout_ms"] = relayout;
}
BENCHMARK(BM_OpenScribblePadAnimatedFrames)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
