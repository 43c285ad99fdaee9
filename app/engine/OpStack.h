#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/Operations.h"

namespace engine {

// The pending two-operand operations of the calculator with their binding priorities, the bracket
// offset (1000 per open bracket) and what a repeated "=" applies.
class OpStack {
  public:
    struct OpStackItem {
        num::BigFloat LeftSide;  // ErrorNumber for a bracket marker
        std::string OpCode;      // a binary table key, or "(" for a bracket marker
        int64_t Priority = 0;    // table priority + PriorityOffset when pushed
    };

    static constexpr int64_t kBracketStep = 1000;

    std::vector<OpStackItem> Stack;  // oldest first; back() is the top
    int64_t PriorityOffset = 0;
    std::string RepeatOp;
    num::BigFloat RepeatRightSide = ErrorNumber();
    std::string JustRepeatedOp;
    num::BigFloat JustRepeatedRightSide = ErrorNumber();

    OpStack() = default;
    OpStack(const OpStack&) = default;
    OpStack& operator=(const OpStack&) = default;
    virtual ~OpStack() = default;

    // Enters op ("(", ")", "=" or a binary table key) with value as the right-hand number; returns
    // the number to show next. A key outside the table changes nothing and returns value.
    virtual num::BigFloat Push(const num::BigFloat& value, std::string_view op);
    // Replaces the top pending operator; 0 and no change on an empty stack, an open bracket on top
    // or a foreign key.
    virtual num::BigFloat ReplaceOp(std::string_view op);
    virtual void OpenBracket();
    // Applies pending operations whose priority is at least limit.
    virtual num::BigFloat Reduce(int64_t limit, const num::BigFloat& value);

    num::BigFloat ApplyRepeat(const num::BigFloat& value, const num::BigFloat& right,
                              std::string_view op);
    // Empties Stack, closes every bracket and forgets RepeatOp (the just-repeated pair stays).
    void Clear();

    // The six keys of the coded form as one object under top[key].
    void Save(nlohmann::json& top, std::string_view key = "stack") const;
    // Reads top[key] key by key; a missing or malformed key leaves its field unchanged. The
    // restored Stack and PriorityOffset must agree with each other (priorities as pushing makes
    // them, 1000 per bracket marker) and every operator key must be a binary table key;
    // anything else counts as malformed. False when something there did not decode.
    bool Restore(const nlohmann::json& top, std::string_view key = "stack");

    // "(", ")" and "=": binary table keys the stack handles itself, never pending or repeated.
    static bool IsBracketOrEquals(std::string_view op) {
        return op == "(" || op == ")" || op == "=";
    }

    // Whether stack and offset are a state that pushing could have made.
    static bool IsConsistent(const std::vector<OpStackItem>& stack, int64_t offset);
};

}  // namespace engine
