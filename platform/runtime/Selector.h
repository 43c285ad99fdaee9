#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace rt {

// The name of a member, as the runtime looks it up: "text", "setText:", "initWithFrame:".
class Selector {
  public:
    Selector() = default;
    explicit Selector(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool StartsWith(std::string_view prefix) const { return name_.starts_with(prefix); }
    friend auto operator<=>(const Selector&, const Selector&) = default;

  private:
    std::string name_;
};

inline Selector SelectorFromString(std::string_view name) {
    return Selector(std::string(name));
}
inline std::string StringFromSelector(const Selector& selector) {
    return selector.Name();
}

}  // namespace rt
