/*
 * Sends velocity to the animator once the behaviour has one, and until then collects it per item
 * in a pending list.
 */
#include "platform/ui/DynamicItemBehavior.h"

#include "platform/ui/DynamicAnimator.h"

namespace ui {

gfx::Point DynamicItemBehavior::LinearVelocity(const View& item) const {
    if (!HasItem(item)) return {};
    if (auto* a = GetDynamicAnimator()) return a->LinearVelocity(item);
    // Repeated additions sum: (10, 0) and then (0, 5) for one item read back as (10, 5).
    gfx::Point v;
    for (const auto& [view, dv] : pending_)
        if (view == &item) v = v + dv;
    return v;
}

void DynamicItemBehavior::AddLinearVelocity(gfx::Point velocity, const View& item) {
    if (!HasItem(item)) return;
    if (auto* a = GetDynamicAnimator()) {
        a->AddLinearVelocity(velocity, item);
    } else {
        pending_.emplace_back(&item, velocity);
    }
}

}  // namespace ui
