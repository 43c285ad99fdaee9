/*
 * Maps an animation's time fraction to its progress. ApplyCurve clamps the input, answers both
 * ends directly and hands the eased curves to CubicBezier, which finds the parameter s whose x
 * matches the time and returns y at that s.
 */
#include "platform/ui/AnimationCurve.h"

#include <cmath>

namespace ui {

namespace {

// y of the cubic Bézier (0,0) (x1,y1) (x2,y2) (1,1) at x, by Newton's method then bisection.
double CubicBezier(double x1, double y1, double x2, double y2, double x) {
    auto bx = [&](double s) {
        return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s;
    };
    auto by = [&](double s) {
        return 3 * (1 - s) * (1 - s) * s * y1 + 3 * (1 - s) * s * s * y2 + s * s * s;
    };
    auto dbx = [&](double s) {
        return 3 * (1 - s) * (1 - s) * x1 + 6 * (1 - s) * s * (x2 - x1) + 3 * s * s * (1 - x2);
    };
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double err = bx(s) - x;
        if (std::abs(err) < 1e-7) return by(s);
        double d = dbx(s);
        // On a nearly flat slope err / d would throw s far off the curve, so bisection takes over.
        if (std::abs(d) < 1e-6) break;
        s -= err / d;
    }
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 40; ++i) {
        double v = bx(s);
        if (std::abs(v - x) < 1e-7) break;
        (v < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return by(s);
}

}  // namespace

double ApplyCurve(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (curve) {
        case AnimationCurve::kLinear:
            return t;
        case AnimationCurve::kEaseIn:
            return CubicBezier(0.42, 0, 1, 1, t);
        case AnimationCurve::kEaseOut:
            return CubicBezier(0, 0, 0.58, 1, t);
        case AnimationCurve::kEaseInOut:
            return CubicBezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

}  // namespace ui
