/*
 * Reads intent arguments back by name and type. A name that is absent and a value held as the
 * other type both give nullopt, so only Has tells the two apart.
 */
#include "platform/widgetkit/IntentArguments.h"

namespace wk {

std::optional<std::int64_t> IntentArguments::Integer(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<std::string> IntentArguments::Text(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::nullopt;
}

}  // namespace wk
