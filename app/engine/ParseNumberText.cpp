#include "app/engine/ParseNumberText.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/engine/Operations.h"
#include "platform/number/NumberLocale.h"

namespace engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void RemoveAll(std::string& text, std::string_view what) {
    if (what.empty()) return;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, what.size(), what) == 0) {
            i += what.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

// Matches "-?[0-9]+(\.[0-9]+)?([eE]-?[0-9]+)?" against the whole text. Written out by hand: a
// backtracking regex engine recurses once per character and a long pasted text would exhaust the
// stack. Returns where the exponent's "e" is (npos without one), or nothing when it does not match.
std::optional<size_t> MatchNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    size_t end = SkipDigits(text, i);
    if (end == i) return std::nullopt;
    i = end;
    if (i < text.size() && text[i] == '.') {
        end = SkipDigits(text, i + 1);
        if (end == i + 1) return std::nullopt;
        i = end;
    }
    size_t exponentAt = std::string_view::npos;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponentAt = i++;
        // The display writes tiny numbers as "1.23e-11"; what it shows must paste back.
        if (i < text.size() && text[i] == '-') ++i;
        end = SkipDigits(text, i);
        if (end == i) return std::nullopt;
        i = end;
    }
    if (i != text.size()) return std::nullopt;
    return exponentAt;
}

}  // namespace

num::BigFloat ParseNumberText(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    for (char c : input) {
        if (c != ' ') text += c;
    }

    const auto dots = std::count(text.begin(), text.end(), '.');
    const auto commas = std::count(text.begin(), text.end(), ',');
    if (commas >= 2) {
        RemoveAll(text, ",");
    } else if (dots >= 2) {
        RemoveAll(text, ".");
        std::replace(text.begin(), text.end(), ',', '.');
    } else {
        RemoveAll(text, num::NumberLocale::Current().grouping);
        std::replace(text.begin(), text.end(), ',', '.');
    }

    std::optional<size_t> exponentAt = MatchNumber(text);
    if (!exponentAt) return ErrorNumber();
    if (*exponentAt != std::string::npos) text[*exponentAt] = 'e';
    // A whole number gets its ".0" in front of any exponent, so "1e5" stays readable.
    if (text.find('.') == std::string::npos) {
        text.insert(*exponentAt == std::string::npos ? text.size() : *exponentAt, ".0");
    }
    // Read as written: no digit of "0.x" or "0.5e3" is lost.
    std::optional<num::BigFloat> value = num::BigFloat::Parse(text);
    // Beyond the library's range the reader gives an infinity; the paste must reject that text
    // rather than put an infinite operand on the display.
    if (!value || !value->IsFinite()) return ErrorNumber();
    return *value;
}

}  // namespace engine
