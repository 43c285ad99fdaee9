// The scribble pad's selection menu, headless at 1024 × 1366, scale 2, each on a page of 1,980
// strokes of handwriting with the handwriting to read on a line of its own below them:
// - "Copy As Text" of a 20-stroke selection (the handwriting fixture written twice), from the
//   menu's action to the recognised text on the pasteboard: the strokes in the rectangle, their
//   conversion, the shipped model on its worker and the delivery through the main queue (bound
//   100 ms).
// - "Calculate" without a math-OCR service of a 10-character selection (a hand's "0123456789"),
//   from the menu's action to the confirmation popover filled with the expression read: the
//   same reading, then the AsciiMath reading and the popover (bound two 60 Hz frames, 33 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/recognition/ApplyAsciimathPopoverController.h"
#include "app/recognition/ApplyAsciimathScreen.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageView.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingFixture.h"
#include "tests/support/HandwritingPage.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_SOURCE_DIR "/resources", 0) == 0;
}();

// The pad open on a fake main screen, its page holding 1,980 strokes of handwriting and below
// them `fixture` drawn at each of `offsets`; `selection` frames those (canvas coordinates).
class PadWithHandwriting {
  public:
    PadWithHandwriting(const char* fixture, std::initializer_list<double> offsets) {
        core::UserDefaults::ReloadStandard();
        core::Pasteboard::SetGeneral(pasteboard);
        db = std::make_shared<scribble::CalcDatabase>(*container);
        scribble::CalcDatabase::SetShared(db);
        host.SetRootViewController(screen.controller);
        controls::SelectTheme("default");
        recognition::RegisterApplyAsciimathScreen();

        pad = ui::View::Make<scribble::ScribblePadView>();
        pad->SetFrame({512, 24, 512, 1300});
        screen.controller->GetView()->AddSubview(pad);
        layout::Layout::ActivateBase();
        layout::Layout::Target()->Set(layout::LProp::kScribblePad, "open");
        layout::Layout::Apply();
        host.RunTurn();
        canvas = pad->Switcher->CurrentPage->DrawingArea.lock();
        if (!canvas) return;

        ink::Drawing page = ink::testing::HandwritingPage(1980, 32);
        double top = page.Bounds()->MaxY() + 40;
        auto strokes = ink::testing::HandwritingFixture(
            std::string(TALLIVO_SOURCE_DIR "/tests/fixtures/handwriting/") + fixture);
        for (double dx : offsets) {
            for (const auto& s : strokes) {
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
        selection = {0, top * z, 350 * z, 70 * z};
        selected = canvas->StrokesInRect(selection).size();
    }
    ~PadWithHandwriting() {
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        if (pad) pad->RemoveFromSuperview();
        ui::Storyboard::ResetForTests();
        scribble::CalcDatabase::SetShared(nullptr);
        core::Pasteboard::SetGeneral(nullptr);
    }

    core::testing::TempDir dir;
    core::testing::ScopedEnv home{"TALLIVO_HOME", dir.path().string()};
    core::testing::ScopedEnv noService{"TALLIVO_MATHOCR_URL", std::nullopt};
    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    std::unique_ptr<store::Container> container =
        scribble::CalculatorModel::Open(dir.path() / "CalculatorModel.sqlite");
    std::shared_ptr<scribble::CalcDatabase> db;
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366}, 2)};
    controls::testing::FakeMainScreen screen;
    std::shared_ptr<scribble::ScribblePadView> pad;
    std::shared_ptr<scribble::PencilDrawingArea> canvas;
    gfx::Rect selection;
    size_t selected = 0;
};

void BM_CopySelectionAsText(benchmark::State& state) {
    PadWithHandwriting bench("expression.json", {0.0, 180.0});
    if (!bench.canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.pasteboard->Clear();
        bench.pad->ShowSelectionMenu(*bench.canvas, bench.selection);
        state.ResumeTiming();
        auto start = Clock::now();
        bench.pad->PerformAction("OnMenuCopyAsText", nullptr);
        bench.host.Settle(10);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!bench.pasteboard->String()) state.SkipWithError("no text recognised");
    }
    state.counters["strokes_selected"] = static_cast<double>(bench.selected);
}
BENCHMARK(BM_CopySelectionAsText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_CalculateSelectionWithoutService(benchmark::State& state) {
    PadWithHandwriting bench("hands/digits-1.json", {0.0});
    if (!bench.canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    auto& screen = bench.screen;
    auto filled = [&] {
        auto popover = std::dynamic_pointer_cast<recognition::ApplyAsciimathPopoverController>(
            screen.controller->PresentedViewController());
        return popover && popover->defExpr ? popover : nullptr;
    };
    // One calculation: from the menu's action to the popover filled, in seconds; 0 when none.
    auto calculate = [&] {
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        bench.host.Settle(10);
        bench.pad->ShowSelectionMenu(*bench.canvas, bench.selection);
        auto start = Clock::now();
        bench.pad->PerformAction("OnMenuCalculate", nullptr);
        bench.host.Settle(10);
        return filled() ? std::chrono::duration<double>(Clock::now() - start).count() : 0.0;
    };
    // The first reading also reads the model from disk, as a start's first calculation does.
    const double first = calculate();
    for (auto _ : state) {
        const double seconds = calculate();
        if (seconds == 0) state.SkipWithError("no expression in the popover");
        state.SetIterationTime(seconds);
    }
    state.counters["first_ms"] = first * 1000;
    if (auto popover = filled()) state.SetLabel("read " + *popover->defExpr);
    state.counters["strokes_selected"] = static_cast<double>(bench.selected);
}
BENCHMARK(BM_CalculateSelectionWithoutService)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
