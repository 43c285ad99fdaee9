/*
 * Checks how the display's pan, the number label's backspace swipe and the tape's drag share
 * touches. The fixture attaches recognizers made by one ControlGestures to three views, and
 * simulated drags then leave "began" and "ended" entries in a shared event list. The label lies
 * inside the display, so a touch on it concerns both swipe and pan, and the pan has to wait until
 * the swipe has failed. One test asks the delegate directly about that rule.
 */
#include "app/controls/ControlGestures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"

namespace controls {
namespace {

using State = ui::GestureRecognizer::State;

// A display with its number label and a tape stand-in, wired as the main screen wires them.
class ControlGesturesTest : public ::testing::Test {
  protected:
    ControlGesturesTest() {
        host.SetRootViewController(controller);
        auto root = controller->GetView();
        root->SetFrame({0, 0, 400, 600});
        display->SetFrame({0, 0, 400, 200});
        // The label covers y 50 to 150 of the display, so drags starting at (60, 100) touch both
        // views, while those at y 300 land on the tape.
        label->SetFrame({20, 50, 360, 100});
        tape->SetFrame({0, 200, 400, 400});
        root->AddSubview(display);
        display->AddSubview(label);
        root->AddSubview(tape);
        display->AddGestureRecognizer(gestures->MakePanDisplayGesture(Log("pan")));
        label->AddGestureRecognizer(gestures->MakeBackspaceGesture(Log("swipe")));
        tape->AddGestureRecognizer(gestures->MakeTapeDragGesture(Log("tape")));
        host.RunTurn();
    }

    ui::GestureRecognizer::Action Log(std::string name) {
        // The name is captured by value because the action outlives this call. Intermediate pan
        // changes are dropped, so the number of drag steps doesn't affect the list.
        return [this, name](ui::GestureRecognizer& g) {
            if (g.GetState() == State::kBegan || g.GetState() == State::kEnded)
                events.push_back(name + (g.GetState() == State::kBegan ? " began" : " ended"));
        };
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::View> display = ui::View::Make<ui::View>();
    std::shared_ptr<ui::View> label = ui::View::Make<ui::View>();
    std::shared_ptr<ui::View> tape = ui::View::Make<ui::View>();
    std::shared_ptr<ControlGestures> gestures = std::make_shared<ControlGestures>();
    std::vector<std::string> events;
};

TEST_F(ControlGesturesTest, FastRightStrokeSwipesAndNeverPans) {
    // 140 points in 0.1 s. The whole list is compared, so a single pan entry would fail the test.
    host.Drag({60, 100}, {200, 100}, 0.1, 6);
    host.Advance(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"swipe ended"}));
}

TEST_F(ControlGesturesTest, SlowVerticalDragPansOnceTheSwipeFailed) {
    // 80 points downwards over a full second: wrong direction for the swipe, whose failure
    // releases the pan.
    host.Drag({60, 100}, {60, 180}, 1.0, 20);
    host.Advance(0.5);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "pan began");
    EXPECT_EQ(std::count(events.begin(), events.end(), "swipe ended"), 0);
    // The failed swipe is back in its initial state, ready for the next touch.
    EXPECT_EQ(gestures->BackspaceGesture->GetState(), State::kPossible);
}

TEST_F(ControlGesturesTest, TapeDragIsAnOrdinaryPan) {
    host.Drag({100, 300}, {100, 450}, 0.5, 10);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "tape began");
}

TEST_F(ControlGesturesTest, OnlyPanAfterSwipeWaits) {
    auto& g = *gestures;
    // The first argument is the recognizer that would wait, the second the one that must fail
    // first, so swapping them changes the answer.
    EXPECT_TRUE(g.ShouldRequireFailureOf(*g.PanDisplayGesture, *g.BackspaceGesture));
    EXPECT_FALSE(g.ShouldRequireFailureOf(*g.BackspaceGesture, *g.PanDisplayGesture));
    EXPECT_FALSE(g.ShouldRequireFailureOf(*g.TapeDragGesture, *g.BackspaceGesture));
    EXPECT_FALSE(g.ShouldRequireFailureOf(*g.PanDisplayGesture, *g.TapeDragGesture));
    for (auto* r : {static_cast<ui::GestureRecognizer*>(g.PanDisplayGesture.get()),
                    static_cast<ui::GestureRecognizer*>(g.BackspaceGesture.get()),
                    static_cast<ui::GestureRecognizer*>(g.TapeDragGesture.get())})
        EXPECT_EQ(r->Delegate().get(), gestures.get());

    // Empty fields answer false; a new factory call replaces the recognizer.
    ControlGestures empty;
    // Neither recognizer came from a factory, so the unset fields must not match them.
    ui::PanGestureRecognizer a;
    ui::SwipeGestureRecognizer b;
    EXPECT_FALSE(empty.ShouldRequireFailureOf(a, b));
    // Holding the old recognizer keeps its address from being reused, so the comparisons below are
    // between two distinct objects.
    auto old = g.BackspaceGesture;
    auto made = g.MakeBackspaceGesture({});
    EXPECT_EQ(g.BackspaceGesture, made);
    EXPECT_NE(made, old);
    EXPECT_EQ(made->GetDirection(), ui::SwipeGestureRecognizer::kRight);
    // The rule follows the current field: the replaced swipe no longer holds back the pan,
    // although it is still attached to the label.
    EXPECT_FALSE(g.ShouldRequireFailureOf(*g.PanDisplayGesture, *old));
}

TEST_F(ControlGesturesTest, DisabledRecognizersDoNothing) {
    gestures->PanDisplayGesture->SetEnabled(false);
    gestures->BackspaceGesture->SetEnabled(false);
    gestures->TapeDragGesture->SetEnabled(false);
    // These are the same three drags that trigger the swipe, the pan and the tape in the tests
    // above, so an empty list comes from disabling alone.
    host.Drag({60, 100}, {200, 100}, 0.1, 6);
    host.Drag({60, 100}, {60, 180}, 1.0, 20);
    host.Drag({100, 300}, {100, 450}, 0.5, 10);
    host.Advance(0.5);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace controls
