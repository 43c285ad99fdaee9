/*
 * Keeps the pending entry's unary operations in the order they were applied and converts them to
 * and from JSON. Push appends, ToJson writes the items in stack order, and FromJson reads them
 * back in that order, which the nesting on the tape depends on. Restore builds on FromJson to
 * replace a live stack.
 */
#include "app/engine/UnaryOpStack.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace engine {

void UnaryOpStack::Push(std::string key, std::optional<num::BigFloat> result) {
    Stack.push_back(UnaryOpStackItem{std::move(key), std::move(result)});
}

nlohmann::json UnaryOpStack::ToJson() const {
    nlohmann::json items = nlohmann::json::array();
    for (const UnaryOpStackItem& item : Stack) {
        nlohmann::json j = nlohmann::json::object();
        j["OpKey"] = item.OpKey;
        if (item.Result) j["Result"] = item.Result->ToJson();
        items.push_back(std::move(j));
    }
    nlohmann::json out = nlohmann::json::object();
    out["Stack"] = std::move(items);
    return out;
}

// One bad item rejects the whole stack, since dropping just that item would leave a chain whose
// later results no longer follow from the operations before them. An empty "Stack" array is valid
// and gives an empty stack.
std::optional<UnaryOpStack> UnaryOpStack::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto stack = j.find("Stack");
    if (stack == j.end() || !stack->is_array()) return std::nullopt;
    UnaryOpStack out;
    out.Stack.reserve(stack->size());
    for (const nlohmann::json& item : *stack) {
        if (!item.is_object()) return std::nullopt;
        auto key = item.find("OpKey");
        if (key == item.end() || !key->is_string()) return std::nullopt;
        // Only unary keys have the prefix and suffix texts the wrapping writes.
        const Operations::Entry* entry = Operations::Find(key->get_ref<const std::string&>());
        if (entry == nullptr || entry->type != Operations::Arity::kUnary) return std::nullopt;
        // Missing and null both leave the result empty; a value that is present but does not
        // decode fails the stack.
        std::optional<num::BigFloat> result;
        auto res = item.find("Result");
        if (res != item.end() && !res->is_null()) {
            result = num::BigFloat::FromJson(*res);
            if (!result) return std::nullopt;
        }
        out.Stack.push_back(UnaryOpStackItem{key->get<std::string>(), std::move(result)});
    }
    return out;
}

// Decoding into a separate object first keeps a failure at a late item from leaving Stack half
// replaced.
bool UnaryOpStack::Restore(const nlohmann::json& j) {
    std::optional<UnaryOpStack> decoded = FromJson(j);
    if (!decoded) return false;
    Stack = std::move(decoded->Stack);
    return true;
}

}  // namespace engine
