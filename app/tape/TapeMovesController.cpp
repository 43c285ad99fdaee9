/*
 * Moves the display with the finger and, on release, throws it until it settles on the keypad or
 * the control box. HandlePan works out the range and the clamped target for each event, writes it
 * to a layout constraint, and on release hands the display to the physics view. OnPhysicsEvent
 * then copies the physics view's position into the same constraint until a stop leads to
 * SettleAfterThrow. Dragging and PhysicControlled tell the two phases apart, so physics events
 * outside a throw only ask the tape to scroll.
 */
#include "app/tape/TapeMovesController.h"

#include <cmath>

#include "app/controls/DisplayView.h"
#include "app/controls/DoubleLineControl.h"
#include "app/layout/Layout.h"
#include "app/tape/TapeView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace tape {

using layout::Layout;
using layout::LProp;
using layout::ViewRef;

namespace {

// A changed constant moves views only when layout runs, so the closures passed here end in
// LayOutRoot; without that pass the new frames would fall outside the animation.
void Animate(const std::function<void()>& changes) {
    ui::Animator::Animate(0.3, 0, ui::AnimationCurve::kEaseOut, changes);
}

// The state is not forced, so asking for the state the tape already has costs nothing.
void SetTapeState(TapeView::TapeState state) {
    if (auto tape = Layout::View<TapeView>(ViewRef::kTapeView)) tape->SetState(state, false);
}

// Only raises a flag: the tape scrolls in its next layout pass and clears it there, which is why
// each drag or physics event raises it again.
void ScrollTapeDown() {
    if (auto tape = Layout::View<TapeView>(ViewRef::kTapeView)) tape->shouldScrollDown = true;
}

// The grip turns without changing its stored heading.
void TurnGrip(bool down) {
    auto display = Layout::View<controls::DisplayView>(ViewRef::kDisplayView);
    if (!display) return;
    if (auto grip = display->DoubleLines.lock()) grip->AnimateHeading(down);
}

}  // namespace

TapeMovesController::TapeMovesController(const std::shared_ptr<ui::View>& rootView)
    : view(rootView) {}

// Clamps to the range. With top 300 and bottom 500, a finger at 520 with offset -10 gives 510, cut
// to 500. The bottom is tested last, so it wins if the range is ever inverted.
double TapeMovesController::Target(double fingerY, double offset, const Travel& travel) {
    double target = fingerY + offset;
    if (target <= travel.top) target = travel.top;
    if (travel.bottom < target) target = travel.bottom;
    return target;
}

// The velocity is added unscaled to the position and the sum compared with the middle of the
// range. With top 300 and bottom 500 the middle is 400: target 350 with vy 100 gives 450, so down;
// with vy 0 it goes up. Exactly 400 counts as down.
int TapeMovesController::ReleaseDirection(double target, double vy, const Travel& travel) {
    return target + vy < travel.top + (travel.bottom - travel.top) * 0.5 ? -1 : 1;
}

// The boundary encloses the whole display, not just its top edge, hence the added height, with 2
// to spare above and below. Top 300, bottom 500 and d 100 give y 298 and height 304, so it ends at
// 602 while the lowest display ends at 600.
gfx::Rect TapeMovesController::BoundaryRect(const Travel& travel, double w, double d) {
    return {0, travel.top - 2, w, (travel.bottom - travel.top) + d + 4};
}

// Measures the top edge. For a root height of 800 a downward throw must hit with its top below
// 480; an upward one never opens the box.
bool TapeMovesController::CollisionOpensBox(int direction, double physicsMinY, double rootHeight) {
    return direction >= 1 && physicsMinY > 0.6 * rootHeight;
}

// Measures the bottom edge, unlike the collision rule: for a root height of 800 it must be below
// 560.
bool TapeMovesController::SettlesAtBottom(double lastMaxY, double rootHeight) {
    return lastMaxY > 0.7 * rootHeight;
}

