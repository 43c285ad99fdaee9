#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/CalcHistoryLine.h"

namespace shared {

// The stored form of a list of history lines: a property list whose root is an array of line
// dictionaries ("Op", "Expr", "HlInfo" of {"Pos", "Len"}), oldest first.
class HistoryLinesPlist {
  public:
    HistoryLinesPlist() = delete;

    // Binary property list of the lines.
    static std::vector<uint8_t> Encode(const std::vector<CalcHistoryLine>& lines);
    // Reads the binary or the XML form (the library tells them apart). The whole list or nothing:
    // a missing key or a value of another type anywhere makes it unreadable, and so does what
    // core::PropertyListGuard turns down (deep nesting, shared collections).
    static std::optional<std::vector<CalcHistoryLine>> Decode(const uint8_t* data, size_t size);
    static std::optional<std::vector<CalcHistoryLine>> Decode(const std::vector<uint8_t>& data) {
        return Decode(data.data(), data.size());
    }
};

}  // namespace shared
