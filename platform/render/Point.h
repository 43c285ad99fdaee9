#pragma once

#include <cmath>

namespace gfx {

// A position in points (or pixels, where a caller says so).
struct Point {
    double x = 0;
    double y = 0;

    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
    double DistanceTo(Point o) const { return std::hypot(x - o.x, y - o.y); }
    friend bool operator==(Point a, Point b) = default;
};

}  // namespace gfx
