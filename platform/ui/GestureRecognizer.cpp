/*
 * Turns touch callbacks into state changes and reports them to the registered actions. SetState
 * goes through the dispatcher when there is one, which may hold the change back; otherwise Apply
 * performs it directly. The base touch methods only track the last location, and cancel or fail a
 * gesture that is still open.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/core/MainQueue.h"
#include "platform/ui/Animator.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer() = default;
GestureRecognizer::GestureRecognizer(Action action) {
    AddTarget(std::move(action));
}
GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        if (auto d = dispatcher_.lock()) {
            d->Disabled(*this);
        } else {
            // No dispatcher tracks this recognizer, so it returns to kPossible by itself, without
            // calling the actions.
            Reset();
        }
    }
}

gfx::Point GestureRecognizer::LocationIn(const View* view) const {
    gfx::Point p = lastLocation_;
    if (!touches_.empty()) {
        p = {0, 0};
        for (auto& t : touches_) p = p + t->location;
        // Touches at (10, 20) and (30, 40) give (20, 30). With no touches the last location is
        // used, which also avoids dividing by zero.
        p = p * (1.0 / touches_.size());
    }
    return view ? view->ConvertPointFrom(p, nullptr) : p;
}

void GestureRecognizer::TouchesBegan(const TouchSet& t, const Event&) {
    if (!t.empty()) lastLocation_ = t.back()->location;
}
void GestureRecognizer::TouchesMoved(const TouchSet& t, const Event&) {
    if (!t.empty()) lastLocation_ = t.back()->location;
}
void GestureRecognizer::TouchesEnded(const TouchSet& t, const Event&) {
    if (!t.empty()) lastLocation_ = t.back()->location;
}
void GestureRecognizer::TouchesCancelled(const TouchSet&, const Event&) {
    // A gesture already reported as begun must tell its targets it was cancelled, while one still
    // possible fails silently. Finished states stay as they are.
    if (state_ == State::kBegan || state_ == State::kChanged) {
        SetState(State::kCancelled);
    } else if (state_ == State::kPossible) {
        SetState(State::kFailed);
    }
}

void GestureRecognizer::Reset() {
    state_ = State::kPossible;
    pending_.reset();
}

void GestureRecognizer::SetState(State state) {
    if (auto d = dispatcher_.lock()) {
        d->RequestTransition(*this, state);
    } else {
        Apply(state);
    }
}

void GestureRecognizer::Apply(State state) {
    state_ = state;
    pending_.reset();
    if (state == State::kFailed || state == State::kPossible) return;
    auto self = shared_from_this();  // an action may drop the last other reference
    // Iterates over a copy, since an action may add a target and reallocate the list.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
}

void GestureRecognizer::WakeAfter(double seconds) {
    // The empty task only makes the main queue wake up; negative delays count as zero.
    core::MainQueue::Main().AsyncAfter(std::max(0.0, seconds), [] {});
}

double GestureRecognizer::Now() {
    return Animator::Shared().Now();
}

}  // namespace ui
