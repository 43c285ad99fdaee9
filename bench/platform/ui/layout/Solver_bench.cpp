#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ui/layout/Solver.h"

namespace {

using ui::LinearExpression;
using ui::Solver;
using ui::Variable;
using R = Solver::Relation;

// 300 items in a grid of 30 rows x 10 columns inside a window, about 2,000 constraints: the scale
// of the calculator's main window with every keypad and group built.
struct Grid {
    static constexpr int kColumns = 10;
    static constexpr int kRows = 30;
    Solver solver;
    Variable windowWidth, windowHeight;
    Solver::ConstraintId widthPin = 0;
    std::vector<Variable> left, top, width, height;
    std::vector<Solver::ConstraintId> batchA, batchB;

    Grid() {
        windowWidth = solver.AddVariable();
        windowHeight = solver.AddVariable();
        widthPin = solver.AddConstraint(LinearExpression(windowWidth, 1, -1024), R::kEqual, 1000);
        solver.AddConstraint(LinearExpression(windowHeight, 1, -1366), R::kEqual, 1000);
        for (int i = 0; i < kColumns * kRows; ++i) {
            left.push_back(solver.AddVariable());
            top.push_back(solver.AddVariable());
            width.push_back(solver.AddVariable());
            height.push_back(solver.AddVariable());
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c;
                auto add = [&](LinearExpression e, R rel, float p) {
                    return solver.AddConstraint(e, rel, p);
                };
                // Horizontal chain: first column at the window edge, each next one after the
                // previous with spacing, the last one at the far edge; equal widths.
                if (c == 0) {
                    add(LinearExpression(left[i]), R::kEqual, 1000);
                } else {
                    add(LinearExpression(left[i]) - left[i - 1] - width[i - 1] - 2.0, R::kEqual,
                        1000);
                    add(LinearExpression(width[i]) - width[i - 1], R::kEqual, 1000);
                }
                if (c == kColumns - 1) {
                    add(LinearExpression(left[i]) + width[i] - windowWidth, R::kEqual, 1000);
                }
                // Vertical: rows stacked, heights follow the width at 999, capped, with a
                // fixed-height wish below.
                if (r == 0) {
                    add(LinearExpression(top[i]), R::kEqual, 1000);
                } else {
                    add(LinearExpression(top[i]) - top[i - kColumns] - height[i - kColumns],
                        R::kEqual, 1000);
                }
                add(LinearExpression(height[i]) - 0.8 * LinearExpression(width[i]), R::kEqual, 999);
                add(LinearExpression(height[i], 1, -44), R::kLessOrEqual, 1000);
                add(LinearExpression(height[i], 1, -30), R::kEqual, 700);
                add(LinearExpression(width[i], 1, -20), R::kGreaterOrEqual, 750);
                if (i < 50) {
                    batchA.push_back(add(LinearExpression(width[i], 1, -60), R::kLessOrEqual, 990));
                }
            }
        }
        solver.UpdateVariables();
    }
};

void BM_BuildAndSolve2000Constraints(benchmark::State& state) {
    for (auto _ : state) {
        Grid g;
        benchmark::DoNotOptimize(g.solver.Value(g.height[0]));
        state.counters["constraints"] = static_cast<double>(g.solver.ConstraintCount());
    }
}
BENCHMARK(BM_BuildAndSolve2000Constraints)->Unit(benchmark::kMillisecond);

// Deactivate one group of 50 and activate another, as a layout switch does.
void BM_SwitchBatchOf50(benchmark::State& state) {
    Grid g;
    bool toA = false;
    for (auto _ : state) {
        auto& off = toA ? g.batchB : g.batchA;
        auto& on = toA ? g.batchA : g.batchB;
        for (auto id : off) g.solver.RemoveConstraint(id);
        off.clear();
        on.clear();
        for (int i = 0; i < 50; ++i) {
            double cap = toA ? 60.0 : 55.0;
            on.push_back(g.solver.AddConstraint(LinearExpression(g.width[i], 1, -cap),
                                                R::kLessOrEqual, 990));
        }
        g.solver.UpdateVariables();
        toA = !toA;
    }
}
BENCHMARK(BM_SwitchBatchOf50)->Unit(benchmark::kMicrosecond);

// One constant moved and the solution read back: the per-frame cost of dragging.
void BM_ConstantEditAndSolve(benchmark::State& state) {
    Grid g;
    double w = 1024;
    for (auto _ : state) {
        w = w == 1024 ? 1000 : 1024;
        g.solver.SetConstant(g.widthPin, -w);
        g.solver.UpdateVariables();
        benchmark::DoNotOptimize(g.solver.Value(g.left[9]));
    }
}
BENCHMARK(BM_ConstantEditAndSolve)->Unit(benchmark::kMicrosecond);

}  // namespace
