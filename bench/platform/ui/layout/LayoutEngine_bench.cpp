/*
 * Measures the constraint layout engine on a synthetic tree whose views only store frames, so no
 * drawing or real widget work enters the figures. Window builds the tree, activates its
 * constraints in one batch and runs a first pass in its constructor. Two benchmarks then change
 * one input of that solved layout, the root's width or one constant, and time the pass that
 * follows; the third times construction itself.
 */
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/LayoutItem.h"

namespace {

using ui::LayoutConstraint;
using ui::LayoutItem;

class BenchView : public LayoutItem {
  public:
    explicit BenchView(bool framePlaced = false) : framePlaced_(framePlaced) {}
    // The parent shares ownership of the child, while the child keeps only a raw pointer back, so
    // there is no ownership cycle. A child already added elsewhere is not taken out of its old
    // parent.
    void Add(const std::shared_ptr<BenchView>& child) {
        child->parent_ = this;
        children_.push_back(child);
    }
    LayoutItem* LayoutParent() const override { return parent_; }
    void ForEachLayoutChild(const std::function<void(LayoutItem&)>& fn) const override {
        for (const auto& c : children_) fn(*c);
    }
    // True only for the root, whose frame is assigned by hand; pads and keys are placed by their
    // constraints.
    bool TranslatesFrameIntoConstraints() const override { return framePlaced_; }
    gfx::Rect FrameInParent() const override { return frame; }
    void ApplyLayoutFrame(const gfx::Rect& f) override { frame = f; }

    gfx::Rect frame;

  private:
    bool framePlaced_;
    BenchView* parent_ = nullptr;
    std::vector<std::shared_ptr<BenchView>> children_;
};

// A window of about 300 views: 12 keypads of 5 x 5 keys between column guides, stacked with
// their heights following their widths; roughly 2,000 constraints.
struct Window {
    // Declared before the engine built on it, so it is destroyed after the engine.
    std::shared_ptr<BenchView> root = std::make_shared<BenchView>(true);
    std::unique_ptr<ui::LayoutEngine> engine;
    std::shared_ptr<LayoutConstraint> dragged;

    Window() {
        root->frame = {0, 0, 1024, 1366};
        engine = std::make_unique<ui::LayoutEngine>(*root);
        std::vector<std::shared_ptr<LayoutConstraint>> cs;
        std::shared_ptr<BenchView> above;
        for (int p = 0; p < 12; ++p) {
            auto pad = std::make_shared<BenchView>();
            root->Add(pad);
            cs.push_back(pad->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 8));
            cs.push_back(pad->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -8));
            cs.push_back(pad->TopAnchor().ConstraintEqualTo(
                above ? above->BottomAnchor() : root->TopAnchor(), 4));
            // At 990 the ratio outranks the fixed height at 700, so the two may disagree: a 1024
            // root gives a pad 1008 wide and 100.8 high, not 100.
            auto ratio = pad->HeightAnchor().ConstraintEqualTo(pad->WidthAnchor(), 0.1, 0);
            ratio->SetPriority(990);
            cs.push_back(ratio);
            auto fixed = pad->HeightAnchor().ConstraintEqualToConstant(100);
            fixed->SetPriority(700);
            cs.push_back(fixed);
            // Index 2 is the first pad's top constraint, after leading and trailing. Each later
            // pad hangs from the one above, so changing this constant shifts the whole stack.
            if (p == 0) dragged = cs[2];
            std::vector<std::shared_ptr<ui::LayoutGuide>> cols;
            for (int c = 0; c < 5; ++c) {
                auto g = std::make_shared<ui::LayoutGuide>();
                pad->AddLayoutGuide(g);
                cs.push_back(g->LeadingAnchor().ConstraintEqualTo(
                    c == 0 ? pad->LeadingAnchor() : cols.back()->TrailingAnchor()));
                cs.push_back(g->WidthAnchor().ConstraintEqualTo(pad->WidthAnchor(), 0.2, 0));
                cs.push_back(g->TopAnchor().ConstraintEqualTo(pad->TopAnchor()));
                cs.push_back(g->BottomAnchor().ConstraintEqualTo(pad->BottomAnchor()));
                cols.push_back(g);
            }
            std::vector<std::shared_ptr<BenchView>> keys;
            for (int k = 0; k < 25; ++k) {
                auto key = std::make_shared<BenchView>();
                pad->Add(key);
                // Keys fill row by row: key 7 goes in column 2, below key 2.
                auto& g = cols[k % 5];
                cs.push_back(key->LeadingAnchor().ConstraintEqualTo(g->LeadingAnchor(), 1));
                cs.push_back(key->TrailingAnchor().ConstraintEqualTo(g->TrailingAnchor(), -1));
                // The -2 makes room for the gaps: five keys, four gaps of 2 and the top inset of 1
                // leave 1 point at the pad's bottom.
                cs.push_back(key->HeightAnchor().ConstraintEqualTo(pad->HeightAnchor(), 0.2, -2));
                cs.push_back(
                    k < 5 ? key->TopAnchor().ConstraintEqualTo(pad->TopAnchor(), 1)
                          : key->TopAnchor().ConstraintEqualTo(keys[k - 5]->BottomAnchor(), 2));
                cs.push_back(key->WidthAnchor().ConstraintLessThanOrEqualToConstant(400));
                keys.push_back(key);
            }
            above = pad;
        }
        LayoutConstraint::Activate(cs);
        engine->LayoutIfNeeded();
    }
};

void BM_FullPassAfterResize(benchmark::State& state) {
    Window w;
    double width = 1024;
    for (auto _ : state) {
        // Alternating widths makes every pass solve a real change; pad heights go between 100.8
        // and 135.
        width = width == 1024 ? 1366 : 1024;
        w.root->frame = {0, 0, width, 1366};
        // Assigning the frame field notifies nothing, so the pass has to be requested explicitly.
        w.root->SetNeedsLayout();
        w.engine->LayoutIfNeeded();
    }
    state.counters["constraints"] = static_cast<double>(w.engine->ActiveConstraintCount());
}
BENCHMARK(BM_FullPassAfterResize)->Unit(benchmark::kMicrosecond);

// One constant per frame while a finger drags, then the pass.
void BM_DragFrame(benchmark::State& state) {
    Window w;
    double offset = 4;
    for (auto _ : state) {
        // Starts from the constant the window was built with, so the first iteration already moves
        // the pads.
        offset = offset == 4 ? 40 : 4;
        w.dragged->SetConstant(offset);
        w.engine->LayoutIfNeeded();
    }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildWindow(benchmark::State& state) {
    for (auto _ : state) {
        // Destroyed at the end of each iteration, so teardown is timed along with building and the
        // first pass.
        Window w;
        benchmark::DoNotOptimize(w.root->frame);
    }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

}  // namespace
