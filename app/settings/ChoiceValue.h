#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace settings {

// How the option values of choice rows (text, integer, float) come out of and go into the
// user-defaults store. Text comes only from a string; an integer from an integer, or from a real
// with a whole value inside the 64-bit range; a float from an integer or a real. Anything else
// converts to nothing. Values are compared after conversion, so a stored 0.1 matches the option
// 0.1 however it was written.
template <typename V>
std::optional<V> ChoiceValueFrom(const core::Value& value);

template <>
inline std::optional<std::string> ChoiceValueFrom<std::string>(const core::Value& value) {
    if (const auto* s = value.AsString()) return *s;
    return std::nullopt;
}

template <>
inline std::optional<std::int64_t> ChoiceValueFrom<std::int64_t>(const core::Value& value) {
    if (const auto* i = value.AsInteger()) return *i;
    if (const auto* r = value.AsReal()) {
        // 2^63 itself is outside the range; -2^63 is inside.
        if (std::isfinite(*r) && std::trunc(*r) == *r && *r >= -9223372036854775808.0 &&
            *r < 9223372036854775808.0)
            return static_cast<std::int64_t>(*r);
    }
    return std::nullopt;
}

template <>
inline std::optional<float> ChoiceValueFrom<float>(const core::Value& value) {
    if (const auto* i = value.AsInteger()) return static_cast<float>(*i);
    if (const auto* r = value.AsReal()) return static_cast<float>(*r);
    return std::nullopt;
}

inline core::Value ChoiceValueTo(const std::string& value) {
    return core::Value(value);
}
inline core::Value ChoiceValueTo(std::int64_t value) {
    return core::Value(value);
}
inline core::Value ChoiceValueTo(float value) {
    return core::Value(static_cast<double>(value));
}

}  // namespace settings
