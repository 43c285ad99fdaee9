#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace store {

// An attribute's value: absent (SQL NULL), a 32-bit integer, or bytes (text or blob, as the
// attribute says). Absent and empty are different values.
using Value = std::variant<std::monostate, int32_t, std::string>;

inline bool IsAbsent(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

}  // namespace store
