/*
 * Advances item states in fixed sub-steps and carries the result back to the views. Frame, called
 * by the display link, reads the views' frames into items_, runs the sub-steps due by the clock,
 * writes frames back and then runs the behaviours' actions. SubStep moves and clamps items but
 * just records contacts; ApplyContact later reports them and applies the bounce, so callbacks
 * never run while items_ is being walked. Velocities and contact flags live in items_ between
 * frames, while positions are read afresh. SyncItems must follow a change to behaviors_, because
 * gravities_ and colliders_ hold indices into both lists.
 */
#include "platform/ui/DynamicAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animator.h"
#include "platform/ui/CollisionBehavior.h"
#include "platform/ui/CollisionBehaviorDelegate.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/DynamicAnimatorDelegate.h"
#include "platform/ui/DynamicItemBehavior.h"
#include "platform/ui/GravityBehavior.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// Returns a reference, so the collision and bounce code can change x (axis 0) or y (axis 1) with
// the same lines.
double& Axis(gfx::Point& p, int axis) {
    return axis == 0 ? p.x : p.y;
}

// Whole sub-steps due by a frame; the tolerance makes a 1/60 s frame always give four.
constexpr double kStepTolerance = 1e-6;
// How close to a boundary's edge still counts as touching it.
constexpr double kTouchDistance = 1e-9;

}  // namespace

// One begin or end of contact, kept until its sub-step is over. It owns the behaviour, so a
// callback that removes it cannot destroy it while later reports still need it. An end carries no
// point and no axes.
struct DynamicAnimator::Contact {
    bool began;
    std::weak_ptr<View> item;
    std::shared_ptr<DynamicBehavior> behavior;  // the collision behaviour
    std::string boundary;
    gfx::Point point;
    std::vector<std::pair<int, double>> axes;  // axis, normal pointing back into the boundary
};

bool& DynamicAnimator::ItemState::Touching(const std::string& boundary) {
    for (auto& [identifier, inContact] : touching)
        if (identifier == boundary) return inContact;
    // A boundary not met before starts as not in contact. The returned reference holds until the
    // next new boundary grows the list.
    return touching.emplace_back(boundary, false).second;
}

DynamicAnimator::DynamicAnimator(const std::shared_ptr<View>& referenceView)
    : reference_(referenceView) {
    // The link dies with the animator, so it may call back into it directly.
    link_ = std::make_unique<DisplayLink>([this](double now) { Frame(now); });
    // Starts paused, so an animator without behaviours doesn't keep the loop making frames;
    // AddBehavior resumes it.
    link_->SetPaused(true);
}

// Behaviours are shared and may outlive the animator, so their back pointers are cleared. The link
// goes first, which ends the frame calls.
DynamicAnimator::~DynamicAnimator() {
    link_.reset();
    for (auto& b : behaviors_) b->animator_ = nullptr;
}

// A behaviour belongs to one animator at a time and is taken from its former one here. When the
// animator already runs, the clock origin and step count stay as they are; otherwise both restart,
// so time spent paused is not simulated.
void DynamicAnimator::AddBehavior(std::shared_ptr<DynamicBehavior> behavior) {
    if (!behavior || behavior->animator_ == this) return;
    if (behavior->animator_) behavior->animator_->RemoveBehavior(behavior.get());
    behavior->animator_ = this;
    behaviors_.push_back(behavior);
    SyncItems(false);
    if (auto* item = dynamic_cast<DynamicItemBehavior*>(behavior.get())) {
        // These velocities can be applied only after SyncItems has given the items a state.
        // Clearing the list keeps them from being added twice.
        for (const auto& [view, dv] : item->pending_)
            if (ItemState* s = Find(*view)) s->velocity = s->velocity + dv;
        item->pending_.clear();
    }
    atRest_ = false;
    if (running_) return;
    running_ = true;
    start_ = Animator::Shared().Now();
    steps_ = 0;
    link_->SetPaused(false);
    if (auto d = delegate_.lock()) d->DynamicAnimatorWillResume(*this);
}

