/*
 * Answers two questions by one pass over the strokes: which rectangle holds all the ink, and which
 * strokes have a point in a given rectangle.
 */
#include "platform/ink/Drawing.h"

#include <algorithm>

namespace ink {

std::optional<gfx::Rect> Drawing::Bounds() const {
    if (strokes_.empty()) return std::nullopt;
    // Growing from the first stroke, not from a zero rectangle, keeps the origin out of the
    // result.
    gfx::Rect b = strokes_.front().Bounds();
    double x0 = b.MinX(), y0 = b.MinY(), x1 = b.MaxX(), y1 = b.MaxY();
    for (const Stroke& s : strokes_) {
        const gfx::Rect& r = s.Bounds();
        x0 = std::min(x0, r.MinX());
        y0 = std::min(y0, r.MinY());
        x1 = std::max(x1, r.MaxX());
        y1 = std::max(y1, r.MaxY());
    }
    return gfx::Rect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<Stroke> Drawing::StrokesWithPointIn(const gfx::Rect& rect) const {
    std::vector<Stroke> found;
    if (rect.IsEmpty()) return found;
    for (const Stroke& s : strokes_) {
        for (const StrokePoint& p : s.Points()) {
            if (rect.Contains(p.Location())) {
                found.push_back(s);
                // One point is enough; going on would return the stroke once per point inside.
                break;
            }
        }
    }
    return found;
}

}  // namespace ink
