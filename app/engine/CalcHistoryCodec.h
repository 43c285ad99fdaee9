#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/CalcHistory.h"

namespace engine {

// The tape's saved record in the state file, as a document and as compact text, and the checks
// a saved line passes before it joins a tape. The text of a long tape is encoded on a few
// threads; nothing here touches the tape's callbacks until a restore is adopted.
class CalcHistoryCodec {
  public:
    using Lines = CalcHistory::Lines;
    // Receives the text in order; false stops it.
    using Spill = std::function<bool(std::string_view)>;

    // Writes the record under top[key].
    static void Save(const CalcHistory& history, nlohmann::json& top,
                     std::string_view key = "history");
    // Reads top[key] back into history key by key; a missing or malformed key leaves its field
    // unchanged. Indices, lengths and operation keys are checked before they are used.
    static void Restore(CalcHistory& history, const nlohmann::json& top,
                        std::string_view key = "history");
    // As Restore, with the record's "history" lines already decoded by DecodeLine (nullopt: the
    // key was missing, no array, or one of its lines did not decode); record["history"] is not
    // read.
    static void Restore(CalcHistory& history, const nlohmann::json& record,
                        std::optional<Lines> lines);

    // The record as compact JSON text, written without building a document (a long tape has
    // tens of thousands of tokens); the same text Save's document dumps to.
    static void AppendText(const CalcHistory& history, std::string& out);
    // The same text in pieces, all handed to `spill` on the caller's thread in order: the first
    // once `out` holds at least `piece` bytes at the end of a line, then batches of as many lines
    // (encoded on a few threads), and `out` is left with the rest. A spill returning false stops
    // the text (false).
    static bool AppendText(const CalcHistory& history, std::string& out, size_t piece,
                           const Spill& spill);

    // One saved line; null when it does not decode or does not fit together.
    static std::shared_ptr<CalcHistory::Item> DecodeLine(const nlohmann::json& line);
    // The checks of DecodeLine on parts already read: a token whose type is known, and a line
    // whose operator key a line can hold and whose tokens' Len stay inside it. Null otherwise.
    static std::shared_ptr<CalcHistory::Subitem> MakeToken(std::string text, bool active,
                                                           int64_t type, bool hl, int64_t len,
                                                           std::optional<num::BigFloat>&& value);
    static std::shared_ptr<CalcHistory::Item> MakeLine(
        std::string opKey, std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens);
};

}  // namespace engine