void DynamicAnimator::RemoveBehavior(const DynamicBehavior* behavior) {
    auto it = std::find_if(behaviors_.begin(), behaviors_.end(),
                           [&](const auto& b) { return b.get() == behavior; });
    if (it == behaviors_.end()) return;
    (*it)->animator_ = nullptr;
    behaviors_.erase(it);
    // Items still held by another behaviour keep their velocity and contact flags; the rest are
    // dropped.
    SyncItems(false);
}

void DynamicAnimator::RemoveAllBehaviors() {
    for (auto& b : behaviors_) b->animator_ = nullptr;
    behaviors_.clear();
    items_.clear();
    gravities_.clear();
    colliders_.clear();
}

gfx::Point DynamicAnimator::LinearVelocity(const View& item) const {
    for (const auto& s : items_)
        if (s.view.lock().get() == &item) return s.velocity;
    return {};
}

void DynamicAnimator::AddLinearVelocity(gfx::Point velocity, const View& item) {
    if (ItemState* s = Find(item)) {
        s->velocity = s->velocity + velocity;
        atRest_ = false;
    }
}

DynamicAnimator::ItemState* DynamicAnimator::Find(const View& item) {
    for (auto& s : items_)
        if (s.view.lock().get() == &item) return &s;
    return nullptr;
}

// Rebuilds items_ in behaviour order, with one state per view even when several behaviours hold
// it. Known views have their old state moved over, and new ones are read from their frames. Views
// already gone are left out.
void DynamicAnimator::SyncItems(bool readFrames) {
    auto ref = reference_.lock();
    std::vector<ItemState> next;
    std::vector<std::shared_ptr<View>> views;  // next's views, locked once
    for (const auto& b : behaviors_) {
        for (const auto& w : b->items_) {
            auto view = w.lock();
            // The duplicate check also protects the move below: a state already moved into the new
            // list must not be looked up again.
            if (!view || std::find(views.begin(), views.end(), view) != views.end()) continue;
            ItemState* old = Find(*view);
            ItemState s = old ? std::move(*old) : ItemState{};
            s.view = view;
            if (readFrames || !old) ReadFrame(s, *view, ref.get());
            next.push_back(std::move(s));
            views.push_back(std::move(view));
        }
    }
    items_ = std::move(next);
    gravities_.clear();
    colliders_.clear();
    // Group indices are worked out against the finished items_, where views[i] is the view of
    // items_[i]. Behaviours that hold no live item get no group, so sub-steps skip them.
    for (size_t bi = 0; bi < behaviors_.size(); ++bi) {
        DynamicBehavior* b = behaviors_[bi].get();
        std::vector<Group>* groups = dynamic_cast<GravityBehavior*>(b)     ? &gravities_
                                     : dynamic_cast<CollisionBehavior*>(b) ? &colliders_
                                                                           : nullptr;
        if (!groups) continue;
        Group group{bi, {}};
        for (size_t i = 0; i < items_.size(); ++i)
            if (b->HasItem(*views[i])) group.items.push_back(i);
        if (!group.items.empty()) groups->push_back(std::move(group));
    }
}

void DynamicAnimator::ReadFrame(ItemState& s, const View& view, const View* ref) const {
    gfx::Rect f = view.Frame();
    s.position = f.origin;
    s.size = f.size;
    if (!ref || view.HasSuperview(reference_)) return;  // the usual case: nothing to convert
    // The origin is in the superview's coordinates, so it is converted to the reference view's.
    // WriteFrames does the reverse.
    if (auto super = view.Superview()) s.position = super->ConvertPointTo(f.origin, ref);
}

void DynamicAnimator::ReadFrames(const View& ref) {
    bool gone = false;
    for (auto& s : items_) {
        if (auto view = s.view.lock()) {
            ReadFrame(s, *view, &ref);
        } else {
            gone = true;
        }
    }
    if (gone) SyncItems(false);  // a view that is gone is no longer moved
}

