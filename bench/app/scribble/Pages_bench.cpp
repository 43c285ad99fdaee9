// The page strip headless at 1024 × 1366, scale 2: a strip of 440 × 1,200 points over a store of
// 500 pages (pages 200 to 299 hold 300 strokes of 32 points, the others a few), page 250 shown.
// Each figure runs from the input event or call to the end of the next rendered frame; the
// counters give the largest frame of each phase in milliseconds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/PendingPagePosition.h"
#include "app/scribble/ScribblePageView.h"
#include "app/scribble/ScribblePagesView.h"
#include "bench/FrameTimes.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/ui/LayerCache.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/store/JournalOnlyVfs.h"
#include "tests/support/HandwritingPage.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

// Minor page faults so far, and the time spent in the kernel (ms): first-touched memory shows
// in both.
std::pair<long, double> Faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return {u.ru_minflt, u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3};
}

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Pages {
    explicit Pages(int pages = 500, int shown = 250) : home("TALLIVO_HOME", dir.path().string()) {
        core::UserDefaults::ReloadStandard();
        container = scribble::CalculatorModel::Open(dir.path() / "CalculatorModel.sqlite");
        db = std::make_shared<scribble::CalcDatabase>(*container);
        scribble::CalcDatabase::SetShared(db);
        std::string heavy = ink::DrawingCodec::Encode(ink::testing::HandwritingPage(300, 32));
        std::string light = ink::DrawingCodec::Encode(ink::testing::HandwritingPage(5, 32));
        {
            auto tx = db->BeginTransaction();
            for (int i = 0; i < pages; ++i) {
                auto page = std::static_pointer_cast<scribble::ScribblePadPage>(
                    db->Context().Insert(scribble::ScribblePadPage::kEntity));
                page->SetPosition(i);
                page->SetName("Page " + std::to_string(i));
                page->SetDrawing(i >= 200 && i < 300 ? heavy : light);
            }
            db->Save();
            tx->Commit();
        }
        db->Context().RefreshAllObjects();
        db->UpdatePageCount();
        host.SetRootViewController(screen.controller);
        controls::SelectTheme("default");
        scribble::PendingPagePosition = shown;
        strip = scribble::ScribblePagesView::InitWithDelegate({});
        strip->SetFrame({20, 40, 440, 1200});
        screen.controller->GetView()->AddSubview(strip);
        controls::ApplyTheme(*strip);
        host.RunTurn();
        host.RenderFrame();
        // As in the application: the memory touched a second after launch, and the page at
        // rest a moment before the first swipe (its idle work done).
        ui::LayerCache::Shared().Prefault();
        host.Advance(1.5);
        host.RenderFrame();
    }
    ~Pages() {
        strip->RemoveFromSuperview();
        strip.reset();
        scribble::CalcDatabase::SetShared(nullptr);
        scribble::PendingPagePosition = 0;
    }

    gfx::Point Centre() { return strip->ConvertPointTo(strip->Bounds().Center(), nullptr); }
    void Move(gfx::Point c, double dx) {
        host.TouchMove({c.x + dx, c.y - 10}, 1);
        host.TouchMove({c.x + dx, c.y + 10}, 2);
    }
    // The next frame after `step`, timed from before it.
    template <typename F>
    double Frame(F&& step) {
        auto t0 = Clock::now();
        step();
        host.RenderFrame();
        return Ms(t0);
    }

    core::testing::TempDir dir;
    core::testing::ScopedEnv home;
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366}, 2)};
    controls::testing::FakeMainScreen screen;
    std::unique_ptr<store::Container> container;
    std::shared_ptr<scribble::CalcDatabase> db;
    std::shared_ptr<scribble::ScribblePagesView> strip;
};

// One frame of the drag, a function of its own for a profiler to collect alone
// (valgrind --tool=callgrind --toggle-collect='*DragFrame*').
[[gnu::noinline]] double DragFrame(Pages& p, gfx::Point c, double dx) {
    return p.Frame([&] { p.Move(c, dx); });
}

