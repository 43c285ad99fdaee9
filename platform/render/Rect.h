/*
 * Describes an axis-aligned rectangle of doubles by an origin and a size, and computes edges, hit
 * tests, intersections, unions and adjusted copies from those two on demand. The operations return
 * new rectangles and leave their operands as they were. A negative size is stored as given, so a
 * caller that may have one calls Standardized before relying on the edges.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/render/Insets.h"
#include "platform/render/Point.h"
#include "platform/render/Size.h"

namespace gfx {

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double X() const { return origin.x; }
    double Y() const { return origin.y; }
    double Width() const { return size.width; }
    double Height() const { return size.height; }
    // This is the origin, not the smaller edge: with a negative width MinX exceeds MaxX and
    // Contains is false for any point.
    double MinX() const { return origin.x; }
    double MinY() const { return origin.y; }
    double MaxX() const { return origin.x + size.width; }
    double MaxY() const { return origin.y + size.height; }
    double MidX() const { return origin.x + size.width / 2; }
    double MidY() const { return origin.y + size.height / 2; }
    Point Center() const { return {MidX(), MidY()}; }
    bool IsEmpty() const { return size.IsEmpty(); }

    // Half-open on the far edges, as hit testing expects.
    bool Contains(Point p) const {
        return p.x >= MinX() && p.x < MaxX() && p.y >= MinY() && p.y < MaxY();
    }
    bool Intersects(const Rect& r) const {
        // The comparisons are strict, so rectangles that just share an edge do not intersect.
        return MinX() < r.MaxX() && r.MinX() < MaxX() && MinY() < r.MaxY() && r.MinY() < MaxY();
    }
    Rect Intersection(const Rect& r) const {
        double x0 = std::max(MinX(), r.MinX()), y0 = std::max(MinY(), r.MinY());
        double x1 = std::min(MaxX(), r.MaxX()), y1 = std::min(MaxY(), r.MaxY());
        // Touching or disjoint input gives a default Rect, with no trace of where the two met.
        // Otherwise 0,0,10,10 with 6,4,10,10 gives 6,4,4,6.
        if (x1 <= x0 || y1 <= y0) return Rect{};
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    Rect Union(const Rect& r) const {
        // An empty operand is ignored, origin included, so it cannot stretch the result towards
        // its position.
        if (IsEmpty()) return r;
        if (r.IsEmpty()) return *this;
        double x0 = std::min(MinX(), r.MinX()), y0 = std::min(MinY(), r.MinY());
        double x1 = std::max(MaxX(), r.MaxX()), y1 = std::max(MaxY(), r.MaxY());
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Negative amounts grow the rectangle.
    Rect InsetBy(double dx, double dy) const {
        // Not clamped: insetting a width of 10 by 6 gives -2.
        return Rect{origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect Inset(const Insets& in) const {
        return Rect{origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
                    size.height - in.top - in.bottom};
    }
    // The same rectangle with its minimum corner as origin and a non-negative size.
    Rect Standardized() const {
        // Origin 10,10 with size -4,-3 becomes origin 6,7 with size 4,3.
        return Rect{std::min(MinX(), MaxX()), std::min(MinY(), MaxY()), std::abs(size.width),
                    std::abs(size.height)};
    }
    Rect Offset(double dx, double dy) const {
        return Rect{origin.x + dx, origin.y + dy, size.width, size.height};
    }

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.origin == b.origin && a.size == b.size;
    }
};

}  // namespace gfx
