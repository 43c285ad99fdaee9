#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/controls/CalcButton.h"
#include "app/controls/RootView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Label.h"
#include "tools/ui-gallery/ControlsPageController.h"

namespace {

// The three keypads of the controls page in the shipped theme with shadows, in a 1024 × 1366
// window at scale 2; every key runs the calculator and shows its display text on a number label.
struct Screen {
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366}, 2)};
    std::shared_ptr<ControlsPageController> page = std::make_shared<ControlsPageController>();
    std::shared_ptr<ui::Label> number = std::make_shared<ui::Label>();

    Screen() {
        host.SetRootViewController(page);
        auto root = page->GetView();
        number->SetFrame({24, 200, 976, 120});
        number->SetAlignment(ui::TextAlignment::kRight);
        number->SetFont(gfx::Font::System(96, gfx::Font::Weight::kMedium));
        root->AddSubview(number);
        for (const char* id : {"BASE _7", "BASE ="}) {
            auto key = Key(id);
            key->AddAction(ui::kTouchUpInside, [this](ui::Control& c) {
                page->Calc()->RunScript({static_cast<controls::CalcButton&>(c).calcOperation});
                number->SetText(page->Calc()->Display.DisplayText());
            });
        }
        host.Advance(0.5);
        host.RenderFrame();
    }

    std::shared_ptr<controls::CalcButton> Key(const std::string& id) {
        return std::dynamic_pointer_cast<controls::CalcButton>(
            page->GetView()->FindByAccessibilityIdentifier(id));
    }
};

void Press(benchmark::State& state, const char* id) {
    Screen s;
    gfx::Point p = s.Key(id)->ConvertRectTo(s.Key(id)->Bounds(), nullptr).Center();
    for (auto _ : state) {
        s.host.TouchDown(p);
        s.host.RunTurn();
        s.host.RenderFrame();
        s.host.TouchUp(p);
        s.host.RunTurn();
        s.host.RenderFrame();
        state.PauseTiming();
        s.host.Advance(0.2);  // past the shadow transitions
        s.host.RenderFrame();
        state.ResumeTiming();
    }
}

void BM_KeyPressDigit(benchmark::State& state) {
    Press(state, "BASE _7");
}
void BM_KeyPressEquals(benchmark::State& state) {
    Press(state, "BASE =");
}

// A pending window size alternating between two heights, then the constraint and layout passes
// (apply, size recomputation with its notification, solving, every key's layout); no rendering.
void BM_Relayout(benchmark::State& state) {
    Screen s;
    auto root = std::dynamic_pointer_cast<controls::RootView>(s.page->GetView());
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        root->CurrWndSize = gfx::Size{1024, tall ? 1366.0 : 1300.0};
        root->SetNeedsUpdateConstraints();
        s.host.GetWindow().LayoutIfNeeded();
    }
}

}  // namespace

BENCHMARK(BM_KeyPressDigit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyPressEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);
