#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/layout/LProp.h"

namespace ui {
class LayoutConstraint;
}

namespace layout {

class PropState;

// A layout condition: for some properties, the values that satisfy it. A property without a rule
// is unconstrained; one with an empty set never matches. Two conditions with the same key are
// the same condition (they name one group of the layout machine).
//
// Builders open scopes so that every condition made inside a block starts with the block's
// rules:
//   layout::LG::Create(false).With(LProp::kVarCalc, "noScience").Scope([&] {
//       layout::Layout::AddInScope(c);   // registered under varCalc {noScience}
//   });
class LG {
  public:
    using Values = std::set<std::string>;
    using Rules = std::map<LProp, Values, LPropLess>;

    // empty true: no rules; false: a copy of the rules on top of the scope stack.
    static LG Create(bool empty);

    void Add(LProp prop, const std::string& value) { rules_[prop].insert(value); }
    // Keeps the property even when its set empties; an absent property stays absent.
    void Remove(LProp prop, const std::string& value);
    LG& With(LProp prop, const std::string& value);
    LG& Without(LProp prop, const std::string& value);
    LG& AddAll(LProp prop, const std::vector<std::string>& values);
    LG& RemoveAll(LProp prop, const std::vector<std::string>& values);
    // Every allowed value of the property, then RemoveAll of the list.
    LG& AllExcept(LProp prop, const std::vector<std::string>& values);

    bool Matches(const PropState& state) const;
    // Appends to the layout machine's group of this condition; creates none.
    void AddConstraints(
        const std::vector<std::shared_ptr<ui::LayoutConstraint>>& constraints) const;

    // "&name:" per property by string value, each value (sorted) followed by ","; "" without rules.
    std::string Key() const;
    const Rules& GetRules() const { return rules_; }

    // Pushes a copy of the rules, runs the builder and pops, also when it throws.
    void Scope(const std::function<void()>& builder) const;
    void Push() const;
    // Never below the base element.
    static void Pop();
    // The scope stack, base first; never empty.
    static const std::vector<Rules>& Stack();

    bool operator==(const LG& other) const { return Key() == other.Key(); }

  private:
    Rules rules_;
};

}  // namespace layout

template <>
struct std::hash<layout::LG> {
    std::size_t operator()(const layout::LG& c) const { return std::hash<std::string>{}(c.Key()); }
};
