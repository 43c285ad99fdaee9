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
};

}  // namespace engine
