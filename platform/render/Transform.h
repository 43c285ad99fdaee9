#pragma once

#include <cmath>

#include "platform/render/Point.h"

namespace gfx {

// The transform of a view or layer, applied about its centre. Only what the interface needs:
// scale (a negative y scale flips), a rotation about the x axis shown as a y scale of cos θ, and
// a translation. Kept as components so that an animation interpolates the angle, not the matrix.
struct Transform {
    double scaleX = 1;
    double scaleY = 1;
    double rotationX = 0;  // radians
    double translateX = 0;
    double translateY = 0;

    static Transform Identity() { return {}; }
    static Transform Scale(double sx, double sy) { return {sx, sy, 0, 0, 0}; }
    static Transform RotationAboutX(double radians) { return {1, 1, radians, 0, 0}; }
    static Transform Translation(double tx, double ty) { return {1, 1, 0, tx, ty}; }

    bool IsIdentity() const { return *this == Transform{}; }
    double EffectiveScaleY() const { return scaleY * std::cos(rotationX); }
    // Maps a point given relative to the centre.
    Point Apply(Point p) const {
        return {p.x * scaleX + translateX, p.y * EffectiveScaleY() + translateY};
    }
    // Inverse of Apply; a degenerate scale maps everything to the centre.
    Point Invert(Point p) const {
        double sy = EffectiveScaleY();
        return {scaleX != 0 ? (p.x - translateX) / scaleX : 0,
                std::abs(sy) > 1e-12 ? (p.y - translateY) / sy : 0};
    }
    static Transform Lerp(const Transform& a, const Transform& b, double t) {
        auto l = [t](double x, double y) { return x + (y - x) * t; };
        return {l(a.scaleX, b.scaleX), l(a.scaleY, b.scaleY), l(a.rotationX, b.rotationX),
                l(a.translateX, b.translateX), l(a.translateY, b.translateY)};
    }
    friend bool operator==(const Transform& a, const Transform& b) = default;
};

}  // namespace gfx
