#pragma once

#include <vector>

#include "platform/handwriting/InkPoint.h"

namespace hw {

// The points of one pen-down to pen-up, in drawing order.
struct InkStroke {
    std::vector<InkPoint> points;
};

}  // namespace hw
