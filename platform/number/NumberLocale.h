#pragma once

#include <string>

namespace num {

// Decimal and grouping separators of the process locale (LC_NUMERIC), read afresh on every call.
// Both are UTF-8 and may be multi-byte (U+202F); the decimal separator falls back to "." and the
// grouping separator to "" (none).
struct NumberLocale {
    std::string decimal;
    std::string grouping;

    static NumberLocale Current();
};

}  // namespace num
