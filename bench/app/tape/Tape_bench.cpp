#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/ControlGestures.h"
#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/engine/Calculator.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/Sizing.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeContainer.h"
#include "app/tape/TapeView.h"
#include "platform/core/VirtualClock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// What the tape needs of the main screen: the calculator and the gesture maker.
class Screen : public controls::MainScreen {
  public:
    Screen() { SetShared(this); }
    engine::Calculator calc;
    std::shared_ptr<controls::ControlGestures> gestures =
        std::make_shared<controls::ControlGestures>();
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    engine::Calculator* Calc() override { return &calc; }
    void RefreshDisplay() override {}
    void UpdateMemoryButtons() override {}
    controls::ControlGestures* ControlGesturesManager() override { return gestures.get(); }
    tape::TapeMovesController* TapeMover() override { return nullptr; }
    void UpdateWidgetData(bool) override {}
    ui::ViewController* GetViewController() override { return controller.get(); }
};

// A 1024 × 768 window at scale 2 with the tape aside (full height, 380 pt wide, scrolling) and
// `lines` lines (10,000 unless told), as many as the line limit, the widget publication silenced.
class TapeScreen {
  public:
    explicit TapeScreen(int lines = 10000) : host(host::HostOptions::Sized({1024, 768}, 2)) {
        controls::SelectTheme("default");
        host.SetRootViewController(screen.controller);
        auto root = screen.controller->GetView();
        container = ui::View::Make<tape::TapeContainer>();
        root->AddSubview(container);
        container->Build();
        tape = ui::View::Make<tape::TapeView>(container->RGuide, container->LGuide);
        tape->SetTranslatesAutoresizingMaskIntoConstraints(false);
        container->AddSubview(tape);
        ui::LayoutConstraint::Activate({
            container->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
            container->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
            container->WidthAnchor().ConstraintEqualToConstant(380),
            container->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
            tape->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
            tape->BottomAnchor().ConstraintEqualTo(container->BGuide->TopAnchor()),
            tape->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
            tape->TrailingAnchor().ConstraintEqualTo(container->TrailingAnchor()),
        });
        layout::Layout::SetView(layout::ViewRef::kTapeView, tape);
        tape->PublishWidgetData = {};
        auto& history = screen.calc.History;
        history.SetZeroLevelLimit(lines);
        for (int k = 0; k < lines; ++k) {
            auto line = std::make_shared<engine::CalcHistory::Item>(k == 0 ? "" : "plus");
            line->Subitems.push_back(
                std::make_shared<engine::CalcHistory::Subitem>(num::BigFloat(k * 37 + 1)));
            if (k % 3 == 0) {
                line->Subitems.push_back(std::make_shared<engine::CalcHistory::Subitem>(
                    "×", engine::CalcHistory::SubitemType::kBinary, 0, false, std::nullopt));
                line->Subitems.push_back(
                    std::make_shared<engine::CalcHistory::Subitem>(num::BigFloat(k)));
            }
            history.History.push_back(line);
        }
        history.ZeroLevelCount = lines;
        tape->BindCalculator(screen.calc);
        tape->SetState(tape::TapeView::TapeState::kFull, true);
        layout::Sizing::Recompute({1024, 768});
        for (int i = 0; i < 60; ++i) host.Advance(kFrame);
        const gfx::Size size = tape->Bounds().size;
        bitmap = std::make_unique<gfx::Bitmap>(static_cast<int>(size.width * 2),
                                               static_cast<int>(size.height * 2), 2.0);
    }

    void RenderTape() {
        gfx::Canvas canvas(*bitmap);
        tape->GetLayer().Render(canvas);
    }

    Screen screen;
    layout::LayoutMachine machine;
    host::HeadlessHost host;
    std::shared_ptr<tape::TapeContainer> container;
    std::shared_ptr<tape::TapeView> tape;
    std::unique_ptr<gfx::Bitmap> bitmap;
};

// One key that appends a line (and trims the oldest), one frame, a render of the tape. Out of
// line, so that an instruction count can single it out:
//   valgrind --tool=callgrind --toggle-collect='*::AppendTapeLine(*' ...
[[gnu::noinline]] void AppendTapeLine(TapeScreen& s) {
    s.screen.calc.RunScript({"|5", "plus"});
    s.host.Advance(kFrame);
    s.RenderTape();
}

// The cost must not grow with the tape's length.
void BM_TapeAppend(benchmark::State& state) {
    TapeScreen s(static_cast<int>(state.range(0)));
    for (auto _ : state) AppendTapeLine(s);
    state.counters["rows"] = s.tape->NumberOfRows(0);
}
BENCHMARK(BM_TapeAppend)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A drag frame: the offset moves 37 pt (turning back every 200 frames), one turn, a render.
void BM_TapeScroll(benchmark::State& state) {
    TapeScreen s;
    double y = s.tape->ContentOffset().y;
    int frame = 0;
    double step = 37;
    for (auto _ : state) {
        if (++frame % 200 == 0) step = -step;
        y += step;
        s.tape->SetContentOffset({0, y});
        s.host.RunTurn();
        s.RenderTape();
    }
}
BENCHMARK(BM_TapeScroll)->Unit(benchmark::kMillisecond);

// One frame of a running throw: four sub-steps, contacts, the per-frame action into an empty
// handler. The view falls inside a tall boundary and is thrown again when it comes to rest.
void BM_TapePhysicsFrame(benchmark::State& state) {
    host::HeadlessHost host(host::HostOptions::Sized({400, 800}));
    auto container = std::make_shared<ui::View>(gfx::Rect{0, 0, 400, 800});
    host.GetWindow().AddSubview(container);
    auto cover = std::make_shared<ui::View>(gfx::Rect{50, 0, 300, 80});
    container->AddSubview(cover);
    auto physics = ui::View::Make<tape::PhysicsCtrlView>();
    container->AddSubview(physics);
    physics->Setup([](ui::View&, tape::PhysicsCtrlView::EventType) {});
    auto start = [&] { physics->Throw(*cover, {0, 0, 400, 20000}, {0, 1}, 0); };
    start();
    for (auto _ : state) {
        host.Clock().Advance(kFrame);
        ui::DisplayLink::FireAll(host.Now());
        if (!physics->animator->IsRunning()) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TapePhysicsFrame);

}  // namespace