// One two-finger swipe to the next or previous page, frame by frame.
void BM_SwitchPage(benchmark::State& state) {
    Pages p;
    double begin = 0, finish = 0;
    bench::FrameTimes drag, slide;
    bool forward = true;
    const double dt = 1.0 / 60;
    long firstFaults = -1, worstFaults = 0;  // minor page faults of a drag frame
    double firstSysMs = 0;                   // kernel time of the run's first drag frame
    for (auto _ : state) {
        gfx::Point c = p.Centre();
        double dir = forward ? -1 : 1;
        p.host.TouchDown({c.x, c.y - 10}, 1);
        p.host.TouchDown({c.x, c.y + 10}, 2);
        p.host.Advance(dt);
        p.Move(c, dir * 6);
        p.host.Advance(dt);
        begin = std::max(begin, p.Frame([&] { p.Move(c, dir * 12); }));
        for (int i = 1; i <= 18; ++i) {
            p.host.Advance(dt);
            auto before = Faults();
            drag.Add(DragFrame(p, c, dir * (12 + 300.0 * i / 18)));
            auto after = Faults();
            long faults = after.first - before.first;
            if (firstFaults < 0) {
                firstFaults = faults;
                firstSysMs = after.second - before.second;
            }
            worstFaults = std::max(worstFaults, faults);
        }
        p.host.TouchUp({c.x + dir * 312, c.y - 10}, 1);
        slide.Add(p.Frame([&] { p.host.TouchUp({c.x + dir * 312, c.y + 10}, 2); }));
        for (int i = 0; i < 17; ++i) slide.Add(p.Frame([&] { p.host.Advance(dt); }));
        finish = std::max(finish, p.Frame([&] { p.host.Advance(2 * dt); }));
        for (int i = 0; i < 40; ++i) p.Frame([&] { p.host.Advance(dt); });
        forward = !forward;
    }
    state.counters["begin_ms"] = begin;
    state.counters["drag_max_ms"] = drag.Worst();
    state.counters["drag_median_ms"] = drag.Median();
    state.counters["slide_max_ms"] = slide.Worst();
    state.counters["slide_median_ms"] = slide.Median();
    state.counters["finish_ms"] = finish;
    state.counters["drag_first_faults"] = static_cast<double>(firstFaults);
    state.counters["drag_max_faults"] = static_cast<double>(worstFaults);
    state.counters["drag_first_sys_ms"] = firstSysMs;
}
BENCHMARK(BM_SwitchPage)->Unit(benchmark::kMillisecond)->Iterations(6);

