#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/engine/CalcHistoryCodec.h"

namespace engine {

// The state file's text read in one pass without turning the tape's lines into a document: a
// long tape holds tens of thousands of tokens, and a small document per token made loading take
// most of a second. (StateSnapshot writes it.)
struct StateText {
    static constexpr int kMaxDepth = 256;
    static constexpr std::string_view kHistoryKey = "history";

    // Every key of the file. Under "history" the record's own lists of lines are left out (an
    // empty array) when they were read into Lines or CompactLines.
    nlohmann::json Top;
    // The record's lines of the first form ("history", each decoded by
    // CalcHistoryCodec::DecodeFirstFormLine) and of the compact form ("lines", DecodeLine):
    // those that decoded and how many did not; nullopt when the key is missing or holds no
    // array. Compact lines read as written keep their text (CalcHistory::Item::Saved).
    std::optional<CalcHistoryCodec::ReadLines> Lines;
    std::optional<CalcHistoryCodec::ReadLines> CompactLines;

    // nullopt: not JSON, or arrays and objects nested deeper than kMaxDepth. A fast reader takes
    // the common texts; whatever it does not take goes to ParseWithLibrary, which decides alone.
    static std::optional<StateText> Parse(std::string_view text);
    // The same without copying the text: the lines read keep views into it.
    static std::optional<StateText> Parse(const std::shared_ptr<const std::string>& text);
    // The same with the JSON library's parser only.
    static std::optional<StateText> ParseWithLibrary(std::string_view text);
};

}  // namespace engine
