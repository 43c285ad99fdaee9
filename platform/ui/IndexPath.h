#pragma once

#include <compare>

namespace ui {

// A row of a table section.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath ForRow(int row, int section = 0) { return {section, row}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui
