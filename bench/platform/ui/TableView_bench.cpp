// A table of tape-like self-sizing rows (1,000 unless told) filling a 1024×1366 window at scale 2.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace {

// An operator and a number, pinned by constraints; every fifth row is a larger total.
class TapeCell : public ui::TableViewCell {
  public:
    void DidMake() override {
        TableViewCell::DidMake();
        const auto& c = ContentView();
        op = std::make_shared<ui::Label>("+");
        number = std::make_shared<ui::Label>();
        for (auto& l : {op, number}) {
            l->SetTranslatesAutoresizingMaskIntoConstraints(false);
            c->AddSubview(l);
        }
        number->SetAlignment(ui::TextAlignment::kRight);
        ui::LayoutConstraint::Activate(
            {op->LeftAnchor().ConstraintEqualTo(c->LeftAnchor(), 20),
             op->CenterYAnchor().ConstraintEqualTo(number->CenterYAnchor()),
             number->RightAnchor().ConstraintEqualTo(c->RightAnchor(), -20),
             number->LeftAnchor().ConstraintEqualTo(op->RightAnchor(), 12),
             number->TopAnchor().ConstraintEqualTo(c->TopAnchor(), 6),
             number->BottomAnchor().ConstraintEqualTo(c->BottomAnchor(), -6)});
    }
    std::shared_ptr<ui::Label> op, number;
};

class Tape : public ui::TableViewDataSource {
  public:
    int NumberOfRows(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView& t,
                                                  const ui::IndexPath& p) override {
        auto cell = std::static_pointer_cast<TapeCell>(t.DequeueReusableCell("TapeItem"));
        bool total = p.row % 5 == 4;
        cell->number->SetText(std::to_string(p.row * 7919 % 100000) + ".25");
        cell->number->SetFont(gfx::Font::MonospacedDigitSystem(total ? 34 : 24));
        cell->op->SetText(total ? "=" : "+");
        return cell;
    }
    int rows = 1000;
};

// Scrolled to show `middleRow` (at most half the rows) in the middle.
struct TapeWindow {
    explicit TapeWindow(int rows = 1000, int middleRow = 500)
        : host(host::HostOptions::Sized({1024, 1366}, 2)) {
        tape->rows = rows;
        table = ui::View::Make<ui::TableView>(gfx::Rect{0, 0, 1024, 1366});
        table->SetEstimatedRowHeight(50);
        table->Register("TapeItem", [] { return ui::View::Make<TapeCell>(); });
        table->SetDataSource(tape);
        table->SetBackgroundColor(ui::Color::WhiteColor());
        host.GetWindow().AddSubview(table);
        table->ScrollToRow(ui::IndexPath::ForRow(std::min(middleRow, rows / 2)),
                           ui::TableView::ScrollPosition::kMiddle, false);
        host.RunTurn();
    }
    // A frame as the window host draws it: only what changed, from the layers' caches.
    void Draw() { host.RenderFrame(); }
    host::HeadlessHost host;
    std::shared_ptr<Tape> tape = std::make_shared<Tape>();
    std::shared_ptr<ui::TableView> table;
};

// One frame of a 2,000 pt/s flick: the offset moves, rows are tiled (a new row is made, bound,
// measured and laid out now and then) and the frame is drawn.
void BM_TableScrollFrame(benchmark::State& state) {
    TapeWindow w;
    w.Draw();
    double step = 2000.0 / 60, y = w.table->ContentOffset().y;
    for (auto _ : state) {
        double max = w.table->MaxContentOffset().y;
        if (y + step > max || y + step < 0) step = -step;
        y += step;
        w.table->SetContentOffset({0, y});
        w.host.GetWindow().LayoutIfNeeded();
        w.Draw();
    }
    state.counters["cells"] = static_cast<double>(w.table->Subviews().size());
    state.counters["rows in view"] = static_cast<double>(w.table->VisibleCells().size());
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

// The tape's new line: a row inserted at 0 without animation, then the batch re-measure and the
// window's layout. Out of line, so that an instruction count can single it out:
//   valgrind --tool=callgrind --toggle-collect='*::InsertRowZero(*TapeWindow&)' ...
[[gnu::noinline]] void InsertRowZero(TapeWindow& w) {
    ++w.tape->rows;
    ui::Animator::PerformWithoutAnimation([&] {
        w.table->InsertRows({ui::IndexPath::ForRow(0)}, ui::TableView::RowAnimation::kNone);
        w.table->BeginUpdates();
        w.table->EndUpdates();
    });
    w.host.GetWindow().LayoutIfNeeded();
}

// The cost must not grow with the table's length. Every length shows the same rows, and the
// last row goes again, untimed, so the length stays what the argument says.
void BM_TableInsertRowZero(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TapeWindow w(rows, 50);
    for (auto _ : state) {
        InsertRowZero(w);
        state.PauseTiming();
        --w.tape->rows;
        ui::Animator::PerformWithoutAnimation([&] {
            w.table->DeleteRows({ui::IndexPath::ForRow(rows)}, ui::TableView::RowAnimation::kNone);
        });
        w.host.GetWindow().LayoutIfNeeded();
        state.ResumeTiming();
    }
    state.counters["rows"] = w.tape->rows;
}
BENCHMARK(BM_TableInsertRowZero)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
