#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// Character counting for the engine's own texts (digits, locale separators, operator symbols,
// U+2212, subscripts): in those every code point is one user-perceived character, so counting
// code points counts what the user sees. Not meant for arbitrary user text.
struct Utf8 {
    // Number of code points in valid UTF-8 (bytes that do not continue a sequence).
    static int64_t Length(std::string_view text) {
        int64_t n = 0;
        for (unsigned char c : text) {
            if ((c & 0xC0) != 0x80) ++n;
        }
        return n;
    }

    // Length of the sequence that starts with `lead` (1 for a stray byte, so a walk always moves).
    static size_t SequenceLength(unsigned char lead) {
        if (lead >= 0xF0 && lead < 0xF8) return 4;
        if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
        if (lead >= 0xC0) return 2;
        return 1;
    }

    // Length of the well-formed sequence at `at` (no overlong forms, surrogates or code points
    // beyond U+10FFFF; ASCII counts), 0 when there is none.
    static size_t WellFormedLength(std::string_view text, size_t at) {
        auto in = [&](size_t i, unsigned low, unsigned high) {
            if (at + i >= text.size()) return false;
            const auto b = static_cast<unsigned char>(text[at + i]);
            return b >= low && b <= high;
        };
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) return 1;
        if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
            return in(1, low, high) && in(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
            return in(1, low, high) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }
};

}  // namespace engine
