#pragma once

namespace rt {

// A horizontal and vertical shift, as controls exchange it.
struct Offset {
    double horizontal = 0;
    double vertical = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

}  // namespace rt
