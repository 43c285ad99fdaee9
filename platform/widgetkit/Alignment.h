#pragma once

namespace wk {

// Where a child sits inside the room it is given, on each axis.
struct Alignment {
    enum class Horizontal { kLeading, kCenter, kTrailing };
    enum class Vertical { kTop, kCenter, kBottom };
    Horizontal horizontal = Horizontal::kCenter;
    Vertical vertical = Vertical::kCenter;

    static constexpr Alignment Center() { return {}; }
    static constexpr Alignment Leading() { return {Horizontal::kLeading, Vertical::kCenter}; }
    static constexpr Alignment Trailing() { return {Horizontal::kTrailing, Vertical::kCenter}; }
    static constexpr Alignment Top() { return {Horizontal::kCenter, Vertical::kTop}; }
    static constexpr Alignment TopLeading() { return {Horizontal::kLeading, Vertical::kTop}; }
};

}  // namespace wk
