#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Point.h"
#include "platform/render/Rect.h"

// Finger strokes for the automation script: points with the time (seconds from the first
// stroke's start) at which the finger is there.
class InkStrokes {
  public:
    using Sample = std::pair<gfx::Point, double>;
    using Stroke = std::vector<Sample>;

    // The strokes of a file in the recognizer tools' format, {"strokes": [[[x, y, t_ms], …], …]};
    // nullopt with the reason when the file is missing or malformed.
    static std::optional<std::vector<Stroke>> Load(const std::string& path, std::string* error);
    // Scaled by one factor and centred, so the strokes' bounds fill `rect` with their aspect kept.
    static std::vector<Stroke> Fit(const std::vector<Stroke>& strokes, const gfx::Rect& rect);
    // One stroke through `points`, each segment taking the same time, sampled every `step`
    // seconds over `seconds`; it starts at the first point and ends at the last.
    static Stroke Spread(const std::vector<gfx::Point>& points, double seconds, double step);
};
