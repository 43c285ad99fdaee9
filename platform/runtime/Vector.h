#pragma once

namespace rt {

// A direction and length (dx, dy), as views and dynamics exchange it.
struct Vector {
    double dx = 0;
    double dy = 0;
    friend bool operator==(const Vector&, const Vector&) = default;
};

}  // namespace rt