// Handwriting on the shown page (300 strokes): strokes of 60 samples at 60 Hz, each sample's
// frame and the frame that ends the stroke (it goes into the canvas's ink bitmap).
void BM_StrokeFrame(benchmark::State& state) {
    Pages p;
    auto canvas = p.strip->CurrentPage->DrawingArea.lock();
    bench::FrameTimes samples, ends;
    int n = 0;
    for (auto _ : state) {
        gfx::Point a = canvas->ConvertPointTo({60, 150 + 7.0 * (n++ % 100)}, nullptr);
        p.host.TouchDown(a);
        p.host.RenderFrame();
        for (int i = 1; i <= 60; ++i) {
            p.host.Advance(1.0 / 60);
            samples.Add(p.Frame([&] { p.host.TouchMove({a.x + 5 * i, a.y + (i & 1 ? 3 : -3)}); }));
        }
        ends.Add(p.Frame([&] { p.host.TouchUp({a.x + 300, a.y}); }));
        p.host.Advance(1.0 / 60);
    }
    samples.Report(state, "sample");
    ends.Report(state, "end");
}
BENCHMARK(BM_StrokeFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// Going to page 290 from the page list's choice: the save, the fetch and decode, the first frame.
void BM_GoToPage(benchmark::State& state) {
    Pages p;
    double worst = 0;
    int64_t targets[2] = {290, 250};
    int n = 0;
    for (auto _ : state) {
        worst = std::max(worst, p.Frame([&] { p.strip->GoToPage(targets[n++ % 2]); }));
        for (int i = 0; i < 60; ++i) p.Frame([&] { p.host.Advance(1.0 / 60); });
    }
    state.counters["first_frame_max_ms"] = worst;
}
BENCHMARK(BM_GoToPage)->Unit(benchmark::kMillisecond)->Iterations(6);

// Opening the page list over 1,000 pages to its first frame, and one scroll frame of new rows.
void BM_OpenPageList(benchmark::State& state) {
    Pages p(1000, 500);
    double open = 0, scroll = 0;
    for (auto _ : state) {
        auto counter = p.strip->CurrentPage->PageInfoView->CounterButton.lock();
        open = std::max(open, p.Frame([&] { p.strip->ShowPageList(counter); }));
        for (int i = 0; i < 30; ++i) p.Frame([&] { p.host.Advance(1.0 / 60); });
        auto table = p.host.GetWindow().FindByAccessibilityIdentifier("pagelist.table");
        gfx::Point c = table->ConvertPointTo(table->Bounds().Center(), nullptr);
        p.host.Wheel(c, 0, 300);
        scroll = std::max(scroll, p.Frame([&] { p.host.Wheel(c, 0, 600); }));
        p.screen.controller->Dismiss(false);
        for (int i = 0; i < 30; ++i) p.Frame([&] { p.host.Advance(1.0 / 60); });
    }
    state.counters["open_ms"] = open;
    state.counters["scroll_frame_ms"] = scroll;
}
BENCHMARK(BM_OpenPageList)->Unit(benchmark::kMillisecond)->Iterations(4);

// Without a bound: leaving a page with one new stroke (its save), and one keystroke in a name
// field holding 10,000 characters (the rename with its save).
void BM_LeaveDrawnPage(benchmark::State& state) {
    Pages p;
    double worst = 0;
    int64_t targets[2] = {251, 250};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto canvas = p.strip->CurrentPage->DrawingArea.lock();
        gfx::Point a = canvas->ConvertPointTo({100, 100 + 3.0 * n}, nullptr);
        p.host.TouchDown(a);
        p.host.Advance(0.02);
        p.host.TouchMove({a.x + 40, a.y + 10});
        p.host.TouchUp({a.x + 40, a.y + 10});
        state.ResumeTiming();
        worst = std::max(worst, p.Frame([&] { p.strip->GoToPage(targets[n++ % 2]); }));
        state.PauseTiming();
        for (int i = 0; i < 60; ++i) p.Frame([&] { p.host.Advance(1.0 / 60); });
        state.ResumeTiming();
    }
    state.counters["leave_ms"] = worst;
}
BENCHMARK(BM_LeaveDrawnPage)->Unit(benchmark::kMillisecond)->Iterations(6);

// Handwriting while the page's ink is saved off the main thread, on a page of 2,000 strokes (about
// 1.8 MB): a stroke, the rest after which its save begins (the frame of that turn), then at once
// a stroke of 60 samples at 60 Hz while the save writes and flushes (each sample's frame and
// the stroke's end). For comparison, the same change saved on the main thread, as a page switch
// saves it.
void BM_StrokeDuringIdleSave(benchmark::State& state) {
    Pages p;
    auto page = p.strip->CurrentPage;
    auto canvas = page->DrawingArea.lock();
    canvas->SetDrawing(ink::testing::HandwritingPage(2000, 32));
    page->SavePage();
    bench::FrameTimes rest, samples, ends, onMain;
    int n = 0;
    auto stroke = [&](bench::FrameTimes* each, bench::FrameTimes* end) {
        gfx::Point a = canvas->ConvertPointTo({60, 150 + 7.0 * (n++ % 100)}, nullptr);
        p.host.TouchDown(a);
        for (int i = 1; i <= 60; ++i) {
            p.host.Advance(1.0 / 60);
            double ms = p.Frame([&] { p.host.TouchMove({a.x + 5 * i, a.y + (i & 1 ? 3 : -3)}); });
            if (each) each->Add(ms);
        }
        double ms = p.Frame([&] { p.host.TouchUp({a.x + 300, a.y}); });
        if (end) end->Add(ms);
    };
    for (auto _ : state) {
        stroke(nullptr, nullptr);
        rest.Add(p.Frame([&] { p.host.Advance(scribble::ScribblePageView::kIdleSaveDelay); }));
        stroke(&samples, &ends);
        p.host.Settle(10);
        stroke(nullptr, nullptr);
        onMain.Add(p.Frame([&] { page->SavePage(); }));
        p.host.Advance(scribble::ScribblePageView::kIdleSaveDelay);
        p.host.Settle(10);
    }
    rest.Report(state, "save_begins");
    samples.Report(state, "sample");
    ends.Report(state, "end");
    onMain.Report(state, "main_thread_save");
}
BENCHMARK(BM_StrokeDuringIdleSave)->Unit(benchmark::kMillisecond)->Iterations(8);

