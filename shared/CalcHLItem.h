#pragma once

#include <cstdint>

namespace shared {

// One highlighted stretch of a history line's expression, counted in user-perceived characters.
struct CalcHLItem {
    int64_t Pos = 0;  // characters of the expression before the stretch
    int64_t Len = 0;  // characters in the stretch

    bool operator==(const CalcHLItem&) const = default;
};

}  // namespace shared
