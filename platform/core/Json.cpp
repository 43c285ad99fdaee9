/*
 * Reads and writes JSON, reporting bad text as nullopt: nesting is measured on the raw text first,
 * and the parser runs just on what passes.
 */
#include "platform/core/Json.h"

namespace core {

namespace {

// The deepest nesting of brackets outside strings; stops counting past the limit.
bool WithinDepth(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, [[1]] passes and [[[1]]] fails at its third bracket.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            // A stray closer can take this below zero; the parser then refuses the text.
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> Json::Parse(std::string_view text) {
    if (!WithinDepth(text, kMaxDepth)) return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

std::string Json::Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace core
