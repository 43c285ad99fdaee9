/*
 * Counts taps of one finger and ends the gesture at the required number. Touch-down checks the
 * finger count and, after a first tap, the delay and distance; moving too far fails it, and
 * lifting counts the tap. Between taps it asks for a wake-up, and Tick fails a sequence left
 * waiting.
 */
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

void TapGestureRecognizer::TouchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesBegan(t, e);
    if (NumberOfTouches() > 1) {
        SetState(State::kFailed);
        return;
    }
    gfx::Point p = t.back()->location;
    if (taps_ > 0 && (t.back()->timestamp - lastUp_ > kMaximumTapInterval ||
                      p.DistanceTo(firstLocation_) > kMaximumTapDistance)) {
        SetState(State::kFailed);
        return;
    }
    if (taps_ == 0) firstLocation_ = p;
    downLocation_ = p;
}

void TapGestureRecognizer::TouchesMoved(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesMoved(t, e);
    if (t.back()->location.DistanceTo(downLocation_) > kAllowableMovement) SetState(State::kFailed);
}

void TapGestureRecognizer::TouchesEnded(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesEnded(t, e);
    if (GetState() != State::kPossible) return;
    ++taps_;
    lastUp_ = t.back()->timestamp;
    if (taps_ >= tapsRequired_) {
        SetState(State::kEnded);
    } else {
        // The extra microsecond puts the wake-up past the limit, as Tick does not fail at exactly
        // 0.35.
        WakeAfter(kMaximumTapInterval + 1e-6);
    }
}

void TapGestureRecognizer::Tick(double now) {
    if (GetState() == State::kPossible && taps_ > 0 && taps_ < tapsRequired_ &&
        NumberOfTouches() == 0 && now - lastUp_ > kMaximumTapInterval)
        SetState(State::kFailed);
}

void TapGestureRecognizer::Reset() {
    GestureRecognizer::Reset();
    taps_ = 0;
}

}  // namespace ui