void TapeMovesController::HandlePan(ui::PanGestureRecognizer& recognizer) {
    auto display = Layout::View(ViewRef::kDisplayView);
    auto keyboard = Layout::View(ViewRef::kKeyboardFrame);
    auto box = Layout::View(ViewRef::kControlBox);
    auto physics = Layout::View<PhysicsCtrlView>(ViewRef::kPhysicsView);
    auto root = view.lock();
    auto container = display ? display->Superview() : nullptr;
    auto direct = Layout::Named("display_direct_control");
    auto keyboardBottom = Layout::Named("kbdframe_bottom_pos");
    auto boxBottom = Layout::Named("cbox_bottom_pos");
    auto fixedHeight = Layout::Named("kbdframe_fixedheight");
    if (!keyboard || !box || !physics || !root || !container || !direct || !keyboardBottom ||
        !boxBottom || !fixedHeight) {
        return;
    }

    using S = ui::GestureRecognizer::State;
    const S state = recognizer.GetState();
    const double y = recognizer.LocationIn(container.get()).y;
    // Keeps the display from jumping to the finger: with its top at 300 and the finger at 340 the
    // offset is -40, so a finger at 360 puts the top at 320.
    if (state == S::kBegan) dragYOffset = display->Frame().MinY() - y;

    const gfx::Rect bounds = container->Bounds();
    const double d = display->Bounds().Height();
    Travel travel;
    // Both limits are read from live heights and constants. A container of 800, a keyboard of 400,
    // a display of 100 and a constant of 0 give a top of 300; a box of 200 gives a bottom of 500.
    travel.top = bounds.Height() - keyboard->Bounds().Height() - d + keyboardBottom->Constant();
    travel.bottom = bounds.Height() - box->Bounds().Height() - d + boxBottom->Constant();
    const double target = Target(y, dragYOffset, travel);

    switch (state) {
        case S::kBegan:
            Dragging = true;
            // Cleared before Stop, so a stopped event caused by it is not taken for the end of a
            // throw and cannot settle the display under the finger.
            PhysicControlled = false;
            SetDisplayDragged();
            physics->Stop();
            direct->SetConstant(target);
            fixedHeight->SetConstant(keyboard->Bounds().Height());
            ScrollTapeDown();
            Animate([this] { LayOutRoot(); });
            break;
        case S::kChanged: {
            ScrollTapeDown();
            // Exact comparison works because Target returns travel.bottom itself when it clamps.
            // The box is open only while the finger holds the display at its lowest place, and
            // closes as soon as it moves up.
            bool atBottom = target == travel.bottom;
            direct->SetConstant(target);
            Animate([this, atBottom] { SetControlBoxOpen(atBottom); });
            break;
        }
        case S::kEnded:
        case S::kCancelled: {
            // An end without a drag under way starts no throw.
            if (!Dragging) return;
            double vy = recognizer.VelocityIn(root.get()).y;
            // Brings the frames up to date with the last constant before the display is handed to
            // the physics view.
            root->LayoutIfNeeded();
            int direction = ReleaseDirection(target, vy, travel);
            // An upward throw closes the box at once; a downward one leaves it to the collision or
            // to the final settling.
            if (direction < 0) Animate([this] { CloseControlBox(); });
            Dragging = false;
            // The flag, the direction and the boundary are stored before Throw, because
            // OnPhysicsEvent reads them from the first event on.
            PhysicControlled = true;
            physDirection = direction;
            gfx::Rect boundary = BoundaryRect(travel, bounds.Width(), d);
            boundaryTop = boundary.MinY();
            boundaryBottom = boundary.MaxY();
            // The speed goes in without its sign, since the direction was chosen from position and
            // velocity together: a slow upward flick low in the range still falls.
            physics->Throw(*display, boundary, {0, static_cast<double>(direction)},
                           std::abs(vy / 300));
            ScrollTapeDown();
            break;
        }
        default:
            break;
    }
}

