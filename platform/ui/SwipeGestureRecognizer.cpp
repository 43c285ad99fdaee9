/*
 * Follows one touch from where it went down and settles, within 0.3 s, whether it is a swipe.
 * TouchesBegan stores the start that the other handlers measure from, moves decide, and lifting
 * the finger or a late Tick fails a stroke still undecided.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::TouchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesBegan(t, e);
    if (NumberOfTouches() > 1) {
        SetState(State::kFailed);
        return;
    }
    downTime_ = t.back()->timestamp;
    downLocation_ = t.back()->location;
    // Tick tests with a strict greater-than, so a wake at exactly 0.3 s would not fail a resting
    // finger.
    WakeAfter(kMaximumDuration + 1e-6);
}

void SwipeGestureRecognizer::TouchesMoved(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesMoved(t, e);
    if (GetState() != State::kPossible) return;
    gfx::Point d = t.back()->location - downLocation_;
    if (t.back()->timestamp - downTime_ > kMaximumDuration) {
        SetState(State::kFailed);
        return;
    }
    if (d.DistanceTo({0, 0}) < kDecisionDistance) return;
    bool horizontal = std::abs(d.x) >= std::abs(d.y);
    double along = horizontal ? d.x : d.y;
    double across = horizontal ? d.y : d.x;
    uint32_t dir = horizontal ? (along > 0 ? kRight : kLeft) : (along > 0 ? kDown : kUp);
    // A move of (12, 7) is horizontal, but 7 is over half of 12, so it fails.
    if (!(direction_ & dir) || std::abs(across) > std::abs(along) / 2) {
        SetState(State::kFailed);
        return;
    }
    if (std::abs(along) >= kMinimumDistance) SetState(State::kEnded);
}

void SwipeGestureRecognizer::TouchesEnded(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesEnded(t, e);
    if (GetState() == State::kPossible) SetState(State::kFailed);
}

void SwipeGestureRecognizer::Tick(double now) {
    if (GetState() == State::kPossible && NumberOfTouches() > 0 &&
        now - downTime_ > kMaximumDuration)
        SetState(State::kFailed);
}

}  // namespace ui
