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
    // How many parts of the file were left out for a value in them that the readers cannot hold
    // (WithoutUnreadableValues); each is damage.
    int64_t LeftOut = 0;

    // nullopt: not JSON, or arrays and objects nested deeper than kMaxDepth. A fast reader takes
    // the common texts; whatever it does not take goes to ParseWithLibrary, which decides alone.
    static std::optional<StateText> Parse(std::string_view text);
    // The same without copying the text: the lines read keep views into it.
    static std::optional<StateText> Parse(const std::shared_ptr<const std::string>& text);
    // The same with the JSON library's parser only. Both read a text that the library refuses
    // only for a value beyond its limits without that value (WithoutUnreadableValues).
    static std::optional<StateText> ParseWithLibrary(std::string_view text);
    // A number beyond the double range, or arrays and objects nested deeper than kMaxDepth, make
    // the library refuse the whole text. This is the text with each such value left out with the
    // smallest part of the file that a restore drops whole, replaced by null: a tape line (an
    // element of the tape record's lines), else a member of the tape's record, else a key of the
    // file; `leftOut` counts them. nullopt when the text is no JSON, holds no such value, or holds
    // one outside those parts.
    static std::optional<std::string> WithoutUnreadableValues(std::string_view text,
                                                              int64_t& leftOut);
};

}  // namespace engine
