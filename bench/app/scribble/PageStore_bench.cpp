// A store of 100 pages, one of them a 2,000-stroke page (about 1.8 MB of drawing).
#include <benchmark/benchmark.h>

#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "platform/ink/DrawingCodec.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingPage.h"

namespace {

// Builds the store once and lets the save, load and rename benchmarks work on the same page 50, so
// what one leaves there is what the next finds. Members are destroyed in reverse order: the
// database goes before the container it was built on, and both before their directory.
struct Fixture {
    Fixture() {
        container = scribble::CalculatorModel::Open(dir.path() / "CalculatorModel.sqlite");
        db = std::make_unique<scribble::CalcDatabase>(*container);
        for (int i = 0; i < 100; ++i) db->InsertPage(i);
        auto big = db->PageAt(50);
        // `page` already holds its strokes here, as member initializers run before the
        // constructor's body.
        big->SetDrawing(ink::DrawingCodec::Encode(page));
        db->Save();
    }
    core::testing::TempDir dir;
    std::unique_ptr<store::Container> container;
    std::unique_ptr<scribble::CalcDatabase> db;
    ink::Drawing page = ink::testing::HandwritingPage(2000, 32);
};

Fixture& Shared() {
    // Built on the first call, which each benchmark makes before its loop, so filling the store is
    // not timed.
    static Fixture f;
    return f;
}

void BM_SavePage(benchmark::State& state) {
    auto& f = Shared();
    auto page = f.db->PageAt(50);
    // Alternately with and without one more dot, so that every save has a change to write.
    ink::Drawing drawings[2] = {f.page, f.page};
    drawings[1].Append(ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2),
                                   ink::StrokePath{0, {{10, 10, 0, 2, 1, 0, 1}}}));
    int n = 0;
    for (auto _ : state) {
        // Encoding is timed along with the save; n = 0, 1, 2 picks drawings 0, 1, 0.
        page->SetDrawing(ink::DrawingCodec::Encode(drawings[n++ % 2]));
        f.db->Save();
    }
}
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);

void BM_LoadPage(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) {
        auto page = f.db->PageAt(50);
        auto bytes = page->Drawing();
        benchmark::DoNotOptimize(ink::DrawingCodec::Decode(*bytes));
        f.db->Context().RefreshAllObjects();  // the next round reads the drawing again
    }
}
BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond);

void BM_RenamePage(benchmark::State& state) {
    auto& f = Shared();
    auto page = f.db->PageAt(50);
    int n = 0;
    for (auto _ : state) {
        // The counter gives a new name each round of a run ("Shopping 0", "Shopping 1"), while the
        // large drawing is not set again.
        page->SetName("Shopping " + std::to_string(n++));
        f.db->Save();
    }
}
BENCHMARK(BM_RenamePage)->Unit(benchmark::kMillisecond);

}  // namespace
