#pragma once

#include <vector>

#include "platform/handwriting/InkStroke.h"

namespace hw {

// Strokes in drawing order.
struct Ink {
    std::vector<InkStroke> strokes;
};

}  // namespace hw
