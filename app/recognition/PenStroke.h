#pragma once

// A pen stroke as the scribble pad keeps it: its path's points (location and time offset) and
// the path's creation time. The stroke's own transform is deliberately absent: the recognizer
// reads the path as stored.

#include <vector>

namespace recognition {

struct PenStroke {
    struct Point {
        double x = 0;
        double y = 0;
        double timeOffset = 0;  // seconds since the path began
    };
    std::vector<Point> points;
    double creationTime = 0;  // seconds since 1 January 2001
};

}  // namespace recognition
