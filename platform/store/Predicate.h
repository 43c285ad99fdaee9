#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/store/Value.h"

namespace store {

// Which objects a fetch or a batch update reaches. Equal and greater compare an integer
// attribute in SQL; the case-insensitive prefix runs over the text (NFC-normalised, case-folded)
// here, since SQLite's LIKE folds ASCII only and treats "%" and "_" as wildcards.
struct Predicate {
    enum class Kind { kAll, kEqual, kGreater, kBeginsWithCaseInsensitive };

    Kind kind = Kind::kAll;
    std::string attribute;
    int64_t number = 0;
    std::string text;

    static Predicate All() { return {}; }
    static Predicate Equal(std::string attribute, int64_t n) {
        return {Kind::kEqual, std::move(attribute), n, {}};
    }
    static Predicate Greater(std::string attribute, int64_t n) {
        return {Kind::kGreater, std::move(attribute), n, {}};
    }
    static Predicate BeginsWith(std::string attribute, std::string prefix) {
        return {Kind::kBeginsWithCaseInsensitive, std::move(attribute), 0, std::move(prefix)};
    }

    bool Matches(const Value& value) const;
    // NFC and case folding, for comparisons that ignore case; nullopt for text that is not UTF-8.
    static std::optional<std::string> Fold(const std::string& text);
};

}  // namespace store
