/*
 * Reads a published number into a sign, its significant digits and the place of the decimal point,
 * then writes it back in no more characters than asked. Read drops the grouping separators and
 * folds any exponent into the point, so "-1,234.5" becomes the digits "12345" with the point at 4.
 * Text tries the positional form with fewer and fewer decimals and then falls back to the
 * scientific form. Both forms round the stored digits afresh through RoundDigits, and ShorterForms
 * wraps Text in a callback for a text view.
 */
#include "widgets/NumberText.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Locale.h"

namespace widgets {

namespace {

constexpr std::string_view kMinusSign = "\u2212";
// Exponents beyond this many digits are no number the calculator shows.
constexpr size_t kMaxExponentDigits = 9;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Counts every byte that is not a UTF-8 continuation byte, so the three-byte minus sign U+2212 is
// one character.
int CharacterCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Digits rounded to `keep` leading digits, ties away from zero, without trailing zeros; `point`
// moves up by one when the carry runs out of the digits ("999" → "1").
std::string RoundDigits(const std::string& digits, long long keep, long long& point) {
    if (keep >= static_cast<long long>(digits.size())) return digits;
    // The first digit lies more than one place below the last place kept, so the value rounds to
    // zero.
    if (keep < 0) return "";
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    // With `keep` 0 the first digit alone decides: 0.06 to one decimal has digits "6" and point
    // -1, and rounds up to "1" with point 0, which is 0.1.
    if (digits[static_cast<size_t>(keep)] >= '5') {
        // Nines turn to zeros while the carry moves left. 9.96 to one decimal keeps "99", which
        // becomes "1" with the point moved from 1 to 2, so it shows as 10.
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++point;
        } else {
            ++kept[i - 1];
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    return kept;
}

}  // namespace

std::optional<NumberText> NumberText::Read(std::string_view text, std::string_view decimal,
                                           std::string_view grouping) {
    NumberText n;
    n.decimal_ = decimal;
    n.grouping_ = grouping;
    size_t i = 0;
    if (text.substr(0, 1) == "-") {
        n.negative_ = true;
        i = 1;
    } else if (text.substr(0, kMinusSign.size()) == kMinusSign) {
        n.negative_ = true;
        // The sign is kept as it was published, so the shorter form shows the same one.
        n.minus_ = kMinusSign;
        i = kMinusSign.size();
    }
    std::string integer, fraction;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            integer += text[i++];
        } else if (!grouping.empty() && !integer.empty() &&
                   text.substr(i, grouping.size()) == grouping) {
            i += grouping.size();
            // A grouping separator counts only between two digits; a trailing or doubled one makes
            // the text no number.
            if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
        } else {
            break;
        }
    }
    if (integer.empty()) return std::nullopt;
    if (!decimal.empty() && text.substr(i, decimal.size()) == decimal) {
        i += decimal.size();
        while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
    }
    long long exponent = 0;
    if (i < text.size() && text[i] == 'e') {
        ++i;
        const size_t start = i;
        if (i < text.size() && text[i] == '-') ++i;
        const size_t digitsStart = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        // The digit limit also keeps the exponent well inside a long long, so the conversion below
        // cannot overflow.
        if (i == digitsStart || i - digitsStart > kMaxExponentDigits) return std::nullopt;
        std::from_chars(text.data() + start, text.data() + i, exponent);
    }
    if (i != text.size()) return std::nullopt;

    std::string digits = integer + fraction;
    // The value is 0.DIGITS times ten to the power `point`. "0.05" starts as "005" with point 1;
    // dropping two leading zeros leaves "5" with point -1.
    long long point = static_cast<long long>(integer.size()) + exponent;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        point = 0;
    } else {
        digits.erase(0, first);
        point -= static_cast<long long>(first);
        // Trailing zeros go without moving the point: "1200" is "12" with point 4.
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    n.digits_ = std::move(digits);
    n.point_ = point;
    return n;
}

std::optional<NumberText> NumberText::Read(std::string_view text) {
    return Read(text, core::Locale::DecimalSeparator(), core::Locale::GroupingSeparator());
}

