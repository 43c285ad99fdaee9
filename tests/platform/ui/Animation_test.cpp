/*
 * Checks how changes made in an animation block or a transaction travel from the old value to the
 * new, on a clock that the tests advance by hand. The model value changes at once; the presented
 * value follows the curve and is read between steps. The host carries the clock and the shared
 * Animator takes its time from it. An animation removed early reports false to its completion, and
 * one cut off by the host's end reports nothing.
 */
#include <gtest/gtest.h>

#include "platform/core/VirtualClock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

namespace {

using ui::AnimationCurve;
using ui::Animator;

class AnimationTest : public ::testing::Test {
  protected:
    AnimationTest() : host(host::HostOptions::Sized({400, 400})) {
        view = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
        host.GetWindow().AddSubview(view);
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::View> view;
};

TEST(AnimationCurve, EndpointsAndShapes) {
    for (auto c : {AnimationCurve::kLinear, AnimationCurve::kEaseIn, AnimationCurve::kEaseOut,
                   AnimationCurve::kEaseInOut}) {
        EXPECT_DOUBLE_EQ(ui::ApplyCurve(c, 0), 0);
        EXPECT_DOUBLE_EQ(ui::ApplyCurve(c, 1), 1);
    }
    // Half-way in time, ease-in lags behind a straight line and ease-out runs ahead of it;
    // ease-in-out is symmetric, so it passes through one half.
    EXPECT_LT(ui::ApplyCurve(AnimationCurve::kEaseIn, 0.5), 0.4);
    EXPECT_GT(ui::ApplyCurve(AnimationCurve::kEaseOut, 0.5), 0.6);
    EXPECT_NEAR(ui::ApplyCurve(AnimationCurve::kEaseInOut, 0.5), 0.5, 1e-6);
}

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsTheCurve) {
    std::vector<bool> done;
    Animator::Animate(
        0.3, 0, AnimationCurve::kLinear,
        [&] {
            view->SetFrame({100, 0, 100, 100});
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(view->Frame().X(), 100);
    EXPECT_EQ(view->PresentedFrame().X(), 0);
    // Half of 0.3 s on a linear curve: 0 + 100 * 0.5 = 50.
    host.Advance(0.15);
    EXPECT_NEAR(view->PresentedFrame().X(), 50, 1e-6);
    EXPECT_TRUE(done.empty());
    // The two steps make up the whole 0.3 s, so the animation ends and its completion runs within
    // this Advance.
    host.Advance(0.15);
    EXPECT_EQ(view->PresentedFrame().X(), 100);
    EXPECT_EQ(done, std::vector<bool>{true});
}

// On a running clock, the time between a change and the frame that first draws it (a relayout's
// own work) is no part of the animation: the frame shows what was shown, and the animation runs
// its whole length from there. Within a frame, time stands.
TEST_F(AnimationTest, AnimationsStartAtTheFrameThatFirstDrawsThem) {
    Animator& animator = Animator::Shared();
    animator.BeginFrame(animator.Now());  // a host that brackets its frames
    animator.EndFrame();
    Animator::Animate(0.2, 0, AnimationCurve::kLinear, [&] { view->SetFrame({100, 0, 100, 100}); });
    // These 0.05 s pass before the first frame and are not counted: x is still 0 there, where
    // counting them would give 25.
    host.Advance(0.05);
    double frame = animator.Now();
    animator.BeginFrame(frame);
    EXPECT_EQ(view->PresentedFrame().X(), 0);
    host.Clock().Advance(0.01);
    EXPECT_EQ(animator.Now(), frame);
    animator.EndFrame();
    EXPECT_EQ(animator.Now(), frame + 0.01);
    // 0.01 s inside the frame and 0.09 s now make 0.1 s since the frame began, half of the 0.2 s,
    // hence 50. Counted from the change it would be 0.15 s and x = 75.
    host.Advance(0.09);
    EXPECT_NEAR(view->PresentedFrame().X(), 50, 1e-6);
    host.Advance(0.1);
    EXPECT_EQ(view->PresentedFrame().X(), 100);
    EXPECT_FALSE(view->GetLayer().IsAnimating());
}

TEST_F(AnimationTest, DelayAndEaseOut) {
    // The duration comes first, then the delay: the animation runs from 0.1 s to 0.3 s. At 0.05 s
    // the old opacity is still presented though the model's is already 0; at 0.2 s a linear curve
    // would show 0.5.
    Animator::Animate(0.2, 0.1, AnimationCurve::kEaseOut, [&] { view->SetAlpha(0); });
    host.Advance(0.05);
    EXPECT_EQ(view->GetLayer().PresentedOpacity(), 1);    // still in the delay
    host.Advance(0.15);                                   // half-way through the animation
    EXPECT_LT(view->GetLayer().PresentedOpacity(), 0.4);  // ease-out is past half already
    EXPECT_GT(view->GetLayer().PresentedOpacity(), 0.05);
}

TEST_F(AnimationTest, NewAnimationStartsFromPresentedValue) {
    Animator::Animate(0.3, 0, AnimationCurve::kLinear, [&] { view->SetFrame({300, 0, 100, 100}); });
    host.Advance(0.1);  // presented x = 100
    // Collects the completion of the second animation, below; the one it replaces has none.
    std::vector<bool> first;
    Animator::Animate(
        0.3, 0, AnimationCurve::kLinear,
        [&] {
            view->SetFrame({0, 0, 100, 100});
        },
        [&](bool f) { first.push_back(f); });
    EXPECT_NEAR(view->PresentedFrame().X(), 100, 1e-6);
    // Half of the way from 100 to 0. Had the new animation started from the model's 300, x would
    // be 150 here.
    host.Advance(0.15);
    EXPECT_NEAR(view->PresentedFrame().X(), 50, 1e-6);
    // 0.35 s in all, past the 0.3 s end: the presented value stays at the target and does not
    // overshoot.
    host.Advance(0.2);
    EXPECT_EQ(view->PresentedFrame().X(), 0);
    EXPECT_EQ(first, std::vector<bool>{true});
}

TEST_F(AnimationTest, RemovedAnimationReportsNotFinished) {
    std::vector<bool> done;
    Animator::Animate(
        0.3, [&] { view->SetBackgroundColor(ui::Color::SystemRed()); },
        [&](bool f) { done.push_back(f); });
    host.Advance(0.1);
    // Without its animation the layer presents the model value at once, here the red's light
    // variant. The completion is looked at only after a loop turn.
    view->GetLayer().RemoveAllAnimations();
    host.RunTurn();
    EXPECT_EQ(done, std::vector<bool>{false});
    EXPECT_EQ(view->GetLayer().PresentedBackgroundColor(), ui::Color::SystemRed().Light());
}

TEST_F(AnimationTest, WithoutAnimationEverythingIsImmediateAndCompletionsStillRun) {
    std::vector<bool> done;
    // The clock is never advanced in this test, so whatever is presented or reported below
    // happened during the calls themselves.
    Animator::PerformWithoutAnimation([&] {
        Animator::Animate(
            0.3,
            [&] {
                view->SetFrame({40, 0, 100, 100});
            },
            [&](bool f) { done.push_back(f); });
    });
    EXPECT_EQ(view->PresentedFrame().X(), 40);
    EXPECT_EQ(done, std::vector<bool>{true});
    // A block that animates nothing completes right away too.
    Animator::Animate(
        0.3, [] {}, [&](bool f) { done.push_back(f); });
    EXPECT_EQ(done.size(), 2u);
    // Outside any block: immediate.
    view->SetAlpha(0.5);
    EXPECT_EQ(view->GetLayer().PresentedOpacity(), 0.5);
}

TEST_F(AnimationTest, TransactionsAnimateLayerPropertiesOrDisableActions) {
    ui::Layer& layer = view->GetLayer();
    ui::Transaction::Begin();
    ui::Transaction::SetAnimationDuration(0.15);
    layer.SetShadowOpacity(1);
    ui::Transaction::Commit();
    // Half of the duration. The transaction sets no curve, so the bounds are wide and ask only for
    // a value well between the two ends.
    host.Advance(0.075);
    EXPECT_GT(layer.PresentedShadowOpacity(), 0.2);
    EXPECT_LT(layer.PresentedShadowOpacity(), 0.8);
    host.Advance(0.075);
    EXPECT_EQ(layer.PresentedShadowOpacity(), 1);

    // Disabled actions win even inside a view animation.
    Animator::Animate(0.3, [&] {
        ui::Transaction::Begin();
        ui::Transaction::SetDisableActions(true);
        layer.SetShadowColor(gfx::Color::Rgb(255, 0, 0));
        ui::Transaction::Commit();
        // Set after the inner commit, so it animates again: disabling actions lasts only as long
        // as its own transaction.
        layer.SetShadowOffset({0, 5});
    });
    EXPECT_EQ(layer.ShadowColor(), gfx::Color::Rgb(255, 0, 0));
    EXPECT_EQ(layer.PresentedShadowOffset().y, -3);  // animating from the default towards 5
    // A transaction without a duration adds no animation.
    ui::Transaction::Begin();
    // A half turn about x gives a vertical scale of cos(pi) = -1, which must be presented without
    // any time passing.
    layer.SetTransform(gfx::Transform::RotationAboutX(M_PI));
    ui::Transaction::Commit();
    EXPECT_NEAR(layer.PresentedTransform().EffectiveScaleY(), -1, 1e-9);
}

TEST_F(AnimationTest, RotationAboutXAnimatesAsCosineScale) {
    ui::Transaction::Begin();
    ui::Transaction::SetAnimationDuration(0.3);
    // Set to linear because the angles expected below are plain fractions of the half turn.
    ui::Transaction::SetAnimationCurve(AnimationCurve::kLinear);
    view->GetLayer().SetTransform(gfx::Transform::RotationAboutX(M_PI));
    ui::Transaction::Commit();
    host.Advance(0.15);
    EXPECT_NEAR(view->GetLayer().PresentedTransform().EffectiveScaleY(), 0, 1e-9);  // edge-on
    // 0.2 of 0.3 s is two thirds of the half turn: cos(2 * pi / 3) = -0.5. This step shows that
    // the angle is what is interpolated: a scale going straight from 1 to -1 would also be 0
    // half-way, but about -0.33 here.
    host.Advance(0.05);
    EXPECT_NEAR(view->GetLayer().PresentedTransform().EffectiveScaleY(), std::cos(M_PI * 2 / 3),
                1e-9);
}

TEST_F(AnimationTest, DisplayLinkRunsEveryFrameWhileAlive) {
    int frames = 0;
    {
        ui::DisplayLink link([&](double) { ++frames; });
        host.RunTurn();
        host.Advance(0.5);
        // One frame from the turn and some 30 from the half second, give or take two.
        EXPECT_NEAR(frames, 31, 2);
        link.SetPaused(true);
        host.Advance(0.5);
        // Paused, the link adds nothing; another half second of frames would bring the count to
        // about 60, far outside the tolerance.
        EXPECT_NEAR(frames, 31, 2);
    }
    // The link went with its scope, so its callback must not run again even though the host still
    // makes frames.
    host.Advance(0.5);
    EXPECT_NEAR(frames, 31, 2);
}

}  // namespace

namespace {

TEST(AnimationTeardown, HostGoingAwayDropsRunningAnimationsWithoutCompletions) {
    // Declared outside the host's scope, so a completion run during the teardown would still be
    // counted.
    int calls = 0;
    {
        host::HeadlessHost h(host::HostOptions::Sized({50, 50}));
        auto v = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
        h.GetWindow().AddSubview(v);
        ui::Animator::Animate(
            1, [&] { v->SetAlpha(0); }, [&](bool) { ++calls; });
        // Half of the one-second animation, so it is still running when the host goes at the end
        // of this scope.
        h.Advance(0.5);
    }
    EXPECT_EQ(calls, 0);
    // The shared Animator outlives the host, so an animation left in it would carry over into
    // later tests.
    EXPECT_FALSE(ui::Animator::Shared().HasRunningAnimations());
}

}  // namespace
