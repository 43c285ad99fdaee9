// The settings screens on the real main screen, headless at 1024×768, scale 2, tablet idiom:
// opening the settings popover (building every section and row, reading the three option lists,
// presenting) to its first rendered frame; one frame of a flick over the open table; a switch
// flip to the next frame; pushing an option list to its first frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/layout/Layout.h"
#include "app/program/AppDelegate.h"
#include "app/program/MainViewController.h"
#include "app/settings/SettingsPopoverController.h"
#include "bench/FrameTimes.h"
#include "bench/TempHome.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

struct Screen {
    bench::TempHome home;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<program::AppDelegate> delegate = std::make_shared<program::AppDelegate>();
    Screen() {
        core::UserDefaults::ReloadStandard();
        host::HostOptions o = host::HostOptions::Sized({1024, 768}, 2);
        o.idiom = ui::Idiom::kTablet;
        host = std::make_unique<host::HeadlessHost>(o);
        host->Launch(delegate);
        host->Advance(1);
        host->RenderFrame();
    }
    ~Screen() {
        host.reset();
        delegate.reset();
    }
    program::AppContext& Context() { return delegate->Context(); }
    program::MainViewController& Controller() { return *Context().MainScreen(); }
    std::shared_ptr<ui::View> Find(const std::string& id) {
        return host->GetWindow().FindByAccessibilityIdentifier(id);
    }
    void Open() {
        auto button = layout::Layout::View(layout::ViewRef::kSettingsButton);
        Controller().ShowSettingsPopover(button);
        host->RunTurn();
        host->RenderFrame();
    }
    void Close() {
        Controller().Dismiss(false);
        host->Advance(0.5);
        host->RenderFrame();
    }
};

void Open(benchmark::State& state, bool warm) {
    Screen screen;
    // Warm: the settings were open once in this window (fonts, option lists and the main
    // screen's cached bitmaps exist); the first iteration without it is the cold one.
    if (warm) {
        screen.Open();
        screen.Close();
    }
    for (auto _ : state) {
        screen.Open();
        state.PauseTiming();
        if (!screen.Find("settings")) state.SkipWithError("no settings shown");
        screen.Close();
        state.ResumeTiming();
    }
}

void BM_OpenSettingsFirstIteration(benchmark::State& state) {
    Open(state, false);
}
BENCHMARK(BM_OpenSettingsFirstIteration)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenSettings(benchmark::State& state) {
    Open(state, true);
}
BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMillisecond);

// One frame's worth of a flick: the offset moves by 16 points, newly shown rows are tiled
// (refreshing from the defaults), laid out and the damage rendered.
void BM_ScrollFrame(benchmark::State& state) {
    Screen screen;
    screen.Open();
    screen.host->Advance(0.5);
    auto table = std::dynamic_pointer_cast<ui::TableView>(screen.Find("settings.table"));
    if (!table) {
        state.SkipWithError("no settings table");
        return;
    }
    double step = 16;
    auto frame = [&] {
        gfx::Point o = table->ContentOffset();
        double y = o.y + step;
        if (y > table->MaxContentOffset().y || y < 0) {
            step = -step;
            y = o.y + step;
        }
        table->SetContentOffset({o.x, y});
        screen.host->GetWindow().LayoutIfNeeded();
        screen.host->RenderFrame();
    };
    // A flick goes on for many frames: the first few make the cached bitmaps of what lies
    // around the table, once.
    for (int i = 0; i < 8; ++i) frame();
    bench::FrameTimes frames;
    for (auto _ : state) frames.Time(frame);
    frames.Report(state);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

// A switch flip (apply every setting, the queued relayout) to the next rendered frame.
void BM_SwitchFlip(benchmark::State& state) {
    Screen screen;
    screen.Open();
    screen.host->Advance(0.5);
    auto sw = std::dynamic_pointer_cast<ui::Switch>(
        screen.Find("settings.row.TapeAlwaysScrollable.switch"));
    if (!sw) {
        state.SkipWithError("no switch");
        return;
    }
    for (auto _ : state) {
        sw->SetOnByUser(!sw->IsOn());
        screen.host->RunTurn();
        screen.host->RenderFrame();
    }
}
BENCHMARK(BM_SwitchFlip)->Unit(benchmark::kMillisecond);

// Pushing the "Sounds" list to its first frame.
void BM_PushOptionList(benchmark::State& state) {
    Screen screen;
    screen.Open();
    screen.host->Advance(0.5);
    auto popover = std::dynamic_pointer_cast<settings::SettingsPopoverController>(
        screen.Controller().PresentedViewController());
    auto table = std::dynamic_pointer_cast<ui::TableView>(screen.Find("settings.table"));
    if (!popover || !table) {
        state.SkipWithError("no settings");
        return;
    }
    for (auto _ : state) {
        table->SelectRowByUser({0, 3});
        screen.host->RunTurn();
        screen.host->RenderFrame();
        state.PauseTiming();
        popover->PopViewController(false);
        screen.host->Advance(0.5);
        screen.host->RenderFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushOptionList)->Unit(benchmark::kMillisecond);

}  // namespace
