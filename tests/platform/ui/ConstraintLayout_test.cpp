#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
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
    EXPECT_TRUE(label->constraintsReferencing().empty() ||
                !label->constraintsReferencing()[0]->isActive());
}

}  // namespace