void DynamicAnimator::WriteFrames(const View& ref) {
    for (const auto& s : items_) {
        auto view = s.view.lock();
        if (!view) continue;
        gfx::Point origin = s.position;
        if (!view->HasSuperview(reference_))
            if (auto super = view->Superview()) origin = super->ConvertPointFrom(s.position, &ref);
        gfx::Rect f = view->Frame();
        // An unmoved view is not touched. The size comes from the view's present frame, so the
        // animator changes the origin alone.
        if (!(origin == f.origin)) view->SetFrame({origin, f.size});
    }
}

void DynamicAnimator::Pause(bool tellDelegate) {
    running_ = false;
    link_->SetPaused(true);
    if (tellDelegate)
        if (auto d = delegate_.lock()) d->DynamicAnimatorDidPause(*this);
}

void DynamicAnimator::Frame(double now) {
    if (!running_) return;
    // Held for the frame: one reference taken, not one per item and step.
    auto ref = reference_.lock();
    if (!ref) {
        Pause(false);  // nothing left to move things in
        return;
    }
    if (behaviors_.empty() || atRest_) {
        Pause(true);
        return;
    }
    ReadFrames(*ref);  // frames moved by anything else since the last frame count
    // Counting from start_ rather than from the last frame lets a late frame catch up: at 0.05 s,
    // 12 sub-steps are due, and if 4 have run, 8 follow now.
    long due = static_cast<long>(std::floor((now - start_) / kStep + kStepTolerance));
    bool stepped = false;
    while (steps_ < due && !behaviors_.empty()) {
        std::vector<Contact> contacts;
        SubStep(contacts);
        ++steps_;
        stepped = true;
        if (contacts.empty()) continue;
        // Frames are written before the reports, so a delegate finds the views where the contact
        // happened.
        WriteFrames(*ref);
        // A callback that adds or removes behaviours brings the items up to date itself.
        for (const auto& c : contacts) ApplyContact(c);
    }
    WriteFrames(*ref);
    if (!stepped) return;  // a frame too early for a whole sub-step decides nothing
    // An action may add or remove behaviours, its own included: the frame runs those there were.
    // The list's room is kept for the next frame.
    std::vector<std::shared_ptr<DynamicBehavior>> snapshot;
    snapshot.swap(frameBehaviors_);
    snapshot.assign(behaviors_.begin(), behaviors_.end());
    for (const auto& b : snapshot) {
        // An earlier action may have removed this behaviour, in which case its action no longer
        // runs.
        if (b->animator_ != this || !b->action_) continue;
        // The shared reference keeps the action alive if it replaces itself while running.
        std::shared_ptr<const DynamicBehavior::Action> action = b->action_;
        (*action)();
    }
    snapshot.clear();
    if (frameBehaviors_.capacity() < snapshot.capacity()) frameBehaviors_.swap(snapshot);
    // Only noted here; the next frame does the pausing, unless AddBehavior or AddLinearVelocity
    // clears the flag first.
    atRest_ = std::all_of(items_.begin(), items_.end(), [](const ItemState& s) {
        return s.velocity.x == 0 && s.velocity.y == 0;
    });
}

