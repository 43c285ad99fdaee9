/*
 * Builds conditions on layout properties and tests them against a state. The scope stack lives in
 * the current layout machine: a condition made with Create(false) copies the top rules, and later
 * edits touch only that copy. The text key made from the rules is what finds a condition's group.
 */
#include "app/layout/LG.h"

#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/PropState.h"

namespace layout {
namespace {

std::vector<LG::Rules>& MutableStack() {
    return LayoutMachine::Current().scopes;
}

}  // namespace

LG LG::Create(bool empty) {
    LG c;
    // Reading the top needs a non-empty stack, which is why Pop leaves the last element in place.
    if (!empty) c.rules_ = MutableStack().back();
    return c;
}

void LG::Remove(LProp prop, const std::string& value) {
    auto it = rules_.find(prop);
    if (it != rules_.end()) it->second.erase(value);
}

LG& LG::With(LProp prop, const std::string& value) {
    Add(prop, value);
    return *this;
}

LG& LG::Without(LProp prop, const std::string& value) {
    Remove(prop, value);
    return *this;
}

LG& LG::AddAll(LProp prop, const std::vector<std::string>& values) {
    for (const auto& v : values) Add(prop, v);
    return *this;
}

LG& LG::RemoveAll(LProp prop, const std::vector<std::string>& values) {
    for (const auto& v : values) Remove(prop, v);
    return *this;
}

// Any earlier narrowing is lost, because all allowed values are added first: for varTape,
// excluding "window" leaves at least "above" and "aside".
LG& LG::AllExcept(LProp prop, const std::vector<std::string>& values) {
    AddAll(prop, AllowedValues(prop));
    return RemoveAll(prop, values);
}

// Properties are joined by "and", the values of one property by "or". Without rules the loop is
// skipped, so even an empty state matches.
bool LG::Matches(const PropState& state) const {
    for (const auto& [prop, values] : rules_) {
        if (state.IsEmpty() || !state.Has(prop) || values.empty()) return false;
        if (values.count(state.Get(prop)) == 0) return false;
    }
    return true;
}

void LG::AddConstraints(
    const std::vector<std::shared_ptr<ui::LayoutConstraint>>& constraints) const {
    if (Group* group = Layout::FindGroup(*this)) group->AddAll(constraints);
}

// The map and sets are sorted, so the order of calls does not matter: varCalc noScience plus size
// ipad gives "&size:ipad,&varCalc:noScience,".
std::string LG::Key() const {
    std::string key;
    for (const auto& [prop, values] : rules_) {
        key += "&" + ToString(prop) + ":";
        for (const auto& v : values) key += v + ",";
    }
    return key;
}

void LG::Scope(const std::function<void()>& builder) const {
    struct Popper {
        ~Popper() { LG::Pop(); }
    };
    Push();
    // Declared after Push, so the pop happens only if the push succeeded.
    Popper pop;
    builder();
}

void LG::Push() const {
    MutableStack().push_back(rules_);
}

void LG::Pop() {
    auto& stack = MutableStack();
    if (stack.size() > 1) stack.pop_back();
}

const std::vector<LG::Rules>& LG::Stack() {
    return MutableStack();
}

}  // namespace layout
