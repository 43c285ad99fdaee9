/*
 * Keeps property values in a sorted map and hands out states as shared pointers. A property that
 * is absent and one set to "" read the same through Get, yet they make two states unequal.
 */
#include "app/layout/PropState.h"

namespace layout {

std::shared_ptr<PropState> PropState::Create(bool empty) {
    auto state = std::make_shared<PropState>();
    if (!empty) {
        for (LProp p : kAllProps) state->props_[p] = "";
    }
    return state;
}

std::shared_ptr<PropState> PropState::CreateCopy(const PropState& other) {
    auto state = std::make_shared<PropState>();
    state->props_ = other.props_;
    return state;
}

const std::string& PropState::Get(LProp prop) const {
    // Get returns a reference, so the empty fallback has to outlive the call.
    static const std::string none;
    auto it = props_.find(prop);
    return it == props_.end() ? none : it->second;
}

void PropState::SetIfAllowed(LProp prop, const std::string& value) {
    if (IsAllowed(prop, value)) props_[prop] = value;
}

std::string PropState::Description() const {
    std::string text;
    for (const auto& [prop, value] : props_) text += "&" + ToString(prop) + ":" + value;
    return text;
}

}  // namespace layout
