/*
 * Holds a behaviour's items weakly and its optional action behind a shared pointer.
 */
#include "platform/ui/DynamicBehavior.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

DynamicBehavior::DynamicBehavior(const std::vector<std::shared_ptr<View>>& items)
    : items_(items.begin(), items.end()) {}

DynamicBehavior::~DynamicBehavior() = default;

bool DynamicBehavior::HasItem(const View& item) const {
    // An expired item locks to null, which never equals the address of a live view.
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& w) { return w.lock().get() == &item; });
}

void DynamicBehavior::SetAction(Action action) {
    action_ = action ? std::make_shared<const Action>(std::move(action)) : nullptr;
}

const DynamicBehavior::Action& DynamicBehavior::GetAction() const {
    // Gives the returned reference something to bind to when no action is set.
    static const Action kNone;
    return action_ ? *action_ : kNone;
}

}  // namespace ui
