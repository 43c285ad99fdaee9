// The settings store on the real main screen, headless at 1024×768 and scale 2: constructing it
// (registration and the first apply of every setting, with the first theme over the whole view
// tree and loading the sound set), a repeated apply with nothing changed, and an announced change
// with its relayout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/controls/SoundManager.h"
#include "app/controls/Theme.h"
#include "app/program/AppDelegate.h"
#include "app/program/MainViewController.h"
#include "app/settings/AppSettings.h"
#include "bench/TempHome.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"

namespace {

// The source tree's resources unless the environment names others.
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
        host->RunTurn();
    }
    ~Screen() {
        host.reset();
        delegate.reset();
    }
    program::AppContext& Context() { return delegate->Context(); }
    program::MainViewController& Controller() { return *Context().MainScreen(); }
};

// A new store as the view load makes it, from the process's start state (no theme, no sounds).
void Construct(benchmark::State& state) {
    Screen screen;
    auto& vc = screen.Controller();
    auto& context = screen.Context();
    for (auto _ : state) {
        state.PauseTiming();
        context.settings.reset();
        controls::ResetTheme();
        context.sounds.SelectSoundSet("");
        state.ResumeTiming();
        context.settings = std::make_unique<settings::AppSettings>(vc.GetView(), *vc.Calc());
    }
}

void BM_StoreConstructionFirstIteration(benchmark::State& state) {
    Construct(state);
}
BENCHMARK(BM_StoreConstructionFirstIteration)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreConstruction(benchmark::State& state) {
    Construct(state);
}
BENCHMARK(BM_StoreConstruction)->Unit(benchmark::kMillisecond);

void BM_ApplyUnchanged(benchmark::State& state) {
    Screen screen;
    auto& store = *screen.Context().settings;
    for (auto _ : state) store.ApplySettings();
}
BENCHMARK(BM_ApplyUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ApplyLaterWithRelayout(benchmark::State& state) {
    Screen screen;
    auto& store = *screen.Context().settings;
    for (auto _ : state) {
        store.ApplySettingsLater();
        screen.host->RunTurn();
    }
}
BENCHMARK(BM_ApplyLaterWithRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