void TapeMovesController::OnPhysicsEvent(ui::View& physicsView, PhysicsCtrlView::EventType event) {
    ScrollTapeDown();
    if (!PhysicControlled) return;
    auto* physics = dynamic_cast<PhysicsCtrlView*>(&physicsView);
    switch (event) {
        case PhysicsCtrlView::EventType::kMoved: {
            auto direct = Layout::Named("display_direct_control");
            if (!direct) return;
            const gfx::Rect frame = physicsView.Frame();
            direct->SetConstant(frame.MinY());
            LayOutRoot();
            // The bottom edge, kept for SettlesAtBottom once the movement is over.
            physLastY = frame.MaxY();
            // A display more than 200 outside the boundary has escaped, so the throw is ended by
            // hand. If Stop reports a stop as well, whichever comes first clears PhysicControlled
            // and settling still runs once.
            if (frame.MinY() < boundaryTop - 200 || frame.MaxY() > boundaryBottom + 200) {
                if (physics) physics->Stop();
                OnPhysicsEvent(physicsView, PhysicsCtrlView::EventType::kStopped);
            }
            break;
        }
        case PhysicsCtrlView::EventType::kCollided: {
            if (physics) physics->ImpactHaptic();
            auto root = view.lock();
            if (root && CollisionOpensBox(physDirection, physicsView.Frame().MinY(),
                                          root->Bounds().Height())) {
                Animate([this] { OpenControlBox(); });
            }
            break;
        }
        case PhysicsCtrlView::EventType::kStopped:
            // Cleared first, so late physics events no longer move the settling display.
            PhysicControlled = false;
            Animate([this] { SettleAfterThrow(); });
            break;
    }
}

// The last position seen decides, not the throw's direction. Without a root view the display goes
// back to normal.
void TapeMovesController::SettleAfterThrow() {
    auto root = view.lock();
    if (root && SettlesAtBottom(physLastY, root->Bounds().Height())) {
        SetDisplayAtBottom();
    } else {
        ReturnDisplayToNormal();
    }
    LayOutRoot();
}

// Leaves cboxState alone, since HandlePan sets it from the finger's position during the drag.
void TapeMovesController::SetDisplayDragged() {
    Layout::Target()->Set(LProp::kDragState, "displayDragged");
    Layout::Apply();
    SetTapeState(TapeView::TapeState::kShort);
}

// Sets the properties without applying them, so the caller must call Layout::Apply for them to
// take effect; ReturnDisplayToNormal does both.
void TapeMovesController::SetDisplayAtNormal() {
    Layout::Target()->Set(LProp::kDragState, "displayAtNormal");
    TurnGrip(true);
    SetTapeState(TapeView::TapeState::kShort);
    Layout::Target()->Set(LProp::kCboxState, "closed");
}

void TapeMovesController::ReturnDisplayToNormal() {
    SetDisplayAtNormal();
    Layout::Apply();
}

void TapeMovesController::SetDisplayAtBottom() {
    Layout::Target()->Set(LProp::kDragState, "displayAtBottom");
    TurnGrip(false);
    // The full state turns the tape's drag gesture off and lets the tape scroll.
    SetTapeState(TapeView::TapeState::kFull);
    Layout::Target()->Set(LProp::kCboxState, "open");
    Layout::Apply();
}

void TapeMovesController::OpenControlBox() {
    SetControlBoxOpen(true);
}

void TapeMovesController::CloseControlBox() {
    SetControlBoxOpen(false);
}

void TapeMovesController::SetControlBoxOpen(bool open) {
    Layout::Target()->Set(LProp::kCboxState, open ? "open" : "closed");
    Layout::Apply();
    LayOutRoot();
}

void TapeMovesController::LayOutRoot() {
    if (auto root = view.lock()) root->LayoutIfNeeded();
}

}  // namespace tape
