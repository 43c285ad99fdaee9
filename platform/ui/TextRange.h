#pragma once

#include <cstddef>

namespace ui {

// A range of text in bytes of its UTF-8, on cursor positions.
struct TextRange {
    size_t location = 0;
    size_t length = 0;

    size_t End() const { return location + length; }
    bool Empty() const { return length == 0; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

}  // namespace ui
