// A scribble page as a file, headless at 1024 × 1366, scale 2: a seeded page of 1,000 handwriting
// strokes over 350 × 700 drawing units in a real page view. The PDF runs from the picture at
// scale 4 through the fit and the one-page document to the written file; the PNG (scale 2, on
// white) is reported beside it. The file is removed between runs, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/export/ScribblePadExportVisualizer.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/PendingPagePosition.h"
#include "app/scribble/ScribblePagesView.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingPage.h"

namespace {

namespace fs = std::filesystem;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

// The generator's lines run on downwards; its page is squeezed to the height asked for.
ink::Drawing PageOf(int strokes, double height) {
    ink::Drawing generated = ink::testing::HandwritingPage(strokes, 32);
    const auto bounds = generated.Bounds();
    const double k = bounds && bounds->Height() > height ? height / bounds->MaxY() : 1;
    ink::Drawing page;
    for (const ink::Stroke& s : generated.Strokes()) {
        ink::StrokePath path = s.Path();
        for (auto& p : path.points) p.y = static_cast<float>(p.y * k);
        page.Append(ink::Stroke(s.GetInk(), std::move(path)));
    }
    return page;
}

struct Page {
    Page() : home("TALLIVO_HOME", dir.path().string()) {
        core::UserDefaults::ReloadStandard();
        container = scribble::CalculatorModel::Open(dir.path() / "CalculatorModel.sqlite");
        db = std::make_shared<scribble::CalcDatabase>(*container);
        scribble::CalcDatabase::SetShared(db);
        auto stored = std::static_pointer_cast<scribble::ScribblePadPage>(
            db->Context().Insert(scribble::ScribblePadPage::kEntity));
        stored->SetPosition(0);
        stored->SetName("Bench");
        db->Save();
        db->UpdatePageCount();
        host.SetRootViewController(screen.controller);
        controls::SelectTheme("default");
        scribble::PendingPagePosition = 0;
        strip = scribble::ScribblePagesView::InitWithDelegate({});
        strip->SetFrame({20, 40, 440, 1200});
        screen.controller->GetView()->AddSubview(strip);
        controls::ApplyTheme(*strip);
        host.RunTurn();
        strip->CurrentPage->DrawingArea.lock()->SetDrawing(PageOf(1000, 700));
        host.RunTurn();
        visualizer = std::make_shared<exports::ScribblePadExportVisualizer>(screen.controller);
        visualizer->dataSource = strip->CurrentPage;
    }
    ~Page() {
        strip->RemoveFromSuperview();
        strip.reset();
        scribble::CalcDatabase::SetShared(nullptr);
    }

    core::testing::TempDir dir;
    core::testing::ScopedEnv home;
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366}, 2)};
    controls::testing::FakeMainScreen screen;
    std::unique_ptr<store::Container> container;
    std::shared_ptr<scribble::CalcDatabase> db;
    std::shared_ptr<scribble::ScribblePagesView> strip;
    std::shared_ptr<exports::ScribblePadExportVisualizer> visualizer;
};

template <typename Export>
void Run(benchmark::State& state, Export exportFile) {
    Page page;
    const auto bounds = page.strip->CurrentPage->DrawingArea.lock()->Drawing().Bounds();
    state.counters["width"] = bounds ? bounds->Width() : 0;
    state.counters["height"] = bounds ? bounds->Height() : 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        auto file = exportFile(*page.visualizer);
        state.PauseTiming();
        if (!file) {
            state.SkipWithError("no file");
            break;
        }
        bytes = fs::file_size(*file);
        fs::remove(*file);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ScribblePageAsPdf(benchmark::State& state) {
    Run(state, [](exports::ScribblePadExportVisualizer& v) { return v.ExportPDF(); });
}
// The picture and its compression run on several threads: wall time is the figure, CPU time is
// the whole process's.
BENCHMARK(BM_ScribblePageAsPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_ScribblePageAsPng(benchmark::State& state) {
    Run(state, [](exports::ScribblePadExportVisualizer& v) { return v.ExportPNG(); });
}
BENCHMARK(BM_ScribblePageAsPng)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
