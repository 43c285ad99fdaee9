// "Copy As Text" on the scribble pad, headless at 1024 × 1366, scale 2: a 20-stroke selection
// (the handwriting fixture written twice) on a page of 2,000 strokes, from the menu's action to
// the recognised text on the pasteboard: the strokes in the rectangle, their conversion, the
// shipped model on its worker and the delivery through the main queue (bound 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageView.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingFixture.h"
#include "tests/support/HandwritingPage.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_SOURCE_DIR "/resources", 0) == 0;
}();

void BM_CopySelectionAsText(benchmark::State& state) {
    core::testing::TempDir dir;
    core::testing::ScopedEnv home("TALLIVO_HOME", dir.path().string());
    core::UserDefaults::ReloadStandard();
    auto pasteboard = std::make_shared<core::MemoryPasteboard>();
    core::Pasteboard::SetGeneral(pasteboard);
    auto container = scribble::CalculatorModel::Open(dir.path() / "CalculatorModel.sqlite");
    auto db = std::make_shared<scribble::CalcDatabase>(*container);
    scribble::CalcDatabase::SetShared(db);
    host::HeadlessHost host(host::HostOptions::Sized({1024, 1366}, 2));
    controls::testing::FakeMainScreen screen;
    host.SetRootViewController(screen.controller);
    controls::SelectTheme("default");

    auto pad = ui::View::Make<scribble::ScribblePadView>();
    pad->SetFrame({512, 24, 512, 1300});
    screen.controller->GetView()->AddSubview(pad);
    layout::Layout::ActivateBase();
    layout::Layout::Target()->Set(layout::LProp::kScribblePad, "open");
    layout::Layout::Apply();
    host.RunTurn();
    auto canvas = pad->Switcher->CurrentPage->DrawingArea.lock();
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }

    // 1,980 strokes of handwriting, then the fixture twice on a line of its own below them.
    ink::Drawing page = ink::testing::HandwritingPage(1980, 32);
    double top = page.Bounds()->MaxY() + 40;
    auto fixture = ink::testing::HandwritingFixture(TALLIVO_SOURCE_DIR
                                                    "/tests/fixtures/handwriting/expression.json");
    for (double dx : {0.0, 180.0}) {
        for (const auto& s : fixture) {
            ink::StrokePath path = s.Path();
            for (auto& p : path.points) {
                p.x = static_cast<float>(p.x * 0.9 + dx);
                p.y = static_cast<float>(p.y + top);
            }
            page.Append(ink::Stroke(s.GetInk(), std::move(path)));
        }
    }
    canvas->SetDrawing(page);
    double z = canvas->ZoomScale();
    gfx::Rect selection{0, top * z, 350 * z, 70 * z};
    size_t selected = canvas->StrokesInRect(selection).size();

    for (auto _ : state) {
        state.PauseTiming();
        pasteboard->Clear();
        pad->ShowSelectionMenu(*canvas, selection);
        state.ResumeTiming();
        auto start = Clock::now();
        pad->PerformAction("OnMenuCopyAsText", nullptr);
        host.Settle(10);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!pasteboard->String()) state.SkipWithError("no text recognised");
    }
    state.counters["strokes_selected"] = static_cast<double>(selected);
    pad->RemoveFromSuperview();
    scribble::CalcDatabase::SetShared(nullptr);
    core::Pasteboard::SetGeneral(nullptr);
}
BENCHMARK(BM_CopySelectionAsText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
