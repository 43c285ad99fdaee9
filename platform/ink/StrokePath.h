#pragma once

#include <vector>

#include "platform/ink/StrokePoint.h"

namespace ink {

// The samples of one stroke in drawing order, timed from the wall-clock moment of its first one.
struct StrokePath {
    double creationDate = 0;  // seconds since 1970-01-01 UTC
    std::vector<StrokePoint> points;

    friend bool operator==(const StrokePath&, const StrokePath&) = default;
};

}  // namespace ink
