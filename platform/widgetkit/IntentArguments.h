#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace wk {

// The typed values of one intent run, by parameter name; an absent option is an absent value.
class IntentArguments {
  public:
    using Value = std::variant<std::int64_t, std::string>;

    void Set(const std::string& name, Value value) { values_[name] = std::move(value); }
    std::optional<std::int64_t> Integer(const std::string& name) const;
    std::optional<std::string> Text(const std::string& name) const;
    bool Has(const std::string& name) const { return values_.contains(name); }

  private:
    std::map<std::string, Value> values_;
};

}  // namespace wk
