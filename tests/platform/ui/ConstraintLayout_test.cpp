#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

using ui::LayoutConstraint;

// Views placed by constraints inside a headless window: the window's passes solve them, layout
// hooks see the solved frames, and frames set by a pass inside an animation block animate.
class ConstraintLayout : public ::testing::Test {
  protected:
    ConstraintLayout() : host(MakeOptions()) {
        vc = std::make_shared<ui::ViewController>();
        host.SetRootViewController(vc);
        root = vc->GetView();
        box = std::make_shared<ui::View>();
        box->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(box);
        left = box->LeftAnchor().ConstraintEqualTo(root->LeftAnchor(), 20);
        top = box->TopAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().TopAnchor());
        LayoutConstraint::Activate(
            {left, top, box->WidthAnchor().ConstraintEqualToConstant(100),
             box->HeightAnchor().ConstraintEqualTo(root->HeightAnchor(), 0.5, 0)});
        host.RunTurn();
    }
    static host::HostOptions MakeOptions() {
        auto o = host::HostOptions::Sized({400, 300});
        o.safeArea = {20, 0, 0, 0};
        return o;
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> vc;
    std::shared_ptr<ui::View> root, box;
    std::shared_ptr<LayoutConstraint> left, top;
};

TEST_F(ConstraintLayout, WindowPassesSolveConstraintPlacedViews) {
    EXPECT_EQ(box->Frame(), (gfx::Rect{20, 20, 100, 150}));
    host.Resize({400, 500});
    EXPECT_EQ(box->Frame(), (gfx::Rect{20, 20, 100, 250}));
    left->SetConstant(50);
    box->LayoutIfNeeded();  // at once, not only at the next turn
    EXPECT_EQ(box->Frame().X(), 50);
    // The box starts at the safe area's top: no inset of its own. Moved up 10, it has 10.
    EXPECT_EQ(box->SafeAreaInsets().top, 0);
    top->SetActive(false);
    LayoutConstraint::Activate({box->TopAnchor().ConstraintEqualTo(root->TopAnchor(), 10)});
    box->LayoutIfNeeded();
    EXPECT_EQ(box->Frame().Y(), 10);
    EXPECT_EQ(box->SafeAreaInsets().top, 10);
}

