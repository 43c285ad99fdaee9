/*
 * Decides in memory whether a value meets a predicate, folding both sides for the prefix kind.
 */
#include "platform/store/Predicate.h"

#include <glib.h>

#include <optional>

#include "platform/core/Utf8.h"

namespace store {

std::optional<std::string> Predicate::Fold(const std::string& text) {
    if (!core::Utf8::IsValid(text)) return std::nullopt;
    // GLib stops at a NUL byte; the parts between NULs are folded one by one.
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        // An empty stretch adds nothing, but its NUL is still copied below: "A", NUL, NUL, "B"
        // folds to "a", NUL, NUL, "b".
        if (end > start) {
            gchar* nfc = g_utf8_normalize(text.data() + start, static_cast<gssize>(end - start),
                                          G_NORMALIZE_NFC);
            if (!nfc) return std::nullopt;
            gchar* folded = g_utf8_casefold(nfc, -1);
            out += folded;
            g_free(folded);
            g_free(nfc);
        }
        if (end == text.size()) break;
        out.push_back('\0');
        start = end + 1;
    }
    return out;
}

bool Predicate::Matches(const Value& value) const {
    switch (kind) {
        case Kind::kAll:
            return true;
        case Kind::kEqual:
            // The stored 32-bit integer is widened to 64 bits, so a `number` outside its range
            // equals no value; absent values and text never match.
            return std::holds_alternative<int32_t>(value) && std::get<int32_t>(value) == number;
        case Kind::kGreater:
            return std::holds_alternative<int32_t>(value) && std::get<int32_t>(value) > number;
        case Kind::kBeginsWithCaseInsensitive: {
            if (!std::holds_alternative<std::string>(value)) return false;
            auto t = Fold(std::get<std::string>(value));
            auto p = Fold(text);
            if (!t || !p) {
                // If either side cannot be folded, the original bytes are compared, so case
                // counts.
                const std::string& raw = std::get<std::string>(value);
                return raw.compare(0, text.size(), text) == 0;
            }
            // Comparing only the first p->size() bytes makes this a prefix test; an empty prefix
            // matches every text.
            return t->compare(0, p->size(), *p) == 0;
        }
    }
    return false;
}

}  // namespace store
