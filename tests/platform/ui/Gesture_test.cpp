/*
 * Feeds timed touch, mouse and pen input to gesture recognizers on a view in a headless window,
 * and checks which of them recognize, in which states and when. The fixture attaches recognizers
 * whose handlers log their name and state, while the view keeps a separate log of the touches it
 * receives; the second shows when recognition takes a touch away from the view. The tests advance
 * the host's clock themselves, so they can stop just before or after a time limit.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using State = ui::GestureRecognizer::State;

// Gives the word used in log entries. The final return covers a value that matches no case.
const char* Name(State s) {
    switch (s) {
        case State::kPossible:
            return "possible";
        case State::kBegan:
            return "began";
        case State::kChanged:
            return "changed";
        case State::kEnded:
            return "ended";
        case State::kCancelled:
            return "cancelled";
        case State::kFailed:
            return "failed";
    }
    return "?";
}

// Records the touches a view receives.
class TouchView : public ui::View {
  public:
    using ui::View::View;
    // Moves are not recorded, so a whole drag leaves just "began" and then "ended" or "cancelled".
    void TouchesBegan(const ui::TouchSet&, const ui::Event&) override { log.push_back("began"); }
    void TouchesEnded(const ui::TouchSet&, const ui::Event&) override { log.push_back("ended"); }
    void TouchesCancelled(const ui::TouchSet&, const ui::Event&) override {
        log.push_back("cancelled");
    }
    std::vector<std::string> log;
};

class PanWaitsForSwipe : public ui::GestureRecognizerDelegate {
  public:
    // Here g is the one that waits and other the one that must fail first. The pointer casts give
    // null for other types, so a swipe is not made to wait for a pan.
    bool ShouldRequireFailureOf(ui::GestureRecognizer& g, ui::GestureRecognizer& other) override {
        return dynamic_cast<ui::PanGestureRecognizer*>(&g) &&
               dynamic_cast<ui::SwipeGestureRecognizer*>(&other);
    }
};

class GestureTest : public ::testing::Test {
  protected:
    GestureTest() : host(host::HostOptions::Sized({400, 400})) {
        view = std::make_shared<TouchView>(gfx::Rect{0, 0, 400, 400});
        host.GetWindow().AddSubview(view);
    }
    template <typename T>
    std::shared_ptr<T> Add(const std::string& name) {
        // The handler copies the name, since the argument may be gone by the time a touch arrives.
        // It logs the state found at the time of the call, so one gesture can add several entries.
        auto g = std::make_shared<T>([this, name](ui::GestureRecognizer& r) {
            log.push_back(name + " " + Name(r.GetState()));
        });
        view->AddGestureRecognizer(g);
        return g;
    }
    host::HeadlessHost host;
    std::shared_ptr<TouchView> view;
    std::vector<std::string> log;
};

// Cancelling every touch (the window lost focus) survives a handler that ends other touches
// while it runs.
TEST(TouchDispatch, CancelAllSurvivesHandlersThatEndOtherTouches) {
    class LiftsTheOthers : public TouchView {
      public:
        using TouchView::TouchView;
        void TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override {
            TouchView::TouchesCancelled(touches, event);
            // Ends touch 2 from inside the cancellation, changing the active touches while
            // CancelAll is at work. The count check stops it from ending a touch that is no longer
            // active.
            if (auto w = GetWindow(); w && w->Dispatcher().ActiveTouches().count(2))
                w->HandleTouch(2, ui::Touch::Phase::kEnded, {60, 60}, 0);
        }
    };
    host::HeadlessHost host(host::HostOptions::Sized({200, 200}));
    auto view = std::make_shared<LiftsTheOthers>(gfx::Rect{0, 0, 200, 200});
    view->SetMultipleTouchEnabled(true);
    host.GetWindow().AddSubview(view);
    host.TouchDown({50, 50}, 1);
    host.TouchDown({60, 60}, 2);
    ASSERT_EQ(host.GetWindow().Dispatcher().ActiveTouches().size(), 2u);
    host.GetWindow().Dispatcher().CancelAll(host.Now());
    EXPECT_TRUE(host.GetWindow().Dispatcher().ActiveTouches().empty());
    // One "cancelled", then the nested end. A second "cancelled" would mean a touch was delivered
    // again after it had ended.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "began", "cancelled", "ended"}));
}

TEST_F(GestureTest, DoubleTapNeedsTwoQuickCloseTaps) {
    auto tap = Add<ui::TapGestureRecognizer>("tap2");
    tap->SetNumberOfTapsRequired(2);
    host.Tap({100, 100});
    host.Advance(0.2);
    // 0.2 s later and about 11 pt away, which is within both the time and the distance limit.
    host.Tap({110, 105});
    EXPECT_EQ(log, (std::vector<std::string>{"tap2 ended"}));

    log.clear();
    host.Tap({100, 100});
    host.Advance(0.5);  // too slow
    host.Tap({100, 100});
    EXPECT_TRUE(log.empty());
    // Lets the last slow tap lapse, so that it cannot pair with the next one.
    host.Advance(1);
    host.Tap({100, 100});
    host.Advance(0.1);
    host.Tap({200, 200});  // too far from the first tap
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PanBeatsDoubleTapOnceTheFingerMoves) {
    auto tap = Add<ui::TapGestureRecognizer>("tap2");
    tap->SetNumberOfTapsRequired(2);
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    host.Drag({100, 100}, {100, 160}, 0.2, 6);
    ASSERT_FALSE(log.empty());
    // Only the first and last entries are checked, as the "changed" entries between them depend on
    // how the drag is split into moves.
    EXPECT_EQ(log.front(), "pan began");
    EXPECT_EQ(log.back(), "pan ended");
    EXPECT_EQ(std::count(log.begin(), log.end(), "tap2 ended"), 0);
    // Without movement the double tap wins and the pan never starts.
    log.clear();
    host.Advance(1);
    host.Tap({100, 100});
    host.Advance(0.1);
    host.Tap({100, 100});
    // The exact match also shows that a pan which comes to nothing does not call its handler.
    EXPECT_EQ(log, (std::vector<std::string>{"tap2 ended"}));
}

TEST_F(GestureTest, SlowDragFailsSwipeSoWaitingPanStarts) {
    auto swipe = Add<ui::SwipeGestureRecognizer>("swipe");
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    auto delegate = std::make_shared<PanWaitsForSwipe>();
    pan->SetDelegate(delegate);
    // 15 pt right in the first 0.1 s: pan is past its hysteresis but must wait for the swipe.
    host.TouchDown({100, 100});
    host.Advance(0.1);
    host.TouchMove({115, 100});
    EXPECT_EQ(pan->GetState(), State::kPossible);
    EXPECT_TRUE(log.empty());
    // The swipe runs out of time; the pan starts right then.
    host.Advance(0.25);
    // No touch event came during the wait, so the passing of time alone fails the swipe and
    // releases the pan. The swipe's limit thus lies between 0.1 and 0.35 s after touch-down.
    EXPECT_EQ(log, (std::vector<std::string>{"pan began"}));
    host.TouchMove({130, 100});
    host.TouchUp({130, 100});
    EXPECT_EQ(log.back(), "pan ended");
    // Counted from the touch-down at x = 100, not from 115, where the finger was when the pan
    // began: 130 - 100 = 30.
    EXPECT_NEAR(pan->TranslationIn(nullptr).x, 30, 1e-9);
    // A quick straight stroke is a swipe, and the pan fails.
    log.clear();
    host.Drag({100, 100}, {160, 102}, 0.1, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"swipe ended"}));
    // Off-axis movement fails the swipe at once.
    log.clear();
    // 12 pt right but 30 pt down, so mostly vertical.
    host.Drag({100, 100}, {112, 130}, 0.1, 4);
    EXPECT_EQ(log.front(), "pan began");
}

TEST_F(GestureTest, RecognizedGestureCancelsTouchesInView) {
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    host.TouchDown({100, 100});
    host.TouchMove({100, 130});
    host.TouchUp({100, 130});
    // The pan takes over at the move, so the view gets "cancelled" and hears nothing of the later
    // release.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));
    view->log.clear();
    pan->SetCancelsTouchesInView(false);
    host.Drag({100, 100}, {100, 150}, 0.1, 2);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondUnlessMoved) {
    auto press = Add<ui::LongPressGestureRecognizer>("long");
    host.TouchDown({50, 50});
    host.Advance(0.49);
    EXPECT_TRUE(log.empty());
    // 0.49 + 0.02 = 0.51 s, just past the half second.
    host.Advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"long began"}));
    host.TouchUp({50, 50});
    EXPECT_EQ(log.back(), "long ended");
    log.clear();
    host.TouchDown({50, 50});
    host.Advance(0.2);
    host.TouchMove({50, 70});
    // The finger is down for 0.7 s in all, so the empty log comes from the 20 pt move and not from
    // too short a press.
    host.Advance(0.5);
    host.TouchUp({50, 70});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PanVelocityIsRecentNotAverage) {
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    gfx::Point v;
    // A second target beside the logging one; it reads the velocity while the pan is in its ended
    // state.
    pan->AddTarget([&](ui::GestureRecognizer& g) {
        if (g.GetState() == State::kEnded)
            v = static_cast<ui::PanGestureRecognizer&>(g).VelocityIn(nullptr);
    });
    // Slow for 0.5 s, then fast: 100 pt in the last 0.1 s.
    host.TouchDown({0, 200});
    // 2 pt every 0.05 s, or 40 pt/s.
    for (int i = 1; i <= 10; ++i) {
        host.Advance(0.05);
        host.TouchMove({i * 2.0, 200});
    }
    // 20 pt every 0.02 s, or 1000 pt/s.
    for (int i = 1; i <= 5; ++i) {
        host.Advance(0.02);
        host.TouchMove({20.0 + i * 20, 200});
    }
    host.TouchUp({120, 200});
    // The whole stroke averages 120 pt / 0.6 s = 200 pt/s, far outside the accepted 850 to 1150.
    EXPECT_NEAR(v.x, 1000, 150);
    EXPECT_NEAR(v.y, 0, 1e-9);
}

TEST_F(GestureTest, DisabledRecognizerGetsNothing) {
    auto tap = Add<ui::TapGestureRecognizer>("tap");
    tap->SetEnabled(false);
    host.Tap({10, 10});
    EXPECT_TRUE(log.empty());
    tap->SetEnabled(true);
    host.Tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"tap ended"}));
    // Explicit require-to-fail: a single tap waits for the double tap to give up.
    auto dbl = Add<ui::TapGestureRecognizer>("tap2");
    dbl->SetNumberOfTapsRequired(2);
    tap->RequireToFail(dbl);
    log.clear();
    host.Advance(1);
    host.Tap({10, 10});
    EXPECT_TRUE(log.empty());
    // The double tap has had one tap and is still undecided, so the single tap is held back
    // without a callback.
    EXPECT_EQ(dbl->GetState(), State::kPossible);
    EXPECT_EQ(tap->GetState(), State::kPossible);
    // The wait for a second tap runs out here, and the held tap is reported with no further touch.
    host.Advance(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"tap ended"}));
}

// Switching a recognizer off and on again, after it has taken part in touches, during a touch or
// between touches, leaves it ready for the next one.
TEST_F(GestureTest, ARecognizerSwitchedOffAndOnAgainRecognizesAgain) {
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    host.Drag({100, 100}, {100, 200}, 0.2);
    pan->SetEnabled(false);
    pan->SetEnabled(true);
    log.clear();
    host.Drag({100, 100}, {100, 200}, 0.2);
    EXPECT_FALSE(log.empty());
    host.TouchDown({100, 100});
    host.TouchMove({100, 150});
    // Switched off in mid-pan, and the finger lifts before it is switched on again. A recognizer
    // that still held on to that touch would miss the next drag.
    pan->SetEnabled(false);
    host.TouchMove({100, 200});
    host.TouchUp({100, 200});
    pan->SetEnabled(true);
    // Drops what the interrupted pan logged, so that the first entry belongs to the new drag.
    log.clear();
    host.Drag({100, 100}, {100, 200}, 0.2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "pan began");
}

TEST_F(GestureTest, PanTakesItsNumberOfTouchesAndTheAllowedTypes) {
    auto pan = Add<ui::PanGestureRecognizer>("pan");
    pan->SetMinimumNumberOfTouches(2);
    pan->SetMaximumNumberOfTouches(2);
    host.Drag({100, 100}, {100, 200}, 0.2);  // one finger: ignored
    EXPECT_TRUE(log.empty());
    host.TouchDown({100, 100}, 1);
    host.TouchDown({140, 100}, 2);
    for (int i = 1; i <= 5; ++i) {
        host.Advance(0.02);
        // The fingers move in turn, 10 pt each per round. Both end 50 pt lower, and the
        // translation is 50, not the sum of 100.
        host.TouchMove({100, 100 + 10.0 * i}, 1);
        host.TouchMove({140, 100 + 10.0 * i}, 2);
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "pan began");
    EXPECT_NEAR(pan->TranslationIn(nullptr).y, 50, 1e-9);  // counted from when two were down
    host.TouchUp({100, 150}, 1);
    host.TouchUp({140, 150}, 2);
    EXPECT_EQ(log.back(), "pan ended");

    log.clear();
    host.TouchDown({100, 100}, 1);
    host.TouchDown({140, 100}, 2);
    host.TouchDown({180, 100}, 3);  // three: more than it takes
    // 60 + 40 * id gives 100, 140 and 180, the columns where the fingers went down, so each moves
    // straight down by 100 pt.
    for (int id = 1; id <= 3; ++id) host.TouchMove({60.0 + 40 * id, 200}, id);
    for (int id = 1; id <= 3; ++id) host.TouchUp({60.0 + 40 * id, 200}, id);
    EXPECT_TRUE(log.empty());

    // One pointer is now enough, so it is the type alone that keeps the mouse and the pen out.
    pan->SetMinimumNumberOfTouches(1);
    pan->SetAllowedTouchTypes({ui::Touch::Type::kDirect});
    host.MouseDown({100, 100});
    host.MouseMove({100, 200});
    host.MouseUp({100, 200});
    host.PenDown({{100, 100}});
    host.PenMove({{100, 200}});
    host.PenUp({{100, 200}});
    EXPECT_TRUE(log.empty());
    // The same stroke with a finger is recognized, which shows that the silence above was not
    // caused by the touch count.
    host.Drag({100, 100}, {100, 200}, 0.2);
    EXPECT_FALSE(log.empty());
}

}  // namespace