std::string NumberText::Positional(int decimals) const {
    long long point = point_;
    // The digits to keep are the integer ones plus the decimals: 1234.56 to one decimal keeps 5 of
    // "123456", giving "12346". The carry may raise the local `point`; point_ stays as read.
    const std::string digits = RoundDigits(digits_, point_ + decimals, point);
    std::string text = negative_ ? minus_ : "";
    // A negative number rounded to zero keeps its sign, as on the display.
    if (digits.empty()) return text + "0";
    std::string integer, fraction;
    if (point > 0) {
        integer = digits.substr(0, static_cast<size_t>(std::min<long long>(point, digits.size())));
        // Puts back integer zeros that Read dropped, so "12" with point 4 is "1200" again.
        integer.append(static_cast<size_t>(point - static_cast<long long>(integer.size())), '0');
        if (point < static_cast<long long>(digits.size()))
            fraction = digits.substr(static_cast<size_t>(point));
    } else {
        integer = "0";
        fraction = std::string(static_cast<size_t>(-point), '0') + digits;
    }
    for (size_t k = 0; k < integer.size(); ++k) {
        // A separator goes where the digits still to come are a multiple of three: in "1234567"
        // before the 2 and before the 5.
        if (k > 0 && (integer.size() - k) % 3 == 0) text += grouping_;
        text += integer[k];
    }
    if (!fraction.empty()) text += decimal_ + fraction;
    return text;
}

std::optional<std::string> NumberText::Scientific(int characters, long long room) const {
    const long long decimals = room - (negative_ ? 1 : 0);
    if (decimals < 0) return std::nullopt;
    if (digits_.empty()) return "0";
    // Starts with as many digits as `room` allows and drops one at a time until the exponent fits
    // too. 123456789012 in 9 characters starts at "1.2345679e11" and ends at "1.2346e11".
    for (long long keep = std::min<long long>(decimals + 1, digits_.size()); keep >= 1; --keep) {
        long long point = point_;
        const std::string digits = RoundDigits(digits_, keep, point);
        std::string text = negative_ ? minus_ : "";
        text += digits[0];
        if (digits.size() > 1) text += decimal_ + digits.substr(1);
        // The stored digits all follow the point, while this form has one digit before it, hence
        // the exponent is one less.
        text += "e" + std::to_string(point - 1);
        if (CharacterCount(text) <= characters) return text;
    }
    return std::nullopt;
}

std::optional<std::string> NumberText::Text(int characters) const {
    const long long fractionDigits = std::max(0LL, static_cast<long long>(digits_.size()) - point_);
    // Below one, room stays for "0" and the separator; a number whose first significant digit
    // falls outside it goes to the scientific form.
    const bool belowOne = point_ <= 0;
    const long long room = belowOne ? characters - 2 : characters;
    // The number of zeros between the separator and the first significant digit. For 3.2384626e-15
    // in 9 characters it is 14 against a room of 7, so the result is "3.238e-15".
    const long long firstNonZero = digits_.empty() ? -1 : -point_;
    if (belowOne && firstNonZero >= room && fractionDigits > room)
        return Scientific(characters, room);
    // More integer digits than characters can only go to the scientific form.
    if (point_ <= characters) {
        // Signs and grouping separators are not in `room`, so the finished text is measured each
        // time. "1,234.56" in 7 characters fails with two decimals and fits as "1,234.6".
        for (long long decimals = std::min(room, fractionDigits); decimals >= 0; --decimals) {
            std::string text = Positional(static_cast<int>(decimals));
            if (CharacterCount(text) <= characters) return text;
        }
    }
    return Scientific(characters, characters - 2);
}

wk::View::ShorterForms NumberText::ShorterForms(const std::string& text,
                                                std::vector<wk::TextRun> prefix,
                                                const gfx::Font& font, const gfx::Color& color) {
    std::optional<NumberText> number = Read(text);
    if (!number) return {};
    int prefixCharacters = 0;
    // A symbol run takes the space of one character. The count has to come before `prefix` is
    // moved into the callback.
    for (const wk::TextRun& r : prefix) prefixCharacters += r.symbol ? 1 : CharacterCount(r.text);
    return [number = *number, prefix = std::move(prefix), prefixCharacters, font,
            color](int characters) -> std::optional<std::vector<wk::TextRun>> {
        std::optional<std::string> shown = number.Text(characters - prefixCharacters);
        if (!shown) return std::nullopt;
        std::vector<wk::TextRun> runs = prefix;
        runs.push_back({*shown, font, color, nullptr});
        return runs;
    };
}

}  // namespace widgets
