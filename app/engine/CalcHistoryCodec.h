#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/CalcHistory.h"
#include "app/engine/StateDamage.h"

namespace engine {

// The tape's saved record in the state file, as a document and as compact text, and the checks
// a saved line passes before it joins a tape.
//
// The record: {"bracketHistory":{"Stack":[…]},"format":2,"justRepeated":b,"lastOp":{…},
// "lastWasEndbracket":b,"lastWasFinal":b,"lines":[line,…]}. A line is [opKey, token, …]; a token
// is [flags, value, text] with flags = SitType + 8·Hl + 16·isActive + 32·(has a value) + 64·Len,
// the value (only with its flag) in BigFloat's hexadecimal coded form and the text left out
// when empty. Files written before the format had a number hold their lines under "history" as
// objects ({"opKey":…,"subitems":[{"Hl":…,"Len":…,"SitType":…,"Text":…,"Value":…,
// "isActive":…}]}, values in the decimal coded form); they are still read.
class CalcHistoryCodec {
  public:
    using Lines = CalcHistory::Lines;

    static constexpr int64_t kFormat = 2;
    static constexpr std::string_view kFormatKey = "format";
    static constexpr std::string_view kLinesKey = "lines";
    // The lines of a record without a format.
    static constexpr std::string_view kFirstLinesKey = "history";

    // A record's lines as read: those that decoded, in order, and how many did not.
    struct ReadLines {
        Lines lines;
        int64_t dropped = 0;
    };

    // Writes the record under top[key].
    static void Save(const CalcHistory& history, nlohmann::json& top,
                     std::string_view key = "history");
    // Reads top[key] back into history key by key; a missing key leaves its field unchanged, and
    // so does a malformed one, which the damage names (a missing one too in the compact form,
    // which always writes every key). Lines that do not decode are left out. Indices, lengths and
    // operation keys are checked before they are used.
    static StateDamage Restore(CalcHistory& history, const nlohmann::json& top,
                               std::string_view key = "history");
    // As Restore, with the record's lines already decoded (nullopt: that key was missing or held
    // no array): `firstForm` from "history", `compact` from "lines"; the record's format says
    // which counts. Neither key of the record is read.
    static StateDamage Restore(CalcHistory& history, const nlohmann::json& record,
                               std::optional<ReadLines> firstForm,
                               std::optional<ReadLines> compact);

    // Whether a record is of the first form: it names no format and holds no compact lines.
    static bool IsFirstForm(const nlohmann::json& record);

    // The record as compact JSON text, the same text Save's document dumps to.
    static void AppendText(const CalcHistory& history, std::string& out);
    // The record's text up to its first line ("…,\"lines\":["); the lines follow, separated by
    // commas, and "]}" ends it.
    static std::string TextBeforeLines(const CalcHistory& history);
    // A line's text: the one it keeps (Item::Saved), or encoded now and kept.
    static CalcHistory::SavedText LineText(const CalcHistory::Item& line);

    // One saved line in the compact form; null when it does not decode or does not fit together.
    static std::shared_ptr<CalcHistory::Item> DecodeLine(const nlohmann::json& line);
    // The same in the first form.
    static std::shared_ptr<CalcHistory::Item> DecodeFirstFormLine(const nlohmann::json& line);
    // The checks of the decoders on parts already read: a token whose type is known, and a line
    // whose operator key a line can hold and whose tokens' Len stay inside it. Null otherwise.
    static std::shared_ptr<CalcHistory::Subitem> MakeToken(std::string text, bool active,
                                                           int64_t type, bool hl, int64_t len,
                                                           std::optional<num::BigFloat>&& value);
    static std::shared_ptr<CalcHistory::Item> MakeLine(
        std::string opKey, std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens);
    // A compact line from its parts as read from the text, its tokens made in one block (a long
    // tape's restore makes tens of thousands); null when it does not decode or fit together, as
    // DecodeLine.
    struct TokenParts {
        int64_t flags = 0;
        std::string_view value;  // the hexadecimal coded value, when the flags say there is one
        std::string_view text;
    };
    static std::shared_ptr<CalcHistory::Item> MakeLine(std::string_view opKey,
                                                       const std::vector<TokenParts>& parts);
    // A compact token's flags, unpacked; false when they name no token (negative).
    struct TokenFlags {
        int64_t type = 0;
        bool hl = false;
        bool active = false;
        bool hasValue = false;
        int64_t len = 0;
    };
    static bool UnpackFlags(int64_t flags, TokenFlags& out);
};

}  // namespace engine
