#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/engine/CalcHistory.h"

namespace engine {

// The state file's text, read and written in one pass without turning the tape's lines into a
// document: a long tape holds tens of thousands of tokens, and a small document per token made
// saving and loading take most of a second. The text is the same either way.
struct StateText {
    static constexpr int kMaxDepth = 256;
    static constexpr std::string_view kHistoryKey = "history";

    // Every key of the file. Under "history" the record's own "history" lines are left out
    // (an empty array) when they were read into Lines.
    nlohmann::json Top;
    // The record's lines, each decoded by CalcHistoryCodec::DecodeLine; nullopt when the key is
    // missing, holds no array, or one of its lines does not decode.
    std::optional<CalcHistory::Lines> Lines;

    // nullopt: not JSON, or arrays and objects nested deeper than kMaxDepth. A fast reader takes
    // the common texts; whatever it does not take goes to ParseWithLibrary, which decides alone.
    static std::optional<StateText> Parse(std::string_view text);
    // The same with the JSON library's parser only.
    static std::optional<StateText> ParseWithLibrary(std::string_view text);
    // Compact text of top's keys plus history's record under "history" (top's own "history" is
    // replaced); invalid UTF-8 in texts becomes U+FFFD.
    static std::string Write(nlohmann::json top, const CalcHistory& history);

    // Receives the text in order; false stops the writing.
    using Sink = std::function<bool(std::string_view piece)>;
    // Pieces are about this long: the text of a long tape is never held whole, and the file
    // can take one piece while the next is made.
    static constexpr size_t kPieceBytes = size_t{1} << 20;
    // Write's text in pieces to `sink` (ending at line boundaries); false when the sink stopped it.
    static bool Write(nlohmann::json top, const CalcHistory& history, const Sink& sink);
};

}  // namespace engine
