#pragma once

#include <cstdint>

namespace hw {

// One sampled pen position; only the order of the time stamps matters.
struct InkPoint {
    float x = 0;
    float y = 0;
    std::int64_t timeMs = 0;
};

}  // namespace hw
