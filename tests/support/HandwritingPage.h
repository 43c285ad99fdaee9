#pragma once

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/ink/Drawing.h"

namespace ink::testing {

// A seeded page of handwriting-like strokes: short wavy strokes in lines across the 350-unit
// page, three colours, sizes from a slowly varying force. The same seed gives the same page.
inline Drawing HandwritingPage(int strokes, int pointsPerStroke, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const gfx::Color colors[3] = {gfx::Color::Black(), gfx::Color::Rgb(0, 90, 200),
                                  gfx::Color::Rgb(200, 30, 40)};
    Drawing page;
    double x = 10, y = 30, date = 1.7e9;
    for (int s = 0; s < strokes; ++s) {
        Ink ink = Ink::Pen(colors[s % 3], 2);
        StrokePath path;
        path.creationDate = date;
        double angle = unit(rng) * 6.283, step = 0.6 + unit(rng) * 0.8;
        double px = x, py = y;
        double pressure = 0.6 + unit(rng) * 0.8;  // a hand presses more or less, and changes slowly
        for (int i = 0; i < pointsPerStroke; ++i) {
            angle += (unit(rng) - 0.5) * 0.9;
            px += std::cos(angle) * step;
            py += std::sin(angle) * step * 0.8;
            pressure = std::clamp(pressure + (unit(rng) - 0.5) * 0.12, 0.4, 1.6);
            float force = static_cast<float>(pressure);
            path.points.push_back(StrokePoint{
                static_cast<float>(px), static_cast<float>(py), static_cast<float>(i * 0.008),
                static_cast<float>(2 * std::clamp(0.5 + 0.5 * force, 0.5, 1.5)), force, 0.8f,
                1.2f});
        }
        page.Append(Stroke(ink, std::move(path)));
        date += 0.4;
        x += 9 + unit(rng) * 6;
        if (x > 330) {
            x = 10;
            y += 28;
        }
    }
    return page;
}

// The strokes whose ink meets `area` (drawing units): what drawing that area draws.
inline size_t StrokesMeeting(const Drawing& drawing, const gfx::Rect& area) {
    size_t n = 0;
    for (const Stroke& s : drawing.Strokes()) n += s.Bounds().Intersects(area);
    return n;
}

}  // namespace ink::testing
