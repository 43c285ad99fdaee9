#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/Operations.h"
#include "app/engine/UnaryOpStackItem.h"

namespace engine {

// The one-operand operations applied to the pending entry, first applied first, so the tape can
// write them nested around the value (or around a closed bracket group).
class UnaryOpStack {
  public:
    std::vector<UnaryOpStackItem> Stack;

    void Push(std::string key, std::optional<num::BigFloat> result);

    // Writes every recorded operation around the token range [position, position + length] of a
    // history line, first applied innermost. `Line` is the history's line type: it needs
    //   WrapSubitems(int64_t index, int64_t count, const std::string& prefix,
    //                const std::string& suffix, const std::optional<num::BigFloat>& value)
    // returning the wrapped range as a pair-like (index, count). A template so that this header
    // does not depend on the history, which holds a UnaryOpStack in its pending entry.
    template <class Line>
    void WrapItem(Line& line, int64_t position, int64_t length) const {
        for (const UnaryOpStackItem& item : Stack) {
            const Operations::Entry* entry = Operations::Find(item.OpKey);
            if (entry == nullptr) continue;  // cannot happen: keys are checked when decoded
            auto [nextPosition, nextLength] = line.WrapSubitems(position, length, entry->symbolPre,
                                                                entry->symbolPost, item.Result);
            position = static_cast<int64_t>(nextPosition);
            length = static_cast<int64_t>(nextLength);
        }
    }

    // Saved form: {"Stack": [{"OpKey": "...", "Result": <coded number>}, ...]}; "Result" is left
    // out when absent.
    nlohmann::json ToJson() const;
    // Decodes the saved form whole or not at all: "Stack" and every "OpKey" are required, an
    // "OpKey" must be a unary key of the table, "Result" may be missing or null.
    static std::optional<UnaryOpStack> FromJson(const nlohmann::json& j);
    // In place: replaces Stack when `j` decodes, else leaves it unchanged and returns false.
    bool Restore(const nlohmann::json& j);
};

}  // namespace engine
