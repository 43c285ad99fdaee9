#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// What one scan found: the text before the delimiter, and the delimiter grapheme (empty at the
// end of the text).
struct ScanResult {
    std::string piece;
    std::string delimiter;
};

// Byte offsets where the graphemes of `text` start, then text.size(). A byte that does not
// decode as UTF-8 is a grapheme of its own.
std::vector<std::size_t> GraphemeBoundaries(std::string_view text);

// From `index` (a byte offset on a grapheme boundary), grapheme by grapheme, up to the first one
// whose first code point is in `set`; `index` moves past it (or to the end).
ScanResult ScanUntil(std::string_view text, std::u32string_view set, std::size_t& index);
// The same with the boundaries computed once for many scans of one text.
ScanResult ScanUntil(std::string_view text, const std::vector<std::size_t>& boundaries,
                     std::u32string_view set, std::size_t& index);

}  // namespace settings