void DynamicAnimator::SubStep(std::vector<Contact>& contacts) {
    // The sum is built anew per sub-step, otherwise gravity would pile up.
    for (auto& s : items_) s.acceleration = {};
    for (const Group& g : gravities_) {
        gfx::Point a = static_cast<const GravityBehavior&>(*behaviors_[g.behavior]).Acceleration();
        for (size_t index : g.items) items_[index].acceleration = items_[index].acceleration + a;
    }
    for (auto& s : items_) {
        s.velocity = s.velocity + s.acceleration * kStep;
        s.position = s.position + s.velocity * kStep;
    }
    for (const Group& collider : colliders_) {
        const auto& behavior = behaviors_[collider.behavior];
        const auto& collision = static_cast<const CollisionBehavior&>(*behavior);
        for (size_t index : collider.items) {
            ItemState& s = items_[index];
            for (const auto& boundary : collision.Boundaries()) {
                const gfx::Rect& r = boundary.rect;
                bool& touching = s.Touching(boundary.identifier);
                bool atEdge = false;
                std::pair<int, double> hit[2];
                int hits = 0;
                gfx::Point point;
                for (int axis = 0; axis < 2; ++axis) {
                    double& p = Axis(s.position, axis);
                    double& v = Axis(s.velocity, axis);
                    double len = axis == 0 ? s.size.width : s.size.height;
                    double lo = axis == 0 ? r.MinX() : r.MinY();
                    double hi = axis == 0 ? r.MaxX() : r.MaxY();
                    if (len > hi - lo) continue;  // too big to be held along this axis
                    double normal = 0;
                    // Clamps to the edge and notes the direction back inside. With hi = 400 and
                    // len = 50, an item at 360 is put at 350 with normal -1.
                    if (p < lo) {
                        p = lo;
                        normal = 1;
                    } else if (p + len > hi) {
                        p = hi - len;
                        normal = -1;
                    } else {
                        // Lying on an edge without crossing it keeps an existing contact from
                        // ending, but does not begin one.
                        if (p - lo < kTouchDistance || hi - (p + len) < kTouchDistance)
                            atEdge = true;
                        continue;
                    }
                    atEdge = true;
                    if (touching) {
                        // Gravity pushes a resting item in again each sub-step; stopping it here
                        // yields the zero velocity that counts as rest, with no new report.
                        if (v * normal < 0) v = 0;  // resting against it
                        continue;
                    }
                    // Both axes can hit in one sub-step, at a corner. That makes one contact with
                    // two axes to bounce.
                    hit[hits++] = {axis, normal};
                    double across = axis == 0 ? s.position.y + s.size.height / 2
                                              : s.position.x + s.size.width / 2;
                    double edge = normal > 0 ? lo : hi;
                    point = axis == 0 ? gfx::Point{edge, across} : gfx::Point{across, edge};
                }
                if (hits > 0) {
                    touching = true;
                    contacts.push_back(Contact{
                        true, s.view, behavior, boundary.identifier, point, {hit, hit + hits}});
                } else if (touching && !atEdge) {
                    touching = false;
                    contacts.push_back(
                        Contact{false, s.view, behavior, boundary.identifier, {}, {}});
                }
            }
        }
    }
}

void DynamicAnimator::ApplyContact(const Contact& c) {
    auto view = c.item.lock();
    if (!view) return;
    auto* collision = static_cast<CollisionBehavior*>(c.behavior.get());
    if (auto d = collision->CollisionDelegate()) {
        if (c.began) {
            d->BeganContact(*collision, *view, c.boundary, c.point);
        } else {
            d->EndedContact(*collision, *view, c.boundary);
        }
    }
    // The bounce comes after the report, and not at all once the callback removed the behaviour.
    if (!c.began || collision->animator_ != this) return;
    // Looked up again, because the callback may have rebuilt items_.
    ItemState* s = Find(*view);
    if (!s) return;
    double elasticity = 0;
    gfx::Point gravity;
    for (const auto& b : behaviors_) {
        if (!b->HasItem(*view)) continue;
        // The last item behaviour holding the view sets the elasticity, while gravities add up.
        // With no item behaviour it stays 0 and the item stops dead.
        if (auto* item = dynamic_cast<DynamicItemBehavior*>(b.get()))
            elasticity = item->Elasticity();
        if (auto* g = dynamic_cast<GravityBehavior*>(b.get()))
            gravity = gravity + g->Acceleration();
    }
    for (auto [axis, normal] : c.axes) {
        double& v = Axis(s->velocity, axis);
        if (v * normal >= 0) continue;  // already moving away
        // With elasticity 0.5, a speed of 300 into the edge becomes 150 away from it.
        v = -elasticity * v;
        // Too slow to leave within one sub-step against the pull: it rests on the boundary.
        double pull = -Axis(gravity, axis) * normal;
        // With a pull of 1000 the limit is 1000 / 240, about 4.17: a rebound at 4 becomes 0, one
        // at 5 is kept.
        if (pull > 0 && std::abs(v) < pull * kStep) v = 0;
    }
}

}  // namespace ui
