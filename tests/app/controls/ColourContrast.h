#pragma once

// Colour measures for pixel checks of readability: relative luminance and contrast ratio (as the
// accessibility guidelines define them) and the CIE 1976 colour difference.

#include <algorithm>
#include <cmath>

#include "platform/render/Bitmap.h"
#include "platform/render/Color.h"
#include "platform/render/Rect.h"

namespace controls::testing {

inline double Linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double Luminance(const gfx::Color& c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

inline double Contrast(const gfx::Color& a, const gfx::Color& b) {
    double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// ΔE*ab between two opaque colours (D65).
inline double ColourDifference(const gfx::Color& a, const gfx::Color& b) {
    auto lab = [](const gfx::Color& c, double out[3]) {
        double r = Linear(c.r), g = Linear(c.g), bl = Linear(c.b);
        double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047,
                         0.2126 * r + 0.7152 * g + 0.0722 * bl,
                         (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883};
        for (double& t : xyz) t = t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116;
        out[0] = 116 * xyz[1] - 16;
        out[1] = 500 * (xyz[0] - xyz[1]);
        out[2] = 200 * (xyz[1] - xyz[2]);
    };
    double p[3], q[3];
    lab(a, p);
    lab(b, q);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The pixel inside `rect` (points, drawn at `scale`) that differs most from `background`: the
// full ink of the text or symbol drawn there.
inline gfx::Color InkColour(const gfx::Bitmap& bitmap, const gfx::Rect& rect, double scale,
                            const gfx::Color& background) {
    gfx::Color ink = background;
    double best = -1;
    for (int y = int(rect.Y() * scale); y < int(rect.MaxY() * scale); ++y)
        for (int x = int(rect.X() * scale); x < int(rect.MaxX() * scale); ++x) {
            gfx::Color c = bitmap.PixelAt(x, y);
            double d = ColourDifference(c, background);
            if (d > best) best = d, ink = c;
        }
    return ink;
}

}  // namespace controls::testing
