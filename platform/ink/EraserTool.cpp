/*
 * Removes from each stroke what a disc swept along one segment covers. EraseAlong works in two
 * passes: the first only reads the drawing, rejects strokes by their bounds and has Remains walk
 * the others, noting the surviving pieces under the stroke's index. The second rebuilds the stroke
 * list and runs only if something was touched. It relies on the cuts being in ascending index
 * order, which the first pass gives.
 */
#include "platform/ink/EraserTool.h"

#include <algorithm>
#include <cmath>

namespace ink {

namespace {

// Centre-line steps at which the eraser is tested; the cut itself is found by bisection, so
// this only bounds the smallest graze that is noticed (far below the eraser's size).
constexpr double kStep = 0.25;
constexpr int kBisections = 24;

// Clamping t makes the distance beyond either end the distance to that end. When a equals b, t
// stays 0, so an eraser that has not moved acts as a plain circle.
double DistanceToSegment(gfx::Point p, gfx::Point a, gfx::Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

float Mix(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

StrokePoint Between(const StrokePoint& a, const StrokePoint& b, double t) {
    return StrokePoint{Mix(a.x, b.x, t),
                       Mix(a.y, b.y, t),
                       Mix(a.timeOffset, b.timeOffset, t),
                       Mix(a.size, b.size, t),
                       Mix(a.force, b.force, t),
                       Mix(a.azimuth, b.azimuth, t),
                       Mix(a.altitude, b.altitude, t)};
}

double Length(const std::vector<StrokePoint>& pts) {
    double len = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    }
    return len;
}

struct Disc {
    gfx::Point from, to;
    double radius;
    bool Hits(const StrokePoint& p) const {
        // With a radius of 3 and a size of 2, centre-line points up to 4 units away are hit. A
        // negative size counts as 0.
        return DistanceToSegment(p.Location(), from, to) <= radius + std::max(0.0f, p.size) / 2;
    }
};

// The parts of the stroke's centre line the disc leaves, each with interpolated new ends.
std::vector<std::vector<StrokePoint>> Remains(const std::vector<StrokePoint>& pts, const Disc& disc,
                                              bool* touched) {
    std::vector<std::vector<StrokePoint>> pieces;
    std::vector<StrokePoint> current;
    // Needs at least one point; EraseAlong skips empty strokes before calling. A one-point stroke
    // never enters the loop below and is either kept whole or leaves no piece.
    bool inside = disc.Hits(pts[0]);
    *touched = inside;
    if (!inside) current.push_back(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const StrokePoint& a = pts[i];
        const StrokePoint& b = pts[i + 1];
        // A segment 1 unit long is tested in 4 steps. At least one step is taken, so b is tested
        // even when it lies on a, since its size may differ.
        int steps =
            std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / kStep)));
        double tPrev = 0;
        for (int k = 1; k <= steps; ++k) {
            double t = static_cast<double>(k) / steps;
            bool in = disc.Hits(k == steps ? b : Between(a, b, t));
            if (in != inside) {
                double lo = tPrev, hi = t;  // lo on the old side, hi on the new
                for (int j = 0; j < kBisections; ++j) {
                    double mid = (lo + hi) / 2;
                    (disc.Hits(Between(a, b, mid)) == inside ? lo : hi) = mid;
                }
                // The new end is taken from the uncovered side of the crossing: lo on entering, hi
                // on leaving. A stroke of size 2 from x = 0 to 10, erased at x = 5 with radius 3,
                // leaves about 0 to 1 and 9 to 10.
                if (in) {
                    current.push_back(Between(a, b, lo));
                    pieces.push_back(std::move(current));
                    current.clear();
                    *touched = true;
                } else {
                    current.push_back(Between(a, b, hi));
                }
                inside = in;
            }
            tPrev = t;
        }
        if (!inside) current.push_back(b);
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

}  // namespace

bool EraserTool::EraseAlong(Drawing& drawing, gfx::Point from, gfx::Point to) const {
    Disc disc{from, to, kDiameter / 2};
    double x0 = std::min(from.x, to.x) - disc.radius, x1 = std::max(from.x, to.x) + disc.radius;
    double y0 = std::min(from.y, to.y) - disc.radius, y1 = std::max(from.y, to.y) + disc.radius;

    // Strokes are only moved, never copied: an eraser step on a full page stays cheap.
    struct Cut {
        size_t index;
        std::vector<std::vector<StrokePoint>> pieces;
    };
    std::vector<Cut> cuts;
    const std::vector<Stroke>& strokes = drawing.Strokes();
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Stroke& s = strokes[i];
        const gfx::Rect& b = s.Bounds();
        if (s.Points().empty() || b.MinX() > x1 || b.MaxX() < x0 || b.MinY() > y1 ||
            b.MaxY() < y0) {
            continue;
        }
        bool touched = false;
        auto pieces = Remains(s.Points(), disc, &touched);
        // A touched stroke with no pieces left is recorded too; that is how it gets removed.
        if (touched) cuts.push_back({i, std::move(pieces)});
    }
    if (cuts.empty()) return false;

    std::vector<Stroke>& all = drawing.MutableStrokes();
    std::vector<Stroke> result;
    result.reserve(all.size() + cuts.size());
    size_t next = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (next < cuts.size() && cuts[next].index == i) {
            for (auto& piece : cuts[next].pieces) {
                if (Length(piece) < kMinPiece) continue;
                // The creation date is kept because the points' time offsets still count from it.
                // Building a new Stroke also computes the piece's own bounds.
                result.emplace_back(all[i].GetInk(),
                                    StrokePath{all[i].Path().creationDate, std::move(piece)});
            }
            ++next;
        } else {
            result.push_back(std::move(all[i]));
        }
    }
    all = std::move(result);
    return true;
}

}  // namespace ink
