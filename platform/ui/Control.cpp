/*
 * Turns touch callbacks into highlight changes and action events, following one touch by its id
 * from TouchesBegan until it ends or is cancelled. The state setters do nothing when the value is
 * unchanged; otherwise they store it, call StateDidChange and ask for a redraw. Handlers run
 * synchronously inside SendActions, so the touch methods update their state before sending.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace ui {

Control::Control() = default;

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // SetHighlighted reports its own change, so StateDidChange runs once there, with enabled_
    // already false, and again below.
    if (!enabled && highlighted_) SetHighlighted(false);
    StateDidChange();
    SetNeedsDisplay();
}

void Control::SetSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    StateDidChange();
    SetNeedsDisplay();
}

void Control::SetHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    StateDidChange();
    SetNeedsDisplay();
}

uint32_t Control::State() const {
    // Flags combine: highlighted and selected together give 1 | 4 = 5.
    uint32_t s = kStateNormal;
    if (highlighted_) s |= kStateHighlighted;
    if (!enabled_) s |= kStateDisabled;
    if (selected_) s |= kStateSelected;
    return s;
}

int Control::AddAction(uint32_t events, Handler handler) {
    // Ids count up and are not reused, so removing a stale id does nothing.
    int id = nextId_++;
    actions_.push_back({id, events, std::move(handler)});
    return id;
}

void Control::RemoveAction(int id) {
    actions_.erase(
        std::remove_if(actions_.begin(), actions_.end(), [&](auto& r) { return r.id == id; }),
        actions_.end());
}

void Control::SendActions(uint32_t events) {
    // An action may remove actions or release the control: run on a copy, keep this alive.
    auto self = SharedFromThis();
    // Because of the copy, a handler removed by an earlier one in this round still runs.
    auto actions = actions_;
    for (auto& r : actions)
        if ((r.events & events) && r.handler) r.handler(*this);
}

bool Control::InTrackingArea(gfx::Point p) const {
    // Negative insets grow the bounds: a control 100 points wide tracks x from -70 to 170.
    return Bounds().InsetBy(-kTrackingMargin, -kTrackingMargin).Contains(p);
}

void Control::TouchesBegan(const TouchSet& touches, const Event&) {
    // While one touch is tracked, further touches are ignored.
    if (!enabled_ || tracking_ || touches.empty()) return;
    tracking_ = true;
    touchInside_ = true;
    trackedTouch_ = touches.front()->id;
    SetHighlighted(true);
    // A repeated tap sends both bits in one call, so an action registered for both runs once.
    SendActions(touches.front()->TapCount() > 1 ? (kTouchDown | kTouchDownRepeat) : kTouchDown);
}

void Control::TouchesMoved(const TouchSet& touches, const Event&) {
    if (!tracking_) return;
    for (auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        bool inside = InTrackingArea(t->LocationIn(this));
        // Enter or exit is sent only on a crossing, ahead of the drag event for the same move.
        if (inside != touchInside_) {
            touchInside_ = inside;
            SetHighlighted(inside);
            SendActions(inside ? kTouchDragEnter : kTouchDragExit);
        }
        SendActions(inside ? kTouchDragInside : kTouchDragOutside);
    }
}

void Control::TouchesEnded(const TouchSet& touches, const Event&) {
    if (!tracking_) return;
    for (auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        bool inside = InTrackingArea(t->LocationIn(this));
        // Cleared before the actions run, so a handler sees IsTracking() as false.
        tracking_ = false;
        touchInside_ = inside;
        trackedTouch_ = -1;
        SetHighlighted(false);
        SendActions(inside ? kTouchUpInside : kTouchUpOutside);
    }
}

void Control::TouchesCancelled(const TouchSet& touches, const Event&) {
    if (!tracking_) return;
    for (auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        tracking_ = false;
        trackedTouch_ = -1;
        SetHighlighted(false);
        // No inside test here: a cancelled touch sends the same event wherever it is.
        SendActions(kTouchCancel);
    }
}

}  // namespace ui
