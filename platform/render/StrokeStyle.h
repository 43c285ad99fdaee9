#pragma once

#include <vector>

namespace gfx {

// How a path's outline is stroked: dashes (on, off, … lengths in points, from `dashPhase` into
// the pattern), the ends of open subpaths and dashes, and the corners.
struct StrokeStyle {
    enum class LineCap { kButt, kRound, kSquare };
    enum class LineJoin { kMiter, kRound, kBevel };

    std::vector<double> dashPattern;
    double dashPhase = 0;
    LineCap cap = LineCap::kButt;
    LineJoin join = LineJoin::kMiter;

    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

}  // namespace gfx
