/*
 * Recognizes a press held in place: the first touch records time and position and asks for a
 * wake-up, and Tick begins the gesture if it is still possible by then. Moving too far or lifting
 * earlier fails it.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

namespace ui {

void LongPressGestureRecognizer::TouchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesBegan(t, e);
    if (NumberOfTouches() > 1) {
        // A second touch fails a press still waiting but cancels one already begun.
        SetState(GetState() == State::kPossible ? State::kFailed : State::kCancelled);
        return;
    }
    downTime_ = t.back()->timestamp;
    downLocation_ = t.back()->location;
    if (t.back()->secondary) {
        SetState(State::kBegan);  // a right click does not wait
        return;
    }
    WakeAfter(duration_);
}

void LongPressGestureRecognizer::TouchesMoved(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesMoved(t, e);
    if (GetState() == State::kPossible) {
        // The limit holds only while waiting; once begun, the touch may travel any distance.
        if (t.back()->location.DistanceTo(downLocation_) > movement_) SetState(State::kFailed);
    } else {
        SetState(State::kChanged);
    }
}

void LongPressGestureRecognizer::TouchesEnded(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesEnded(t, e);
    SetState(GetState() == State::kPossible ? State::kFailed : State::kEnded);
}

void LongPressGestureRecognizer::Tick(double now) {
    if (GetState() == State::kPossible && NumberOfTouches() > 0 &&
        now - downTime_ >= duration_ - 1e-9)
        SetState(State::kBegan);
}

}  // namespace ui
