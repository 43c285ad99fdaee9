/*
 * Checks a vertical scroll view under touch drags, flicks, wheel input and programmatic offsets.
 * The tests feed input through the headless host, advance time and read the offset back, while a
 * recording delegate keeps the order of the drag and deceleration events. Offsets range from 0 to
 * 3600, the content height less the frame height, and the edge cases build on that. Slow drags go
 * through shared helpers that keep leftover finger speed from turning them into flicks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace {

// Scrolls are merely counted, since their number depends on how many frames and moves pass; the
// other events go to a log that tests compare whole, order included.
class Recorder : public ui::ScrollViewDelegate {
  public:
    void ScrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
    void ScrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("begin"); }
    void ScrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "end drag, decelerating" : "end drag");
    }
    void ScrollViewDidEndDecelerating(ui::ScrollView&) override { log.push_back("stopped"); }
    int scrolls = 0;
    std::vector<std::string> log;
};

// A 400 × 400 scroll view filling the window over a 400 × 4000 content.
class ScrollViewTest : public ::testing::Test {
  protected:
    ScrollViewTest() : host(host::HostOptions::Sized({400, 400})) {
        scroll = ui::View::Make<ui::ScrollView>(gfx::Rect{0, 0, 400, 400});
        scroll->SetContentSize({400, 4000});
        scroll->SetDelegate(recorder);
        host.GetWindow().AddSubview(scroll);
        host.RunTurn();
    }
    double OffsetY() const { return scroll->ContentOffset().y; }
    // Touch down, past the pan's hysteresis, then rest so no flick follows the release.
    void Press(gfx::Point p) {
        host.TouchDown(p);
        host.Advance(0.02);
        // The 20-point detour makes the pan begin, and the return puts the finger back at p so
        // that tests can count later moves from there.
        host.TouchMove({p.x, p.y - 20});
        host.Advance(0.02);
        host.TouchMove(p);
    }
    void RestAndLift(gfx::Point p) {
        // A move without movement between two pauses gives the pan a recent sample at rest, so the
        // lift starts no deceleration while the offset is in range.
        host.Advance(0.3);
        host.TouchMove(p);
        host.Advance(0.3);
        host.TouchUp(p);
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFingerPlainAndFlipped) {
    struct Case {
        bool flipped;
        double expectedChange;  // offset change for a finger moving 100 pt up the screen
    };
    for (Case c : {Case{false, 100}, Case{true, -100}}) {
        SCOPED_TRACE(c.flipped ? "flipped" : "plain");
        scroll->SetTransform(c.flipped ? gfx::Transform::Scale(1, -1) : gfx::Transform());
        scroll->SetContentOffset({0, 1000});
        Press({200, 300});
        double before = OffsetY();
        for (int i = 1; i <= 10; ++i) {
            host.Advance(0.016);
            host.TouchMove({200, 300.0 - i * 10});
        }
        EXPECT_NEAR(OffsetY() - before, c.expectedChange, 1e-9);
        RestAndLift({200, 200});
        EXPECT_FALSE(scroll->IsDecelerating());
    }
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"begin", "end drag", "begin", "end drag"}));
}

TEST_F(ScrollViewTest, PastAnEdgeTheRubberBandGivesLessAndSpringsBack) {
    for (bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "bottom edge" : "top edge");
        scroll->SetContentOffset({0, bottom ? 3600.0 : 0.0});
        double edge = OffsetY();
        double dir = bottom ? -1 : 1;  // finger direction that pulls past the edge
        Press({200, 200});
        for (int i = 1; i <= 10; ++i) {
            host.Advance(0.016);
            host.TouchMove({200, 200 + dir * i * 10});
        }
        // Multiplying by dir makes the pull positive at both edges: at the top the offset drops
        // below 0, at the bottom it rises above 3600 and both factors are negative.
        double pulled = edge - OffsetY();
        EXPECT_GT(pulled * dir, 10);
        EXPECT_LT(pulled * dir, 100);
        RestAndLift({200, 200 + dir * 100});
        // The spring back counts as decelerating even though the finger was at rest when lifted.
        EXPECT_TRUE(scroll->IsDecelerating());
        host.Advance(0.5);
        EXPECT_DOUBLE_EQ(OffsetY(), edge);
        EXPECT_FALSE(scroll->IsDecelerating());
    }
}

TEST_F(ScrollViewTest, WithoutBouncingTheOffsetStopsAtTheEdge) {
    scroll->SetBounces(false);
    Press({200, 200});
    host.Advance(0.016);
    host.TouchMove({200, 300});
    EXPECT_DOUBLE_EQ(OffsetY(), 0);
    RestAndLift({200, 300});
}

TEST_F(ScrollViewTest, AFlickDeceleratesMonotonicallyAndEndsInsideTheRange) {
    struct Case {
        double start;
        double fingerDy;  // over 0.1 s
    };
    // Far from the edges, and towards the top edge hard enough to hit it.
    for (Case c : {Case{1500, -200}, Case{300, 300}}) {
        SCOPED_TRACE(c.start);
        recorder->log.clear();
        scroll->SetContentOffset({0, c.start});
        host.Drag({200, 200}, {200, 200 + c.fingerDy}, 0.1, 6);
        EXPECT_TRUE(scroll->IsDecelerating());
        double previous = OffsetY();
        double sign = c.fingerDy < 0 ? 1 : -1;
        bool hitEdge = false;
        // At most 600 frames, 10 s, so a scroll that does not stop ends in a failed check and not
        // in an endless loop.
        for (int frame = 0; frame < 600 && scroll->IsDecelerating(); ++frame) {
            host.Advance(1.0 / 60);
            double step = (OffsetY() - previous) * sign;
            // Past the top edge the spring turns the motion round, so the direction check applies
            // only until the offset first drops below 0.
            if (OffsetY() < 0) hitEdge = true;
            if (!hitEdge) {
                EXPECT_GE(step, 0);
            }
            previous = OffsetY();
        }
        EXPECT_FALSE(scroll->IsDecelerating());
        EXPECT_GE(OffsetY(), 0);
        EXPECT_LE(OffsetY(), 3600);
        EXPECT_EQ(hitEdge, c.start < 1000);
        EXPECT_EQ(recorder->log,
                  (std::vector<std::string>{"begin", "end drag, decelerating", "stopped"}));
    }
}

TEST_F(ScrollViewTest, DisabledScrollingLeavesTheTouchToAnotherPan) {
    int other = 0;
    auto pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.GetState() == ui::GestureRecognizer::State::kBegan) ++other;
    });
    scroll->AddGestureRecognizer(pan);
    scroll->SetScrollEnabled(false);
    host.Drag({200, 300}, {200, 100}, 0.2);
    EXPECT_EQ(other, 1);
    EXPECT_DOUBLE_EQ(OffsetY(), 0);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ScrollViewTest, WheelNotchesMoveFortyPointsClampedAndPassOutward) {
    host.Wheel({200, 200}, 0, 1);
    EXPECT_DOUBLE_EQ(OffsetY(), 40);
    host.Wheel({200, 200}, 0, 0.5);  // a touchpad's fraction
    EXPECT_DOUBLE_EQ(OffsetY(), 60);
    // 60 - 200 would be -140; the wheel clamps where a finger would stretch.
    host.Wheel({200, 200}, 0, -5);
    EXPECT_DOUBLE_EQ(OffsetY(), 0);
    host.Wheel({200, 200}, 3, 0);  // the content is not wider: nothing moves sideways
    EXPECT_DOUBLE_EQ(scroll->ContentOffset().x, 0);

    // Flipped, wheel down shows what lies lower on the screen: smaller offsets.
    scroll->SetTransform(gfx::Transform::Scale(1, -1));
    scroll->SetContentOffset({0, 1000});
    host.Wheel({200, 200}, 0, 2);
    EXPECT_DOUBLE_EQ(OffsetY(), 920);

    // An inner scroll view that cannot move that way hands the wheel to the outer one.
    scroll->SetTransform(gfx::Transform());
    scroll->SetContentOffset({0, 0});
    auto inner = ui::View::Make<ui::ScrollView>(gfx::Rect{0, 0, 400, 200});
    inner->SetContentSize({400, 300});
    scroll->AddSubview(inner);
    // The inner range is 300 - 200 = 100 points, so two notches move it by 80 and leave 20.
    host.Wheel({200, 100}, 0, 2);
    EXPECT_DOUBLE_EQ(inner->ContentOffset().y, 80);
    EXPECT_DOUBLE_EQ(OffsetY(), 0);
    host.Wheel({200, 100}, 0, 1);  // 20 pt left inside, then the inner one is at its end
    // Of the notch's 40 points the inner view uses 20 and the rest is dropped: the outer offset
    // read below is one notch, not one and a half.
    EXPECT_DOUBLE_EQ(inner->ContentOffset().y, 100);
    host.Wheel({200, 50}, 0, 1);
    EXPECT_DOUBLE_EQ(inner->ContentOffset().y, 100);
    EXPECT_DOUBLE_EQ(OffsetY(), 40);
    inner->SetScrollEnabled(false);
    inner->SetContentOffset({0, 0});
    // The outer view has moved by 40, so the inner one now covers window heights -40 to 160 and
    // the pointer is still over it; being disabled, it lets the notch through.
    host.Wheel({200, 100}, 0, 1);
    EXPECT_DOUBLE_EQ(inner->ContentOffset().y, 0);
    EXPECT_DOUBLE_EQ(OffsetY(), 80);
}

TEST_F(ScrollViewTest, AnOffsetSetInsideAnAnimateBlockAnimatesByTheCurve) {
    ui::Animator::Animate(0.3, [&] { scroll->SetContentOffset({0, 1000}); });
    EXPECT_DOUBLE_EQ(OffsetY(), 1000);  // the model value at once
    host.Advance(0.15);
    double expected = 1000 * ui::ApplyCurve(ui::AnimationCurve::kEaseInOut, 0.5);
    // 0.15 s of 0.3 s is progress 0.5; it is the layer's presented origin that lags, while the
    // offset itself is already 1000.
    EXPECT_NEAR(scroll->GetLayer().PresentedBoundsOrigin().y, expected, 1e-6);
    host.Advance(0.2);
    EXPECT_DOUBLE_EQ(scroll->GetLayer().PresentedBoundsOrigin().y, 1000);
}

TEST_F(ScrollViewTest, AnimatedOffsetFollowsEveryFrameAndEnds) {
    int before = recorder->scrolls;
    // Unlike the animate block, this form moves the offset itself frame by frame, with scroll
    // callbacks along the way.
    scroll->SetContentOffset({0, 600}, true);
    EXPECT_TRUE(scroll->IsDecelerating());
    host.Advance(0.15);
    EXPECT_GT(OffsetY(), 300);  // ease-out: past half-way at half the time
    EXPECT_LT(OffsetY(), 600);
    host.Advance(0.2);
    EXPECT_DOUBLE_EQ(OffsetY(), 600);
    EXPECT_FALSE(scroll->IsDecelerating());
    EXPECT_GT(recorder->scrolls - before, 10);
}

TEST_F(ScrollViewTest, TheIndicatorShowsWhileMovingAndFadesAfterwards) {
    const ui::Layer* indicator = nullptr;
    // The indicator is recognised as a sublayer with no view behind it and a width of 3. The
    // search comes before the wheel moves, so the layer must exist even while nothing scrolls.
    for (auto& l : scroll->GetLayer().Sublayers())
        if (l->OwningView() == nullptr && l->Frame().Width() == 3) indicator = l.get();
    host.Wheel({200, 200}, 0, 3);
    ASSERT_NE(indicator, nullptr);
    EXPECT_DOUBLE_EQ(indicator->PresentedOpacity(), 1);
    // Inside the visible bounds, at the right edge, proportional to the visible share.
    gfx::Rect f = indicator->Frame();
    // The indicator's frame is in content coordinates: after three notches it has to lie between
    // 120 and 520.
    EXPECT_GE(f.MinY(), OffsetY());
    EXPECT_LE(f.MaxY(), OffsetY() + 400);
    EXPECT_NEAR(f.MaxX(), 397, 1e-9);
    // The track is 394 of the 400 points, and a tenth of the content is visible, which gives 39.4.
    EXPECT_NEAR(f.Height(), 394 * 400.0 / 4000, 1e-9);
    host.Advance(0.4);
    EXPECT_DOUBLE_EQ(indicator->PresentedOpacity(), 1);
    host.Advance(0.5);
    EXPECT_DOUBLE_EQ(indicator->PresentedOpacity(), 0);
}

}  // namespace
