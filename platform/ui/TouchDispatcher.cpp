/*
 * Routes each touch to gesture recognizers and then to the hit view, and decides which recognizer
 * wins. HandleTouch creates or updates the touch, delivers its phase, and cleans up afterwards.
 * Recognizers ask for state changes through RequestTransition, where a first recognition passes
 * Arbitrate: it may be refused, parked in pending_ behind a blocker, or applied, after which
 * Recognized makes competitors lose. A failure retries parked requests. The recognizers taking
 * part stay in active_ until they are finished or disabled and hold no touch; ResetFinished then
 * resets and removes them.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

using State = GestureRecognizer::State;

namespace {

bool IsActiveState(State s) {
    return s == State::kBegan || s == State::kChanged;
}
// A recognizer in one of these states gets no further touches or ticks until it is reset.
bool IsTerminal(State s) {
    return s == State::kEnded || s == State::kCancelled || s == State::kFailed;
}

// The touch handler of `phase` on a recognizer or a view.
template <typename Receiver>
void Deliver(Receiver& r, Touch::Phase phase, const TouchSet& touches, const Event& event) {
    switch (phase) {
        case Touch::Phase::kBegan:
            r.TouchesBegan(touches, event);
            break;
        case Touch::Phase::kMoved:
        case Touch::Phase::kStationary:
            r.TouchesMoved(touches, event);
            break;
        case Touch::Phase::kEnded:
            r.TouchesEnded(touches, event);
            break;
        case Touch::Phase::kCancelled:
            r.TouchesCancelled(touches, event);
            break;
    }
}

}  // namespace

Event TouchDispatcher::MakeEvent(double timestamp) const {
    Event e;
    e.timestamp = timestamp;
    // An ending touch is still listed, because HandleTouch erases it only after delivery.
    for (auto& [id, t] : touches_) e.allTouches.push_back(t);
    return e;
}

void TouchDispatcher::HandleTouch(long id, Touch::Phase phase, gfx::Point location,
                                  double timestamp, Touch::Type type, double force, double altitude,
                                  double azimuth, bool secondary) {
    std::shared_ptr<Touch> touch;
    if (phase == Touch::Phase::kBegan) {
        if (touches_.count(id)) {
            // A begin for a touch we still track: end the old one first.
            HandleTouch(id, Touch::Phase::kCancelled, touches_[id]->location, timestamp, type);
        }
        touch = std::make_shared<Touch>();
        touch->id = id;
        touch->type = type;
        touch->location = touch->previousLocation = location;
        // A quick touch near where the last one ended counts as a repeated tap.
        bool repeat =
            timestamp - lastUpTime_ <= TapGestureRecognizer::kMaximumTapInterval &&
            location.DistanceTo(lastUpLocation_) <= TapGestureRecognizer::kMaximumTapDistance;
        touch->tapCount = repeat ? lastTapCount_ + 1 : 1;
        touch->window = std::static_pointer_cast<Window>(window_->shared_from_this());
        touch->secondary = secondary;
        // A secondary press never reaches the view, and below only long-press recognizers may take
        // it.
        touch->deliveredToView = !secondary;
        auto hit = window_->HitTest(location);
        touch->view = hit;
        // Recognizers of the hit view and of every ancestor take part.
        for (View* v = hit.get(); v; v = v->Superview().get()) {
            for (auto& g : v->GestureRecognizers()) {
                if (!g->IsEnabled()) continue;
                // A recognizer that has finished but still holds another finger cannot join a new
                // touch before its reset.
                if (IsTerminal(g->GetState())) continue;
                if (!g->AllowsTouchType(type)) continue;
                if (secondary && !dynamic_cast<LongPressGestureRecognizer*>(g.get())) continue;
                if (auto d = g->Delegate(); d && !d->ShouldReceiveTouch(*g, *touch)) continue;
                touch->recognizers.push_back(g);
                g->dispatcher_ = weak_from_this();
                // Several fingers may reach the same recognizer, but it is listed once.
                if (std::find(active_.begin(), active_.end(), g) == active_.end())
                    active_.push_back(g);
            }
        }
        touches_[id] = touch;
    } else {
        auto it = touches_.find(id);
        if (it == touches_.end()) return;  // never began (or already ended)
        touch = it->second;
        touch->previousLocation = touch->location;
        touch->location = location;
    }
    touch->phase = phase;
    touch->timestamp = timestamp;
    touch->force = force;
    touch->altitude = altitude;
    touch->azimuth = azimuth;

    Event event = MakeEvent(timestamp);
    TouchSet set{touch};
    // Strong references keep the recognizers alive even if a handler removes one from its view
    // during delivery.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto& w : touch->recognizers)
        if (auto g = w.lock()) recognizers.push_back(g);

    for (auto& g : recognizers) {
        if (g->IsEnabled()) {
            // The touch is recorded before delivery, since a recognizer may recognize inside the
            // handler and Recognized compares touches_ to find its competitors.
            if (phase == Touch::Phase::kBegan) g->touches_.push_back(touch);
            if (!IsTerminal(g->GetState())) Deliver(*g, phase, set, event);
        }
        // A recognizer switched off during the touch lets go of it too, so it can be reset.
        if (phase == Touch::Phase::kEnded || phase == Touch::Phase::kCancelled) {
            g->lastLocation_ = touch->location;
            // Removal comes after delivery for the same reason: a tap recognized on the ending
            // phase must still share this touch with its rivals.
            auto& ts = g->touches_;
            ts.erase(std::remove(ts.begin(), ts.end(), touch), ts.end());
        }
    }

    // The view comes last, so a recognizer that wins during this call and cancels the view's
    // touches also keeps this phase from it.
    if (touch->deliveredToView) {
        if (auto view = touch->GetView()) Deliver(*view, phase, set, event);
    }
    if (phase == Touch::Phase::kEnded) {
        lastUpTime_ = timestamp;
        lastUpLocation_ = location;
        lastTapCount_ = touch->tapCount;
    }
    if (phase == Touch::Phase::kEnded || phase == Touch::Phase::kCancelled) touches_.erase(id);
    ResetFinished();
}

void TouchDispatcher::Tick(double now) {
    // Iterates a copy, because a tick can lead to recognition and handlers that change active_.
    auto active = active_;
    for (auto& g : active)
        if (g->IsEnabled() && !IsTerminal(g->GetState())) g->Tick(now);
    ResetFinished();
}

void TouchDispatcher::CancelAll(double timestamp) {
    // The ids are collected first, since every cancel erases from touches_.
    std::vector<long> ids;
    for (auto& [id, t] : touches_) ids.push_back(id);
    for (long id : ids) {
        // An earlier cancel may have ended this touch already (a handler that lifts others).
        auto it = touches_.find(id);
        if (it == touches_.end()) continue;
        std::shared_ptr<Touch> touch = it->second;
        HandleTouch(id, Touch::Phase::kCancelled, touch->location, timestamp, touch->type);
    }
}

// One consenting delegate is enough; each is asked with its own recognizer as the first argument.
bool TouchDispatcher::Simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
    if (auto d = a.Delegate(); d && d->ShouldRecognizeSimultaneously(a, b)) return true;
    if (auto d = b.Delegate(); d && d->ShouldRecognizeSimultaneously(b, a)) return true;
    return false;
}

// Collects fixed requirements and those the delegates of either side declare for recognizers now
// active. The same one may appear twice, which only repeats a check in Arbitrate.
std::vector<GestureRecognizer*> TouchDispatcher::BlockersOf(GestureRecognizer& g) const {
    std::vector<GestureRecognizer*> out;
    for (auto& w : g.requires_)
        if (auto r = w.lock()) out.push_back(r.get());
    for (auto& o : active_) {
        if (o.get() == &g) continue;
        bool blocks = false;
        if (auto d = g.Delegate(); d && d->ShouldRequireFailureOf(g, *o)) blocks = true;
        if (auto d = o->Delegate(); d && d->ShouldBeRequiredToFailBy(*o, g)) blocks = true;
        if (blocks) out.push_back(o.get());
    }
    return out;
}

// Only a recognizer in kPossible needs arbitration; one already under way changes directly. A
// failure after it began is reported as a cancel, and requests from a finished recognizer are
// ignored.
void TouchDispatcher::RequestTransition(GestureRecognizer& g, State state) {
    State cur = g.GetState();
    if (cur == State::kPossible) {
        switch (state) {
            case State::kBegan:
            case State::kEnded:
                Arbitrate(g, state);
                return;
            case State::kChanged:
                return;  // waiting for a blocker; nothing to report yet
            case State::kFailed:
            case State::kCancelled:
                Fail(g);
                return;
            case State::kPossible:
                return;
        }
    }
    if (IsActiveState(cur)) {
        if (state == State::kChanged || state == State::kEnded || state == State::kCancelled) {
            g.Apply(state);
        } else if (state == State::kFailed) {
            g.Apply(State::kCancelled);
        }
    }
}

void TouchDispatcher::Arbitrate(GestureRecognizer& g, State state) {
    if (auto d = g.Delegate(); d && !d->ShouldBegin(g)) {
        Fail(g);
        return;
    }
    // Take a single tap that requires a double tap to fail. After the first tap it asks for kEnded
    // while the double tap is still possible, so kEnded is parked in pending_. If the double tap
    // fails, RetryPending brings the request back here and it is applied; if the double tap
    // recognizes, the single tap fails. Blockers that are disabled, inactive, failed or cancelled
    // do not hold it up.
    for (GestureRecognizer* b : BlockersOf(g)) {
        bool involved =
            std::any_of(active_.begin(), active_.end(), [&](auto& a) { return a.get() == b; });
        if (!involved || !b->IsEnabled()) continue;
        State bs = b->GetState();
        if (bs == State::kPossible) {
            g.pending_ = state;
            return;
        }
        if (IsActiveState(bs) || bs == State::kEnded) {
            Fail(g);
            return;
        }
    }
    // The new state must be set before the rivals fail, because each failure retries parked
    // requests, and those blocked by this recognizer have to see that it has won.
    g.Apply(state);
    Recognized(g);
}

void TouchDispatcher::Recognized(GestureRecognizer& g) {
    auto keep = g.shared_from_this();
    // Others on the same touches lose, unless they may recognize together.
    for (auto& o : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (o.get() == &g || Simultaneous(g, *o)) continue;
        // Two recognizers that both hold no touch also compete, as when one recognizes only after
        // the finger has lifted.
        bool shares = o->touches_.empty() && g.touches_.empty();
        for (auto& t : g.touches_)
            if (std::find(o->touches_.begin(), o->touches_.end(), t) != o->touches_.end())
                shares = true;
        // A recognizer waiting between taps shares nothing now but still loses to this touch.
        if (!shares && o->GetState() == State::kPossible && o->touches_.empty()) shares = true;
        if (!shares) continue;
        if (o->GetState() == State::kPossible) {
            Fail(*o);
        } else if (IsActiveState(o->GetState())) {
            // A rival already under way is cancelled rather than failed, since it has reported a
            // beginning.
            o->Apply(State::kCancelled);
        }
    }
    if (g.CancelsTouchesInView()) {
        for (auto& t : std::vector<std::shared_ptr<Touch>>(g.touches_)) {
            if (!t->deliveredToView) continue;
            // Cleared before the call, so the view is cancelled once per touch and gets none of
            // its later phases.
            t->deliveredToView = false;
            if (auto view = t->GetView()) {
                Event e = MakeEvent(t->timestamp);
                view->TouchesCancelled({t}, e);
            }
        }
    }
}

void TouchDispatcher::Fail(GestureRecognizer& g) {
    // The early return stops a repeated failure from being applied and retried again.
    if (g.GetState() == State::kFailed) return;
    g.Apply(State::kFailed);
    RetryPending();
}

void TouchDispatcher::RetryPending() {
    for (auto& o : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (o->GetState() != State::kPossible || !o->pending_) continue;
        State want = *o->pending_;
        // Cleared before arbitration, which may park the request again behind another blocker.
        o->pending_.reset();
        Arbitrate(*o, want);
    }
}

// Ends whatever the recognizer was doing: a gesture under way is cancelled, while a merely
// possible one fails and so frees those waiting for it.
void TouchDispatcher::Disabled(GestureRecognizer& g) {
    if (IsActiveState(g.GetState())) {
        g.Apply(State::kCancelled);
    } else if (g.GetState() == State::kPossible) {
        Fail(g);
    }
    // One that holds no touch now is ready again at once: ResetFinished only visits those
    // taking part in a touch, and a failed one left behind would never get another.
    if (g.touches_.empty() &&
        std::find(active_.begin(), active_.end(), g.shared_from_this()) == active_.end()) {
        g.Reset();
    }
    ResetFinished();
}

// A finished recognizer waits here until its last finger lifts. One still possible without touches
// stays active, as between the taps of a double tap. The scan restarts after each removal because
// the indexes shift and Reset may affect the list; it stops once a full pass removes nothing.
void TouchDispatcher::ResetFinished() {
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i < active_.size(); ++i) {
            auto g = active_[i];
            bool done = IsTerminal(g->GetState()) || !g->IsEnabled();
            if (done && g->touches_.empty()) {
                g->Reset();
                g->touches_.clear();
                active_.erase(active_.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
}

}  // namespace ui