TEST_F(ConstraintLayout, ConstraintChangeLaidOutInsideAnimationAnimates) {
    std::vector<bool> done;
    left->SetConstant(220);
    ui::Animator::Animate(
        0.3, 0, ui::AnimationCurve::kLinear, [&] { root->LayoutIfNeeded(); },
        [&](bool f) { done.push_back(f); });
    EXPECT_EQ(box->Frame().X(), 220);
    EXPECT_EQ(box->PresentedFrame().X(), 20);
    host.Advance(0.15);
    EXPECT_NEAR(box->PresentedFrame().X(), 120, 1e-6);
    host.Advance(0.2);
    EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(ConstraintLayout, IntrinsicSizeAndFramePlacedNeighbours) {
    auto label = std::make_shared<ui::Label>("Hello");
    label->SetTranslatesAutoresizingMaskIntoConstraints(false);
    root->AddSubview(label);
    auto marker = std::make_shared<ui::View>(gfx::Rect{300, 200, 10, 10});  // placed by its frame
    root->AddSubview(marker);
    LayoutConstraint::Activate({label->LeftAnchor().ConstraintEqualTo(marker->RightAnchor()),
                                label->TopAnchor().ConstraintEqualTo(marker->BottomAnchor())});
    host.RunTurn();
    gfx::Rect f = label->Frame();
    EXPECT_EQ(f.origin, (gfx::Point{310, 210}));
    EXPECT_EQ(f.size, label->IntrinsicContentSize());
    // The label's text grows: so does its frame. The marker moves: the label follows.
    label->SetText("Hello, world");
    marker->SetFrame({100, 100, 10, 10});
    host.RunTurn();
    EXPECT_EQ(label->Frame().origin, (gfx::Point{110, 110}));
    EXPECT_GT(label->Frame().Width(), f.Width());
    // Removing the marker drops the constraints that tie the label to it.
    marker->RemoveFromSuperview();
    EXPECT_TRUE(label->ConstraintsReferencing().empty() ||
                !label->ConstraintsReferencing()[0]->IsActive());
}

// A view that writes its hooks into a shared log and runs what a test gives it.
class HookView : public ui::View {
  public:
    HookView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
        SetTranslatesAutoresizingMaskIntoConstraints(false);
    }
    void UpdateConstraints() override {
        log_.push_back("update " + name_);
        if (onUpdate) onUpdate();
    }
    void LayoutSubviews() override {
        log_.push_back("layout " + name_);
        if (onLayout) onLayout();
    }
    std::function<void()> onUpdate, onLayout;

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

class HookController : public ui::ViewController {
  public:
    explicit HookController(std::vector<std::string>& log) : log_(log) {}
    void LoadView() override {
        view = std::make_shared<HookView>("root", log_);
        view->SetTranslatesAutoresizingMaskIntoConstraints(true);
        SetView(view);
    }
    void UpdateViewConstraints() override { log_.push_back("update controller"); }
    void ViewWillLayoutSubviews() override { log_.push_back("will layout controller"); }
    void ViewDidLayoutSubviews() override { log_.push_back("did layout controller"); }
    std::shared_ptr<HookView> view;

  private:
    std::vector<std::string>& log_;
};

// Root → mid → leaf in a headless window; mid's width is one of two constraints, leaf fills mid.
class ViewTreePasses : public ::testing::Test {
  protected:
    ViewTreePasses() : host(host::HostOptions::Sized({400, 300})) {
        vc = std::make_shared<HookController>(log);
        host.SetRootViewController(vc);
        root = vc->view;
        mid = std::make_shared<HookView>("mid", log);
        leaf = std::make_shared<HookView>("leaf", log);
        root->AddSubview(mid);
        mid->AddSubview(leaf);
        narrow = mid->WidthAnchor().ConstraintEqualToConstant(100);
        wide = mid->WidthAnchor().ConstraintEqualToConstant(200);
        left = mid->LeftAnchor().ConstraintEqualTo(root->LeftAnchor());
        LayoutConstraint::Activate({narrow, left,
                                    mid->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
                                    mid->HeightAnchor().ConstraintEqualToConstant(50),
                                    leaf->LeftAnchor().ConstraintEqualTo(mid->LeftAnchor()),
                                    leaf->TopAnchor().ConstraintEqualTo(mid->TopAnchor()),
                                    leaf->WidthAnchor().ConstraintEqualTo(mid->WidthAnchor()),
                                    leaf->HeightAnchor().ConstraintEqualTo(mid->HeightAnchor())});
        host.RunTurn();
        log.clear();
    }
    ui::LayoutEngine& engine() { return host.GetWindow().GetLayoutEngine(); }

    std::vector<std::string> log;
    host::HeadlessHost host;
    std::shared_ptr<HookController> vc;
    std::shared_ptr<HookView> root, mid, leaf;
    std::shared_ptr<LayoutConstraint> narrow, wide, left;
};

TEST_F(ViewTreePasses, HooksRunTopDownAtTheEndOfTheTurn) {
    ASSERT_EQ(leaf->Frame(), (gfx::Rect{0, 0, 100, 50}));
    // The root switches mid's width in its hook; the same pass solves with it.
    root->onUpdate = [&] {
        LayoutConstraint::Deactivate({narrow});
        LayoutConstraint::Activate({wide});
    };
    for (auto* v : {leaf.get(), mid.get(), root.get()}) v->SetNeedsUpdateConstraints();
    EXPECT_TRUE(log.empty());  // deferred
    host.RunTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"update controller", "update root", "update mid",
                                             "update leaf", "layout mid", "layout leaf"}));
    EXPECT_EQ(leaf->Frame(), (gfx::Rect{0, 0, 200, 50}));
    EXPECT_EQ(engine().LastPassIterations(), 1);

    log.clear();
    for (auto* v : {leaf.get(), mid.get(), root.get()}) v->SetNeedsLayout();
    host.RunTurn();
    EXPECT_EQ(log,
              (std::vector<std::string>{"will layout controller", "layout root",
                                        "did layout controller", "layout mid", "layout leaf"}));
}

TEST_F(ViewTreePasses, HookThatNeverSettlesIsCutOffWithAWarning) {
    std::vector<std::string> warnings;
    auto previous = core::Log::SetSink([&](core::Log::Level level, std::string_view line) {
        if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
    });
    // The leaf keeps moving its parent and asking again.
    int calls = 0;
    leaf->onLayout = [&] {
        ++calls;
        left->SetConstant(left->Constant() + 1);
        leaf->SetNeedsLayout();
    };
    leaf->SetNeedsLayout();
    host.RunTurn();
    EXPECT_EQ(calls, ui::LayoutEngine::kMaxPassIterations);
    EXPECT_EQ(engine().LastPassIterations(), ui::LayoutEngine::kMaxPassIterations);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("still invalid"), std::string::npos);
    // What was left invalid is laid out at the next turn; a quiet hook settles it.
    leaf->onLayout = nullptr;
    host.RunTurn();
    EXPECT_EQ(mid->Frame().X(), ui::LayoutEngine::kMaxPassIterations);
    EXPECT_EQ(engine().LastPassIterations(), 1);
    EXPECT_EQ(warnings.size(), 1u);
    core::Log::SetSink(previous);
}

