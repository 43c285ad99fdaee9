/*
 * Computes a stroke's bounds in one pass over its points; a path without points keeps the default
 * rectangle.
 */
#include "platform/ink/Stroke.h"

#include <algorithm>
#include <limits>

namespace ink {

Stroke::Stroke(ink::Ink ink, StrokePath path) : ink_(ink), path_(std::move(path)) {
    if (path_.points.empty()) return;
    // Inverted infinite limits let the first point set all four sides.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const StrokePoint& p : path_.points) {
        double h = std::max(0.0f, p.size) / 2.0;
        x0 = std::min(x0, p.x - h);
        y0 = std::min(y0, p.y - h);
        x1 = std::max(x1, p.x + h);
        y1 = std::max(y1, p.y + h);
    }
    bounds_ = gfx::Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace ink
