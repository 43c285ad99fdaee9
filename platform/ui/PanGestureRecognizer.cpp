/*
 * Turns touches or a scroll sequence into one pan, with both input paths feeding start_, current_
 * and the timed samples from which velocity_ is derived, all in window coordinates. Touches go
 * through the TouchesBegan, TouchesMoved and TouchesEnded overrides, while scrolling goes through
 * BeginScroll, ContinueScroll, and then Tick or CancelScroll. Views matter only when a result is
 * read or the translation is set.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

// Converts a vector, not a point: subtracting the converted origin removes the view's position and
// leaves only the change of axes.
gfx::Point PanGestureRecognizer::AxesIn(gfx::Point v, const View* view) const {
    if (!view) return v;
    gfx::Point o = view->ConvertPointFrom({0, 0}, nullptr);
    gfx::Point p = view->ConvertPointFrom(v, nullptr);
    return p - o;
}

gfx::Point PanGestureRecognizer::TranslationIn(const View* view) const {
    return AxesIn(current_ - start_, view);
}

// Moves start_ and leaves current_ and the velocity alone. With current_ at (50, 20), setting (0,
// 0) puts start_ at (50, 20), so later movement counts from there.
void PanGestureRecognizer::SetTranslation(gfx::Point translation, const View* view) {
    // Window-axis equivalent of `translation`.
    gfx::Point w = translation;
    if (view)
        w = view->ConvertPointTo(translation, nullptr) - view->ConvertPointTo({0, 0}, nullptr);
    start_ = current_ - w;
}

gfx::Point PanGestureRecognizer::VelocityIn(const View* view) const {
    return AxesIn(velocity_, view);
}

// Velocity is the average from the oldest kept sample to the newest. With samples at 0, 0.05 and
// 0.12 s the first is dropped, and the speed spans 0.07 s. At least two samples stay, however old;
// equal timestamps leave the velocity unchanged.
void PanGestureRecognizer::Sample(double t, gfx::Point p) {
    samples_.push_back({t, p});
    while (samples_.size() > 2 && t - samples_.front().t > kVelocityWindow) samples_.pop_front();
    const auto& a = samples_.front();
    double dt = t - a.t;
    if (samples_.size() >= 2 && dt > 1e-6) velocity_ = (p - a.p) * (1.0 / dt);
}

void PanGestureRecognizer::TouchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesBegan(t, e);
    if (GetState() != State::kPossible) return;
    if (NumberOfTouches() > maxTouches_) {
        SetState(State::kFailed);
        return;
    }
    // The translation counts from where the touches first were enough.
    if (NumberOfTouches() == 1 || NumberOfTouches() == minTouches_) {
        // With a minimum of 2, the second finger restarts the measurement, so the first finger's
        // travel does not count towards kHysteresis.
        start_ = current_ = LocationIn(nullptr);
        samples_.clear();
        velocity_ = {0, 0};
        Sample(t.back()->timestamp, current_);
    }
}

void PanGestureRecognizer::TouchesMoved(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesMoved(t, e);
    if (GetState() == State::kPossible && NumberOfTouches() < minTouches_) return;
    current_ = LocationIn(nullptr);
    Sample(t.back()->timestamp, current_);
    if (GetState() == State::kPossible) {
        // A straight-line distance: (6, 8) is exactly 10 and begins the pan. start_ stays put, so
        // the first reported translation already includes those points.
        if (current_.DistanceTo(start_) >= kHysteresis) SetState(State::kBegan);
    } else {
        SetState(State::kChanged);
    }
}

void PanGestureRecognizer::TouchesEnded(const TouchSet& t, const Event& e) {
    GestureRecognizer::TouchesEnded(t, e);
    // Other fingers remain, and enough of them to go on.
    if (NumberOfTouches() > 1 &&
        (NumberOfTouches() - 1 >= minTouches_ || GetState() == State::kPossible)) {
        return;
    }
    current_ = t.back()->location;
    Sample(t.back()->timestamp, current_);
    // A finger that rested before lifting has no speed left.
    if (samples_.size() >= 2 &&
        t.back()->timestamp - samples_[samples_.size() - 2].t > kVelocityWindow)
        velocity_ = {0, 0};
    // A pan that never began fails instead of ending.
    SetState(GetState() == State::kPossible ? State::kFailed : State::kEnded);
}

bool PanGestureRecognizer::BeginScroll(gfx::Point location, gfx::Point translation,
                                       double timestamp) {
    if (!acceptsScroll_ || !IsEnabled() || GetState() != State::kPossible) return false;
    start_ = location;
    current_ = location + translation;
    // Set before ShouldBegin so the delegate can read it: 5 points in one event reads as 300
    // points per second.
    velocity_ = translation * 60.0;
    if (auto d = Delegate(); d && !d->ShouldBegin(*this)) {
        velocity_ = {0, 0};
        return false;
    }
    // Drops the estimate given to the delegate; the velocity stays zero until a second event
    // supplies a time difference.
    samples_.clear();
    velocity_ = {0, 0};
    Sample(timestamp, current_);
    scrolling_ = true;
    lastScroll_ = timestamp;
    WakeAfter(kScrollSequenceGap);
    ApplyWithoutTouches(State::kBegan);
    return true;
}

void PanGestureRecognizer::ContinueScroll(gfx::Point translation, double timestamp) {
    if (!scrolling_) return;
    current_ = current_ + translation;
    Sample(timestamp, current_);
    lastScroll_ = timestamp;
    WakeAfter(kScrollSequenceGap);
    ApplyWithoutTouches(State::kChanged);
}

void PanGestureRecognizer::CancelScroll() {
    if (!scrolling_) return;
    scrolling_ = false;
    ApplyWithoutTouches(State::kCancelled);
    Reset();
}

// With the last event at 10.00 s, a tick at 10.10 does nothing and one at 10.15 ends the pan; the
// 1e-9 absorbs rounding.
void PanGestureRecognizer::Tick(double now) {
    if (!scrolling_ || now - lastScroll_ < kScrollSequenceGap - 1e-9) return;
    // Ended a moment after the last event; the velocity is the one at that event.
    scrolling_ = false;
    ApplyWithoutTouches(State::kEnded);
    Reset();
}

void PanGestureRecognizer::Reset() {
    GestureRecognizer::Reset();
    samples_.clear();
}

}  // namespace ui