// A frozen subtree stays where it is while the solution moves on (no frame, no layout hook);
// thawed, the next pass hands it the frames solved then, animated inside an animation block.
TEST_F(ViewTreePasses, AFrozenSubtreeKeepsItsFramesUntilThawed) {
    mid->SetFramesFrozen(true);
    left->SetConstant(100);
    LayoutConstraint::Deactivate({narrow});
    LayoutConstraint::Activate({wide});
    host.RunTurn();
    EXPECT_EQ(mid->Frame(), (gfx::Rect{0, 0, 100, 50}));
    EXPECT_EQ(leaf->Frame(), (gfx::Rect{0, 0, 100, 50}));
    EXPECT_EQ(engine().WindowFrame(*leaf), (gfx::Rect{100, 0, 200, 50}));
    EXPECT_TRUE(log.empty());

    mid->SetFramesFrozen(false);
    ui::Animator::Animate(0.3, 0, ui::AnimationCurve::kLinear, [&] { root->LayoutIfNeeded(); });
    EXPECT_EQ(mid->Frame(), (gfx::Rect{100, 0, 200, 50}));
    EXPECT_EQ(leaf->Frame(), (gfx::Rect{0, 0, 200, 50}));
    EXPECT_EQ(mid->PresentedFrame(), (gfx::Rect{0, 0, 100, 50}));
    EXPECT_EQ(log, (std::vector<std::string>{"layout mid", "layout leaf"}));
    host.Advance(0.15);
    EXPECT_NEAR(mid->PresentedFrame().X(), 50, 1e-6);
    EXPECT_NEAR(leaf->PresentedFrame().Width(), 150, 1e-6);
}

// Frames the solver changes and frames a layout hook sets in the same animated pass both
// animate from what is shown; a second animated pass mid-flight starts from there too.
TEST_F(ViewTreePasses, AnimatedPassMovesEveryChangedFrameFromItsPresentedFrame) {
    auto inner = std::make_shared<ui::View>(gfx::Rect{0, 0, 50, 10});  // placed by mid's hook
    mid->AddSubview(inner);
    mid->onLayout = [&] { inner->SetFrame({0, 0, mid->Bounds().Width() / 2, 10}); };
    mid->SetNeedsLayout();
    host.RunTurn();
    ASSERT_EQ(inner->Frame().Width(), 50);

    left->SetConstant(100);
    LayoutConstraint::Deactivate({narrow});
    LayoutConstraint::Activate({wide});
    ui::Animator::Animate(0.3, 0, ui::AnimationCurve::kEaseOut, [&] { root->LayoutIfNeeded(); });
    EXPECT_EQ(mid->Frame(), (gfx::Rect{100, 0, 200, 50}));  // the model at once
    EXPECT_EQ(inner->Frame().Width(), 100);
    EXPECT_EQ(mid->PresentedFrame(), (gfx::Rect{0, 0, 100, 50}));
    EXPECT_EQ(inner->PresentedFrame().Width(), 50);

    const double p = ui::ApplyCurve(ui::AnimationCurve::kEaseOut, 0.1 / 0.3);
    host.Advance(0.1);
    EXPECT_NEAR(mid->PresentedFrame().X(), 100 * p, 1e-6);
    EXPECT_NEAR(mid->PresentedFrame().Width(), 100 + 100 * p, 1e-6);
    EXPECT_NEAR(inner->PresentedFrame().Width(), 50 + 50 * p, 1e-6);
    EXPECT_NEAR(leaf->PresentedFrame().Width(), 100 + 100 * p, 1e-6);

    // Back to the left, linearly, from where mid is shown now; inner keeps its own animation.
    left->SetConstant(0);
    ui::Animator::Animate(0.2, 0, ui::AnimationCurve::kLinear, [&] { root->LayoutIfNeeded(); });
    EXPECT_NEAR(mid->PresentedFrame().X(), 100 * p, 1e-6);
    host.Advance(0.1);
    EXPECT_NEAR(mid->PresentedFrame().X(), 50 * p, 1e-6);
    EXPECT_NEAR(inner->PresentedFrame().Width(),
                50 + 50 * ui::ApplyCurve(ui::AnimationCurve::kEaseOut, 0.2 / 0.3), 1e-6);
    host.Advance(0.2);
    host.RunTurn();
    EXPECT_EQ(mid->PresentedFrame(), (gfx::Rect{0, 0, 200, 50}));
    EXPECT_EQ(inner->PresentedFrame().Width(), 100);
}

}  // namespace
