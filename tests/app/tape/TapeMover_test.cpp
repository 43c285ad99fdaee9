/*
 * Drives the tape mover with simulated touches on a headless host and checks where the display
 * comes to rest, which layout and tape states follow, and which haptic pulses the throw gave. A
 * drag on the display reaches HandlePan through the pan recognizer; after the release the physics
 * view reports its events to a callback that logs them and hands them to OnPhysicsEvent.
 * PhysicControlled is true while a throw runs, so a test drags, steps frames until that flag
 * drops, lets the layout settle and then reads the results. The dragState and cboxState properties
 * decide which constraint groups hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/layout/Layout.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeMovesController.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/ui/DynamicItemBehavior.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "tests/app/tape/TapeTestSupport.h"

namespace tape {
namespace {

using layout::Layout;
using layout::LG;
using layout::LProp;
using layout::ViewRef;
using Event = PhysicsCtrlView::EventType;

// The part of the main screen the mover works on, as the screen builders arrange it on a phone:
// the tape above the display, the keypad frame (400 pt) under it, the control box (80 pt) parked
// below the window, the physics view behind them, and the four named constraints, switched by
// dragState and cboxState.
class TapeMoverTest : public testing::TapeTest {
  protected:
    // These heights give the display's two rest positions: 844 − 400 − 100 = 344 on the keypad and
    // 844 − 80 − 100 = 664 on the control box, a travel of 320 pt with its midpoint at 504.
    static constexpr double kH = 844, kK = 400, kD = 100, kC = 80;

    // TapeTest has already built and settled its own screen when this body runs, so the same
    // container and tape are taken out and hung into a new hierarchy.
    TapeMoverTest() : TapeTest({390, kH}) {
        // The fixture's tape fills the window: hang it above the display instead.
        for (const auto& c : root->Subviews()) c->RemoveFromSuperview();
        container->RemoveFromSuperview();
        main = AddView(root);
        main->AddSubview(container);
        display = AddView(main);
        keyboard = AddView(main);
        box = AddView(main);
        physics = ui::View::Make<PhysicsCtrlView>();
        physics->SetTranslatesAutoresizingMaskIntoConstraints(false);
        main->InsertSubview(physics, 0);
        // The mover's constructor receives root alone; the views it works with are published here
        // by role, before it is created.
        Layout::SetView(ViewRef::kDisplayView, display);
        Layout::SetView(ViewRef::kKeyboardFrame, keyboard);
        Layout::SetView(ViewRef::kControlBox, box);
        Layout::SetView(ViewRef::kPhysicsView, physics);

        auto direct = display->TopAnchor().ConstraintEqualTo(main->TopAnchor(), 0);
        // At 750 this constraint ranks below a required one, so the solver can give it up where
        // the two clash.
        direct->SetPriority(750);
        auto kbdBottom = keyboard->BottomAnchor().ConstraintEqualTo(main->BottomAnchor());
        auto boxBottom = box->BottomAnchor().ConstraintEqualTo(main->BottomAnchor());
        auto fixed = keyboard->HeightAnchor().ConstraintEqualToConstant(kK);
        Layout::Register(direct, "display_direct_control");
        Layout::Register(kbdBottom, "kbdframe_bottom_pos");
        Layout::Register(boxBottom, "cbox_bottom_pos");
        Layout::Register(fixed, "kbdframe_fixedheight");

        // Active whatever the state. They give the display its height but no vertical position,
        // which has to come from one of the conditional groups below.
        ui::LayoutConstraint::Activate({
            main->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
            main->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
            main->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
            main->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
            container->TopAnchor().ConstraintEqualTo(main->TopAnchor()),
            container->BottomAnchor().ConstraintEqualTo(display->TopAnchor()),
            container->LeadingAnchor().ConstraintEqualTo(main->LeadingAnchor()),
            container->TrailingAnchor().ConstraintEqualTo(main->TrailingAnchor()),
            tape->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
            tape->BottomAnchor().ConstraintEqualTo(container->BGuide->TopAnchor()),
            tape->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
            tape->TrailingAnchor().ConstraintEqualTo(container->TrailingAnchor()),
            display->HeightAnchor().ConstraintEqualToConstant(kD),
            box->HeightAnchor().ConstraintEqualToConstant(kC),
            fixed,
            physics->LeadingAnchor().ConstraintEqualTo(main->LeadingAnchor()),
            physics->TrailingAnchor().ConstraintEqualTo(main->TrailingAnchor()),
            physics->HeightAnchor().ConstraintEqualTo(display->HeightAnchor()),
        });
        for (auto* v : {display.get(), keyboard.get(), box.get()}) {
            ui::LayoutConstraint::Activate(
                {v->LeadingAnchor().ConstraintEqualTo(main->LeadingAnchor()),
                 v->TrailingAnchor().ConstraintEqualTo(main->TrailingAnchor())});
        }
        auto when = [](LProp p, const char* v) { return LG::Create(true).With(p, v); };
        // The keypad stands on the window's bottom edge with its top at 844 − 400 = 444, and the
        // display sits on it with its top at 344.
        Layout::AddAll(
            when(LProp::kDragState, "displayAtNormal"),
            {kbdBottom, display->BottomAnchor().ConstraintEqualTo(keyboard->TopAnchor())});
        Layout::AddAll(when(LProp::kDragState, "displayDragged"), {direct});
        // This places the display correctly only together with the open box: the box top is then
        // 764 and the display top 664. With the box closed its top is at 844, which would put the
        // display's lower edge on the window's.
        Layout::AddAll(when(LProp::kDragState, "displayAtBottom"),
                       {box->TopAnchor().ConstraintEqualTo(display->BottomAnchor())});
        // While the box is closed the keypad hangs under the display, so in the dragged state it
        // travels along with it.
        Layout::AddAll(when(LProp::kCboxState, "closed"),
                       {keyboard->TopAnchor().ConstraintEqualTo(display->BottomAnchor()),
                        box->TopAnchor().ConstraintEqualTo(root->BottomAnchor())});
        Layout::AddAll(when(LProp::kCboxState, "open"),
                       {keyboard->TopAnchor().ConstraintEqualTo(root->BottomAnchor()), boxBottom});

        screen.mover = std::make_unique<TapeMovesController>(root);
        mover = screen.mover.get();
        auto pan = screen.gestures->MakePanDisplayGesture([this](ui::GestureRecognizer& r) {
            mover->HandlePan(static_cast<ui::PanGestureRecognizer&>(r));
        });
        display->AddGestureRecognizer(pan);
        physics->Setup([this](ui::View& v, Event e) {
            log.emplace_back(host.Now(), e, v.Frame().MinY());
            // The speed is read before the event is passed on, because the mover may end the throw
            // while handling it and diBehavior is null after that.
            if (e == Event::kCollided) {
                contactSpeeds.push_back(std::abs(physics->diBehavior->LinearVelocity(v).y));
            }
            mover->OnPhysicsEvent(v, e);
        });
        // Puts the layout in the normal state and at rest, so a test can compare DisplayTop() with
        // 344 from its first line.
        TapeMovesController::ReturnDisplayToNormal();
        Settle(0.5);
    }

    static std::shared_ptr<ui::View> AddView(const std::shared_ptr<ui::View>& parent) {
        auto v = ui::View::Make<ui::View>();
        v->SetTranslatesAutoresizingMaskIntoConstraints(false);
        parent->AddSubview(v);
        return v;
    }
    double Top() const { return kH - kK - kD; }     // 344: on the keypad
    double Bottom() const { return kH - kC - kD; }  // 664: on the control box
    const std::string& Prop(LProp p) { return Layout::Target()->Get(p); }
    double DisplayTop() { return display->Frame().MinY(); }
    // A drag on the display from its centre by dy, in `seconds`.
    void DragDisplay(double dy, double seconds, int steps = 10) {
        // Taken when the drag starts, so a second drag begins on the display wherever the first
        // throw left it.
        gfx::Point from = InWindow(*display).Center();
        host.Drag(from, {from.x, from.y + dy}, seconds, steps);
    }
    // Steps at most 600 frames, ten seconds of host time. Without a throw the loop is skipped; a
    // throw that never ends leaves the loop too, and the test then fails on its own expectations
    // instead of hanging.
    void RunThrow() {
        for (int i = 0; i < 600 && mover->PhysicControlled; ++i) host.Advance(1.0 / 60);
        Settle(0.5);
    }

    std::shared_ptr<ui::View> main, display, keyboard, box;
    std::shared_ptr<PhysicsCtrlView> physics;
    TapeMovesController* mover = nullptr;
    std::vector<std::tuple<double, Event, double>> log;
    std::vector<double> contactSpeeds;
};

// A fresh screen for comparing two runs.
class FreshScreen : public TapeMoverTest {
  public:
    // GoogleTest leaves TestBody pure virtual. The empty override lets a test create this fixture
    // as a plain local object; the constructor does all the setup it needs.
    void TestBody() override {}
    void ThrowDown(bool haptics) {
        physics->PlayHaptics = haptics;
        DragDisplay(200, 0.1);
        RunThrow();
    }
    using TapeMoverTest::host;
    using TapeMoverTest::log;
};

TEST_F(TapeMoverTest, AFastThrowDownOpensTheTape) {
    EXPECT_EQ(DisplayTop(), Top());
    DragDisplay(200, 0.1);
    EXPECT_TRUE(mover->PhysicControlled);
    RunThrow();
    // One pulse per contact of 30 pt/s or more: medium-style from 70, light below.
    const auto& pulses = host.Haptics().Impacts();
    ASSERT_GE(contactSpeeds.size(), 2u);
    std::vector<media::ImpactStyle> expected;
    // The expected list comes from the recorded speeds: contacts at 75, 45 and 12 pt/s would give
    // medium, light and no pulse.
    for (double v : contactSpeeds) {
        if (v >= 70)
            expected.push_back(media::ImpactStyle::kMedium);
        else if (v >= 30)
            expected.push_back(media::ImpactStyle::kLight);
    }
    std::vector<media::ImpactStyle> styles;
    for (const auto& p : pulses) styles.push_back(p.style);
    EXPECT_EQ(styles, expected);
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.front(), media::ImpactStyle::kMedium);
    size_t stops = 0;
    for (const auto& [t, e, y] : log) stops += e == Event::kStopped;
    EXPECT_EQ(stops, 1u);
    EXPECT_EQ(Prop(LProp::kDragState), "displayAtBottom");
    EXPECT_EQ(Prop(LProp::kCboxState), "open");
    EXPECT_EQ(tape->State, TapeView::TapeState::kFull);
    EXPECT_NEAR(DisplayTop(), Bottom(), 1e-6);
    EXPECT_NEAR(box->Frame().MinY(), kH - kC, 1e-6);
}

TEST_F(TapeMoverTest, TheBoxOpensAtTheFirstContact) {
    DragDisplay(200, 0.1);
    for (int i = 0; i < 600; ++i) {
        host.Advance(1.0 / 60);
        bool contact = false;
        for (const auto& [t, e, y] : log) contact |= e == Event::kCollided;
        // Leaves before the "closed" check in the frame of the first contact. If no contact ever
        // comes, the check after the loop fails.
        if (contact) break;
        EXPECT_EQ(Prop(LProp::kCboxState), "closed");
    }
    EXPECT_EQ(Prop(LProp::kCboxState), "open");
}

TEST_F(TapeMoverTest, AShortSlowDragGoesBackToNormal) {
    // 40 pt/s, ending no lower than 344 + 40 = 384, well above the midpoint 504: neither speed nor
    // position speaks for the bottom.
    DragDisplay(40, 1.0, 30);
    RunThrow();
    EXPECT_EQ(Prop(LProp::kDragState), "displayAtNormal");
    EXPECT_EQ(Prop(LProp::kCboxState), "closed");
    EXPECT_EQ(tape->State, TapeView::TapeState::kShort);
    EXPECT_NEAR(DisplayTop(), Top(), 1e-6);
}

TEST_F(TapeMoverTest, AFastUpwardThrowFromTheBottomGoesBackToNormal) {
    DragDisplay(200, 0.1);
    RunThrow();
    ASSERT_EQ(Prop(LProp::kDragState), "displayAtBottom");
    // Ends no higher than 664 − 150 = 514, still in the lower half, so it is the upward speed of
    // about 1500 pt/s that must turn the display back.
    DragDisplay(-150, 0.1);
    RunThrow();
    EXPECT_EQ(Prop(LProp::kDragState), "displayAtNormal");
    EXPECT_EQ(tape->State, TapeView::TapeState::kShort);
    EXPECT_NEAR(DisplayTop(), Top(), 1e-6);
}

TEST_F(TapeMoverTest, TheDisplayFollowsTheFingerWithoutAJump) {
    gfx::Point p = InWindow(*display).Center();
    host.TouchDown(p);
    host.TouchMove({p.x, p.y + 12});
    host.RunTurn();
    EXPECT_TRUE(mover->Dragging);
    EXPECT_EQ(Prop(LProp::kDragState), "displayDragged");
    Settle(0.4);
    // The drag began 12 pt down: the display stays where it was, under the finger.
    EXPECT_NEAR(DisplayTop(), Top(), 1e-6);
    host.TouchMove({p.x, p.y + 50});
    Settle(0.4);
    EXPECT_NEAR(DisplayTop(), Top() + 38, 1e-6);
    // Held at the bottom bound the box opens; back up it closes.
    host.TouchMove({p.x, p.y + 600});
    // Unclamped, the display would be at 344 + 588 = 932; it has to stop at 664.
    Settle(0.4);
    EXPECT_EQ(Prop(LProp::kCboxState), "open");
    EXPECT_NEAR(DisplayTop(), Bottom(), 1e-6);
    host.TouchMove({p.x, p.y + 100});
    Settle(0.4);
    EXPECT_EQ(Prop(LProp::kCboxState), "closed");
    host.TouchUp({p.x, p.y + 100});
    RunThrow();
}

TEST(TapeMoverRepeat, TheSameDragOnTwoFreshScreensGivesTheSameThrow) {
    using Pulses = std::vector<std::pair<double, media::ImpactStyle>>;
    auto run = [](bool haptics) {
        FreshScreen s;
        s.ThrowDown(haptics);
        Pulses pulses;
        for (const auto& p : s.host.Haptics().Impacts()) pulses.emplace_back(p.time, p.style);
        // The screen dies with this scope, so the log and the pulses are returned as copies. Their
        // times are later compared exactly, which holds only if each host's clock runs through the
        // same values.
        return std::make_pair(s.log, pulses);
    };
    const auto [log1, pulses1] = run(true);
    const auto [log2, pulses2] = run(true);
    ASSERT_FALSE(log1.empty());
    EXPECT_EQ(log1, log2);
    EXPECT_EQ(pulses1, pulses2);
    EXPECT_FALSE(pulses1.empty());
    // "Haptics" 0: the same motion, no pulses.
    const auto [log3, pulses3] = run(false);
    EXPECT_EQ(log3, log1);
    EXPECT_TRUE(pulses3.empty());
}

TEST_F(TapeMoverTest, AMoveFarBeyondTheBoundaryEndsTheThrow) {
    DragDisplay(200, 0.1);
    ASSERT_TRUE(mover->PhysicControlled);
    // Places the physics view by hand 250 pt past the boundary and reports a move, as if a throw
    // had escaped the collision bounds. The 20 pt width is centred in the window: (390 − 20) / 2 =
    // 185.
    physics->SetFrame({185, mover->boundaryBottom + 250, 20, kD});
    mover->OnPhysicsEvent(*physics, Event::kMoved);
    EXPECT_FALSE(mover->PhysicControlled);
    EXPECT_EQ(physics->diBehavior, nullptr);
    Settle(0.5);
    EXPECT_EQ(Prop(LProp::kDragState), "displayAtBottom");
}

TEST_F(TapeMoverTest, EventsOutsideAThrowOnlyScrollTheTape) {
    tape->shouldScrollDown = false;
    mover->OnPhysicsEvent(*physics, Event::kStopped);
    EXPECT_TRUE(tape->shouldScrollDown);
    EXPECT_EQ(Prop(LProp::kDragState), "displayAtNormal");
}

}  // namespace
}  // namespace tape
