/*
 * Turns the touches of one finger or pencil into stroke calls on the canvas: begin, samples, then
 * end or cancel. A set touch_ means a stroke is in progress, and the handlers ignore events whose
 * first touch is another one.
 */
#include "platform/ink/DrawingGestureRecognizer.h"

#include "platform/ink/CanvasView.h"

namespace ink {

DrawingGestureRecognizer::DrawingGestureRecognizer() {
    SetCancelsTouchesInView(false);
}

CanvasView* DrawingGestureRecognizer::Canvas() const {
    // Null without a view or on a view of another class, so callers test it; the touch is tracked
    // either way.
    return dynamic_cast<CanvasView*>(GetView().get());
}

void DrawingGestureRecognizer::TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    GestureRecognizer::TouchesBegan(touches, event);
    if (touch_) {
        Drop();  // a second finger: the user scrolls
        return;
    }
    // Several touches are down but no stroke has begun, as when two fingers land together: it
    // fails without laying any ink.
    if (NumberOfTouches() > 1) {
        SetState(State::kFailed);
        return;
    }
    touch_ = touches.front();
    if (auto* c = Canvas()) c->BeginStroke(*touch_);
    SetState(State::kBegan);
}

void DrawingGestureRecognizer::TouchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    GestureRecognizer::TouchesMoved(touches, event);
    if (!touch_ || touches.front() != touch_) return;
    if (auto* c = Canvas()) c->AddSample(*touch_);
    SetState(State::kChanged);
}

void DrawingGestureRecognizer::TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    GestureRecognizer::TouchesEnded(touches, event);
    if (!touch_ || touches.front() != touch_) return;
    // Cleared before the canvas is told, so a Drop or Reset reached from within EndStroke finds
    // nothing to cancel.
    touch_.reset();
    if (auto* c = Canvas()) c->EndStroke();
    SetState(State::kEnded);
}

void DrawingGestureRecognizer::TouchesCancelled(const ui::TouchSet& touches,
                                                const ui::Event& event) {
    GestureRecognizer::TouchesCancelled(touches, event);
    if (!touch_ || touches.front() != touch_) return;
    Drop();
}

void DrawingGestureRecognizer::Reset() {
    GestureRecognizer::Reset();
    // Switched off in the middle of a stroke: the stroke goes with the touch.
    if (touch_) {
        // Does as Drop does, but sets no state.
        touch_.reset();
        if (auto* c = Canvas()) c->CancelStroke();
    }
}

void DrawingGestureRecognizer::Drop() {
    // Without a stroke the state stays untouched, so the call may come at any time.
    if (!touch_) return;
    touch_.reset();
    if (auto* c = Canvas()) c->CancelStroke();
    SetState(State::kCancelled);
}

}  // namespace ink