// A page switch begun while the page's ink is saved off the main thread, on a store that cannot
// use the write-ahead log (a file system without shared memory: the rollback journal's commit
// locks the whole file). The page shown holds 2,000 strokes (about 1.8 MB); a stroke, the rest
// after which its save begins, and the swipe begins as the save's commit does (its journal's
// first flush). Counters: the pan's first frames (the neighbours' reads), the largest drag frame,
// the release's frame (its save of the page waits for the one in flight, as with the log), and
// the main thread's waits for the file's lock.
void BM_SwitchPageDuringSave(benchmark::State& state) {
    store::testing::JournalOnlyVfs vfs;
    Pages p;
    bench::FrameTimes begin, drag, release;
    bool forward = true;
    const double dt = 1.0 / 60;
    const auto big = ink::testing::HandwritingPage(2000, 32);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = p.strip->CurrentPage;
        auto canvas = page->DrawingArea.lock();
        canvas->SetDrawing(big);
        page->SavePage();
        gfx::Point a = canvas->ConvertPointTo({60, 150}, nullptr);
        p.host.TouchDown(a);
        for (int i = 1; i <= 10; ++i) {
            p.host.Advance(dt);
            p.host.TouchMove({a.x + 5 * i, a.y + (i & 1 ? 3 : -3)});
        }
        p.host.TouchUp({a.x + 50, a.y});
        p.host.RenderFrame();
        vfs.WatchCommits(false);
        p.host.Advance(scribble::ScribblePageView::kIdleSaveDelay);
        if (!vfs.WaitForCommit()) state.SkipWithError("no save off the main thread");
        state.ResumeTiming();

        gfx::Point c = p.Centre();
        double dir = forward ? -1 : 1;
        double first = p.Frame([&] {
            p.host.TouchDown({c.x, c.y - 10}, 1);
            p.host.TouchDown({c.x, c.y + 10}, 2);
            p.host.Advance(dt);
            p.Move(c, dir * 6);
        });
        p.host.Advance(dt);
        begin.Add(std::max(first, p.Frame([&] { p.Move(c, dir * 12); })));
        for (int i = 1; i <= 18; ++i) {
            p.host.Advance(dt);
            drag.Add(DragFrame(p, c, dir * (12 + 300.0 * i / 18)));
        }
        p.host.TouchUp({c.x + dir * 312, c.y - 10}, 1);
        release.Add(p.Frame([&] { p.host.TouchUp({c.x + dir * 312, c.y + 10}, 2); }));
        state.PauseTiming();
        for (int i = 0; i < 60; ++i) p.Frame([&] { p.host.Advance(dt); });
        p.host.Settle(10);
        forward = !forward;
        state.ResumeTiming();
    }
    begin.Report(state, "pan_begin");
    drag.Report(state, "drag");
    release.Report(state, "release");
    state.counters["main_thread_lock_waits"] = vfs.MainThreadSleeps();
}
BENCHMARK(BM_SwitchPageDuringSave)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_KeystrokeInLongName(benchmark::State& state) {
    Pages p;
    auto name = p.strip->CurrentPage->PageInfoView->NameView.lock();
    name->BecomeFirstResponder();
    p.host.Text(std::string(10000, 'n'));
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, p.Frame([&] { p.host.Text("x"); }));
    state.counters["keystroke_ms"] = worst;
}
BENCHMARK(BM_KeystrokeInLongName)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
