#pragma once

#include "platform/render/Point.h"

namespace ink {

// One sample of a stroke's centre line. Held as float, exactly what the serialised form holds,
// so a decoded drawing encodes to the same bytes.
struct StrokePoint {
    float x = 0;  // location, drawing units
    float y = 0;
    float timeOffset = 0;  // seconds since the path's creation date
    float size = 0;        // the ink's width at this point, drawing units
    float force = 1;       // 1 is a normal press
    float azimuth = 0;     // radians
    float altitude = 0;    // radians

    gfx::Point Location() const { return {x, y}; }

    friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

}  // namespace ink
