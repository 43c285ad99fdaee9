/*
 * Checks how wheel input, grouped into sequences, drives a pan recognizer on a view nested in a
 * vertically scrolling one. Events go in through a headless host; the recognizer first asks its
 * delegate about the direction, and each callback it then makes is recorded as a step for the test
 * to compare. A refused sequence goes to the scroll view instead. Since a sequence ends through
 * idle time, the gaps between events matter as much as their amounts.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

namespace {

// Begins only for strictly horizontal movement, as a pager's pan does.
class Horizontal : public ui::GestureRecognizerDelegate {
  public:
    bool ShouldBegin(ui::GestureRecognizer& g) override {
        auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
        gfx::Point v = pan.VelocityIn(nullptr);
        asked.push_back(v);
        // The comparison is strict, so an exact diagonal is refused, and so is a zero velocity.
        return std::abs(v.y) < std::abs(v.x);
    }
    std::vector<gfx::Point> asked;
};

struct Step {
    ui::GestureRecognizer::State state;
    gfx::Point translation;
    gfx::Point velocity;
};

class ScrollPanTest : public ::testing::Test {
  protected:
    ScrollPanTest() : host(host::HostOptions::Sized({400, 400})) {
        scroller = ui::View::Make<ui::ScrollView>();
        scroller->SetFrame({0, 0, 400, 400});
        // The content is as wide as the frame, so the scroll view can move vertically only, by up
        // to 1600 points.
        scroller->SetContentSize({400, 2000});
        host.GetWindow().AddSubview(scroller);
        pager = ui::View::Make<ui::View>();
        pager->SetFrame({50, 50, 300, 300});
        scroller->AddSubview(pager);
        pan = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& g) {
            auto& p = static_cast<ui::PanGestureRecognizer&>(g);
            steps.push_back({g.GetState(), p.TranslationIn(pager.get()), p.VelocityIn(nullptr)});
        });
        pan->SetAcceptsScrollInput(true);
        pan->SetDelegate(delegate);
        pager->AddGestureRecognizer(pan);
    }
    // `n` events of (dx, dy) notches, one per 60 Hz frame.
    void Scroll(int n, double dx, double dy) {
        for (int i = 0; i < n; ++i) {
            // No time passes before the first event, so n events span n - 1 frames and the last
            // one is followed by no pause.
            if (i) host.Advance(1.0 / 60);
            host.Wheel({200, 200}, dx, dy);
        }
    }
    using State = ui::GestureRecognizer::State;
    host::HeadlessHost host;
    std::shared_ptr<ui::ScrollView> scroller;
    std::shared_ptr<ui::View> pager;
    std::shared_ptr<ui::PanGestureRecognizer> pan;
    std::shared_ptr<Horizontal> delegate = std::make_shared<Horizontal>();
    std::vector<Step> steps;
};

TEST_F(ScrollPanTest, AHorizontalSequenceDrivesThePanLikeADrag) {
    Scroll(3, 0.5, 0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].state, State::kBegan);
    EXPECT_EQ(steps[1].state, State::kChanged);
    // Asked with the first event's movement over one frame: 20 points in 1/60 s.
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_NEAR(delegate->asked[0].x, -1200, 1e-6);
    // Content follows: scrolling towards the right moves it left.
    EXPECT_NEAR(steps[2].translation.x, -60, 1e-9);
    EXPECT_NEAR(steps[2].velocity.x, -1200, 1);
    host.Advance(0.14);
    // 0.14 s of silence leaves the sequence open; the further 0.02 s, 0.16 s in all, ends it.
    EXPECT_EQ(steps.size(), 3u);
    host.Advance(0.02);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[3].state, State::kEnded);
    EXPECT_NEAR(steps[3].velocity.x, -1200, 1);
    EXPECT_EQ(pan->GetState(), State::kPossible);
    EXPECT_EQ(scroller->ContentOffset().y, 0);
    // Another sequence begins afresh.
    Scroll(1, -0.5, 0);
    EXPECT_EQ(steps.back().state, State::kBegan);
    EXPECT_NEAR(steps.back().translation.x, 20, 1e-9);
}

TEST_F(ScrollPanTest, ARefusedSequenceScrollsTheViewsUnderneathWhole) {
    Scroll(3, 0, 1);
    EXPECT_TRUE(steps.empty());
    // Three notches of 40 points each: the event that was used to ask the delegate scrolls too, or
    // this would be 80.
    EXPECT_NEAR(scroller->ContentOffset().y, 120, 1e-9);
    // Horizontal events inside the same sequence stay with the scroll view.
    host.Advance(1.0 / 60);
    host.Wheel({200, 200}, 1, 0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(delegate->asked.size(), 1u);
}

TEST_F(ScrollPanTest, ATouchCancelsTheSequencesPan) {
    Scroll(2, 1, 0);
    host.TouchDown({200, 200});
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().state, State::kCancelled);
    host.TouchUp({200, 200});
    size_t n = steps.size();
    // One frame is shorter than the pause that ends a sequence, so the next event still belongs to
    // the cancelled one.
    host.Advance(1.0 / 60);
    host.Wheel({200, 200}, 1, 0);
    EXPECT_EQ(steps.size(), n);
}

TEST_F(ScrollPanTest, ASingleNotchEndsWithoutSpeed) {
    Scroll(1, 1, 0);
    host.Advance(0.2);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].state, State::kEnded);
    EXPECT_NEAR(steps[1].translation.x, -40, 1e-9);
    // The lone event leaves a translation of one notch but no speed to carry on with, unlike the
    // three-event sequence above, which ends at -1200.
    EXPECT_EQ(steps[1].velocity.x, 0);
}

TEST_F(ScrollPanTest, PansThatDoNotAcceptScrollingNeverSeeIt) {
    pan->SetAcceptsScrollInput(false);
    Scroll(3, 1, 0);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(delegate->asked.empty());
}

}  // namespace
