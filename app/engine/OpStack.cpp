/*
 * Evaluates infix input as it arrives, using an operator-precedence stack. A pending operator is
 * stored with its left operand and a priority raised by kBracketStep for each open bracket, so one
 * comparison in Reduce settles precedence, left-to-right order and brackets. Push and ReplaceOp
 * first reduce what binds at least as tightly and then store the new operator. When a reduction
 * empties the stack, the last operator and its right operand are remembered for a repeated "=".
 * Stack and PriorityOffset must agree, which Restore checks with IsConsistent.
 */
#include "app/engine/OpStack.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app/engine/StateRecord.h"

namespace engine {

namespace {

using num::BigFloat;

// A key that can be pending on the stack or repeated: a binary table key other than the three
// the stack handles itself.
const Operations::Entry* StorableOp(std::string_view op) {
    if (OpStack::IsBracketOrEquals(op)) return nullptr;
    const Operations::Entry* e = Operations::Find(op);
    return e != nullptr && e->type == Operations::Arity::kBinary ? e : nullptr;
}

// An error number made here goes on as the operand of whatever is still to be reduced.
BigFloat FiniteOrError(BigFloat v) {
    return v.IsInfinite() ? ErrorNumber() : std::move(v);
}

// An empty key is valid and means there is nothing to repeat.
std::optional<std::string> ReadOpKey(const nlohmann::json& j) {
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    if (!s.empty() && StorableOp(s) == nullptr) return std::nullopt;
    return s;
}

// One bad item rejects the whole list, since leaving it out would change the expression. Operator
// codes are only checked to be strings here; IsConsistent judges them.
std::optional<std::vector<OpStack::OpStackItem>> ReadStack(const nlohmann::json& j) {
    if (!j.is_array()) return std::nullopt;
    std::vector<OpStack::OpStackItem> out;
    out.reserve(j.size());
    for (const nlohmann::json& item : j) {
        if (!item.is_object()) return std::nullopt;
        auto left = item.find("LeftSide");
        auto code = item.find("OpCode");
        auto prio = item.find("Priority");
        if (left == item.end() || code == item.end() || prio == item.end()) return std::nullopt;
        std::optional<BigFloat> l = BigFloat::FromJson(*left);
        std::optional<int64_t> p = StateRecord::Int(*prio);
        if (!l || !p || !code->is_string()) return std::nullopt;
        out.push_back(OpStack::OpStackItem{std::move(*l), code->get<std::string>(), *p});
    }
    return out;
}

}  // namespace

// Returns the number to show. In 2 plus 3 times 4 =, with times ranking above plus, "times" leaves
// the plus pending and returns 3; "=" then works out 3 times 4 = 12 and 2 plus 12 = 14.
BigFloat OpStack::Push(const BigFloat& value, std::string_view op) {
    // Cleared first, so that afterwards a non-empty value speaks of this call alone.
    JustRepeatedOp.clear();
    if (op == "(") {
        OpenBracket();
        return BigFloat(0);
    }
    const Operations::Entry* entry = Operations::Find(op);
    if (entry == nullptr || entry->type != Operations::Arity::kBinary) return value;
    // The innermost "(" has exactly this priority, so reduction runs down to it and removes it.
    // With no bracket open the limit is 0, the same as for "=".
    if (op == ")") return Reduce(PriorityOffset, value);
    if (op == "=") {
        if (!Stack.empty()) return Reduce(0, value);
        if (RepeatOp.empty()) return value;
        // The shown value is the left operand: after 2 plus 3 = the next "=" computes 5 plus 3 =
        // 8.
        BigFloat r = ApplyRepeat(value, RepeatRightSide, RepeatOp);
        JustRepeatedOp = RepeatOp;
        JustRepeatedRightSide = RepeatRightSide;
        return r;
    }
    int64_t p = entry->priority + PriorityOffset;
    BigFloat r = Reduce(p, value);
    // Has to follow Reduce, which may just have set RepeatOp by emptying the stack; with a new
    // operator pending there is nothing to repeat.
    RepeatOp.clear();
    Stack.push_back(OpStackItem{r, std::string(op), p});
    return r;
}

BigFloat OpStack::ReplaceOp(std::string_view op) {
    const Operations::Entry* entry = Operations::Find(op);
    // A just-opened bracket has no operator to replace (only restored records that disagree get
    // here): taking its marker away would leave PriorityOffset counting a bracket that is gone.
    if (Stack.empty() || Stack.back().OpCode == "(" || entry == nullptr ||
        entry->type != Operations::Arity::kBinary) {
        return BigFloat(0);
    }
    int64_t p = entry->priority + PriorityOffset;
    BigFloat left = std::move(Stack.back().LeftSide);
    Stack.pop_back();
    // The new operator may bind less tightly than the old one, so earlier items can become due. In
    // 2 plus 3 times, replacing times with a minus that ranks with plus folds 2 plus 3 and stores
    // 5 minus.
    BigFloat r = Reduce(p, left);
    Stack.push_back(OpStackItem{r, std::string(op), p});
    return r;
}

// The marker's left side is a filler that Reduce discards. Operators inside the bracket must rank
// above the marker, so their table priority has to be greater than 0; otherwise pushing one would
// pop the marker.
void OpStack::OpenBracket() {
    PriorityOffset += kBracketStep;
    Stack.push_back(OpStackItem{ErrorNumber(), "(", PriorityOffset});
}

BigFloat OpStack::Reduce(int64_t limit, const BigFloat& value) {
    BigFloat v = value;
    // The >= makes equal priorities run left to right: 10 minus 4 minus 3 is 6 minus 3 = 3, where
    // > would give 10 minus 1 = 9. The limit is a copy, so lowering PriorityOffset inside the loop
    // does not move it.
    while (!Stack.empty() && Stack.back().Priority >= limit) {
        OpStackItem item = std::move(Stack.back());
        Stack.pop_back();
        // Must run before v is overwritten, because v is still the right operand here. For 2 plus
        // 3 times 4 = it keeps plus 12, so another "=" gives 14 plus 12 = 26.
        if (Stack.empty() && !IsBracketOrEquals(item.OpCode)) {
            RepeatOp = item.OpCode;
            RepeatRightSide = v;
        }
        if (item.OpCode == "(") {
            PriorityOffset -= kBracketStep;
            continue;
        }
        if (item.OpCode == ")") continue;
        const Operations::Entry* entry = Operations::Find(item.OpCode);
        if (entry == nullptr || entry->type != Operations::Arity::kBinary) continue;
        Operations::Context context{item.LeftSide, item.OpCode};
        v = FiniteOrError(Operations::ApplyBinary(*entry, item.LeftSide, v, context));
    }
    return v;
}

BigFloat OpStack::ApplyRepeat(const BigFloat& value, const BigFloat& right, std::string_view op) {
    const Operations::Entry* entry = Operations::Find(op);
    if (entry == nullptr || entry->type != Operations::Arity::kBinary) return value;
    Operations::Context context{value, std::string(op)};
    return FiniteOrError(Operations::ApplyBinary(*entry, value, right, context));
}

// RepeatRightSide may stay, as Push reads it only when RepeatOp is not empty.
void OpStack::Clear() {
    Stack.clear();
    PriorityOffset = 0;
    RepeatOp.clear();
}

void OpStack::Save(nlohmann::json& top, std::string_view key) const {
    nlohmann::json items = nlohmann::json::array();
    for (const OpStackItem& item : Stack) {
        items.push_back(nlohmann::json{{"LeftSide", item.LeftSide.ToJson()},
                                       {"OpCode", item.OpCode},
                                       {"Priority", item.Priority}});
    }
    nlohmann::json out = nlohmann::json::object();
    out["stack"] = std::move(items);
    out["priorityOffset"] = PriorityOffset;
    out["repeatOp"] = RepeatOp;
    out["repeatRightSide"] = RepeatRightSide.ToJson();
    out["justRepeatedOp"] = JustRepeatedOp;
    out["justRepeatedRightSide"] = JustRepeatedRightSide.ToJson();
    top[std::string(key)] = std::move(out);
}

bool OpStack::Restore(const nlohmann::json& top, std::string_view key) {
    bool ok = true;
    const nlohmann::json* record = StateRecord::Record(top, key, ok);
    if (record == nullptr) return ok;
    const nlohmann::json& j = *record;

    std::optional<std::vector<OpStackItem>> stack;
    std::optional<int64_t> offset;
    if (auto s = j.find("stack"); s != j.end()) {
        stack = ReadStack(*s);
        ok = ok && stack.has_value();
    }
    if (auto o = j.find("priorityOffset"); o != j.end()) {
        offset = StateRecord::Int(*o);
        ok = ok && offset.has_value();
    }

    // The stack and the offset are read separately but only make sense together: take the
    // restored values where they agree, falling back to the current ones.
    if (stack && offset && IsConsistent(*stack, *offset)) {
        Stack = std::move(*stack);
        PriorityOffset = *offset;
    } else if (stack && IsConsistent(*stack, PriorityOffset)) {
        Stack = std::move(*stack);
        // An offset that was read but does not fit is ignored, and that counts as damage; one that
        // is absent adds none. The next branch does the same for the stack.
        ok = ok && !offset;
    } else if (offset && IsConsistent(Stack, *offset)) {
        PriorityOffset = *offset;
        ok = ok && !stack;
    } else if (stack || offset) {
        ok = false;
    }

    auto opKey = [&](const char* name, std::string& out) {
        auto r = j.find(name);
        if (r == j.end()) return;
        if (auto v = ReadOpKey(*r)) {
            out = std::move(*v);
        } else {
            ok = false;
        }
    };
    auto number = [&](const char* name, BigFloat& out) {
        if (StateRecord::Has(j, name) && !StateRecord::ReadNumber(j, name, out)) ok = false;
    };
    opKey("repeatOp", RepeatOp);
    number("repeatRightSide", RepeatRightSide);
    opKey("justRepeatedOp", JustRepeatedOp);
    number("justRepeatedRightSide", JustRepeatedRightSide);
    return ok;
}

// Replays the pushes to work out the priority each item must have. For 2 plus ( 3 times these are
// plus, kBracketStep and kBracketStep + times, with an offset of kBracketStep.
bool OpStack::IsConsistent(const std::vector<OpStackItem>& stack, int64_t offset) {
    int64_t open = 0;  // offset in force when the item was pushed
    std::optional<int64_t> previous;
    for (const OpStackItem& item : stack) {
        int64_t expected = 0;
        if (item.OpCode == "(") {
            open += kBracketStep;
            expected = open;
        } else {
            const Operations::Entry* entry = StorableOp(item.OpCode);
            if (entry == nullptr) return false;
            expected = entry->priority + open;
        }
        // Pushing pops everything that binds at least as tightly, so priorities rise strictly.
        if (item.Priority != expected || (previous && *previous >= item.Priority)) return false;
        previous = item.Priority;
    }
    // A "(" still on the stack is still open, so the offset must equal their sum; an empty stack
    // accepts only 0. A different offset would make ")" reduce to the wrong level.
    return offset == open;
}

}  // namespace engine
