#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/layout/LProp.h"

namespace layout {

// A layout state: a value for some of the nine properties. Shared by reference; copies are made
// explicitly with CreateCopy.
class PropState {
  public:
    using Props = std::map<LProp, std::string, LPropLess>;

    // empty false: all nine properties, each "". empty true: none.
    static std::shared_ptr<PropState> Create(bool empty);
    static std::shared_ptr<PropState> CreateCopy(const PropState& other);

    // "" when absent.
    const std::string& Get(LProp prop) const;
    bool Has(LProp prop) const { return props_.count(prop) != 0; }
    // Any string.
    void Set(LProp prop, std::string value) { props_[prop] = std::move(value); }
    // Only a value from the property's allowed list; anything else is ignored without a word.
    void SetIfAllowed(LProp prop, const std::string& value);
    void Clear() { props_.clear(); }
    bool IsEmpty() const { return props_.empty(); }
    const Props& GetProps() const { return props_; }

    // "&" string value ":" value for each present property in sorted order, no separators.
    std::string Description() const;

    bool operator==(const PropState& other) const { return props_ == other.props_; }

  private:
    Props props_;
};

}  // namespace layout
