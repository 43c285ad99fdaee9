/*
 * Formats, rounds, rescales and parses numbers held as strings of decimal digits. Parse fills the
 * fields, Round and ToScientific rewrite them in place, and Format and ToBigFloat read them
 * without changing them. Round counts digits of the fraction only, so running ToScientific first
 * turns that into a count of significant digits after the leading one. Carries run as text from
 * the fraction into the integer digits. Fits measures the length from the fields without building
 * the formatted string.
 */
#include "app/engine/NumParsed.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/engine/Operations.h"
#include "app/engine/Utf8.h"
#include "platform/number/BigInt.h"
#include "platform/number/NumberLocale.h"

namespace engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

// Splits at `sep` dropping empty pieces; after `maxSplits` pieces the rest (separators and all)
// becomes the last piece, when it is not empty.
std::vector<std::string_view> SplitOmittingEmpty(std::string_view text, char sep, int maxSplits) {
    // Up to maxSplits + 1 pieces can come back: "1,2,3" with maxSplits 2 gives "1", "2" and the
    // rest, "3".
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != sep) continue;
        if (i > start) pieces.push_back(text.substr(start, i - start));
        start = i + 1;
        if (static_cast<int>(pieces.size()) == maxSplits) break;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

bool HasExponent(const std::string& exponent) {
    return !exponent.empty() && exponent != "0";
}

}  // namespace

// Free helpers ---------------------------------------------------------------------------------

std::string GroupDigits(std::string_view digits, std::string_view separator) {
    if (separator.empty() || digits.size() <= 3) return std::string(digits);
    size_t lead = digits.size() % 3;
    // Without this, a length divisible by three would start with a separator. "1234567" has a lead
    // of 1 and gives 1, 234, 567; "123456" has a lead of 3.
    if (lead == 0) lead = 3;
    std::string out(digits.substr(0, lead));
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += separator;
        out += digits.substr(i, 3);
    }
    return out;
}

std::string StripTrailingZeros(std::string_view text, int keep) {
    size_t end = text.size();
    while (static_cast<int>(end) > keep && end > 0 && text[end - 1] == '0') --end;
    return std::string(text.substr(0, end));
}

std::pair<char, int> AddCarry(char digit, int carry) {
    if (!IsDigit(digit) || carry == 0) return {digit, carry};
    int v = (digit - '0') + carry;
    if (v > 9) return {static_cast<char>('0' + v - 10), 1};
    return {static_cast<char>('0' + v), 0};
}

std::pair<std::string, int> PropagateCarry(std::string_view digits, int carry) {
    std::string out(digits);
    // "199" plus 1 gives "200" with no carry; "99" plus 1 gives "00" and carry 1, and the caller
    // has to put the 1 in front. An empty string hands the carry straight back, which Round relies
    // on when n is 0.
    for (size_t i = out.size(); i-- > 0;) {
        auto [d, c] = AddCarry(out[i], carry);
        out[i] = d;
        carry = c;
    }
    return {out, carry};
}

bool HasNonZeroDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c != '0'; });
}

DisplayTextParts SplitDisplayText(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Running to i == size pushes the last piece too, so even an empty text has a first piece.
    // Empty pieces are kept: "12," yields the separator with an empty fraction, and a comma just
    // typed is not lost.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    DisplayTextParts parts;
    std::string_view first = pieces.front();
    if (!first.empty() && first.front() == '-') {
        parts.sign = "-";
        first.remove_prefix(1);
    }
    parts.digits = std::string(first);
    if (pieces.size() >= 2) {
        parts.separator = ",";
        parts.fraction = std::string(pieces[1]);
    }
    return parts;
}

// NumParsed --------------------------------------------------------------------------------------

NumParsed NumParsed::Copy(const NumParsed& other) {
    NumParsed copy;
    copy.Main = other.Main;
    copy.Sign = other.Sign;
    copy.Exponent = other.Exponent;
    copy.Decimal = StripTrailingZeros(other.Decimal, 0);
    return copy;
}

std::string NumParsed::Format(bool omitExponent, std::string_view groupingSeparator,
                              std::string_view decimalSeparator) const {
    std::string text = Sign + GroupDigits(Main, groupingSeparator);
    // Only the exact text "0" is hidden. A fraction that Round padded to "00" is shown.
    if (!Decimal.empty() && Decimal != "0") {
        text += decimalSeparator;
        text += Decimal;
    }
    if (!omitExponent && HasExponent(Exponent)) {
        text += 'e';
        text += Exponent;
    }
    return text;
}

std::string NumParsed::Format(bool omitExponent, std::string_view groupingSeparator) const {
    return Format(omitExponent, groupingSeparator, num::NumberLocale::Current().decimal);
}

num::BigFloat NumParsed::ToBigFloat() const {
    // The text for BigFloat::Parse is built with "." whatever the locale. The sign is applied
    // last, to the finished magnitude.
    std::string text = Main.empty() ? std::string("0") : Main;
    if (!Decimal.empty() && Decimal != "0") text += "." + Decimal;
    std::optional<num::BigFloat> value = num::BigFloat::Parse(text);
    if (!value) return ErrorNumber();
    if (HasExponent(Exponent)) {
        // An exponent that is not a whole number counts as 0. Otherwise 12.5 with exponent 3
        // becomes 12.5 times 1000, or 12500.
        num::BigInt power = num::BigInt::FromDecimal(Exponent).value_or(num::BigInt(0));
        value->Multiply(num::BigFloat(10).PowInt(power));
    }
    if (Sign == "-") value->Negate();
    return *value;
}

void NumParsed::Round(int n, RoundingRule rule, int minimum) {
    n = std::max(n, 0);
    const int d = Length(Decimal);
    if (n < d) {
        // The rule sees just the first dropped digit, not those after it or the sign: 2.4999 with
        // n = 0 is decided by the 4.
        const char firstDropped = Decimal[static_cast<size_t>(n)];
        int carry = RoundUpDecision(firstDropped, rule) ? 1 : 0;
        auto [kept, keptCarry] = PropagateCarry(std::string_view(Decimal).substr(0, n), carry);
        Decimal = std::move(kept);
        // Rounding 0.996 up at n = 2 turns "99" into "00" with a carry, Main becomes "1" and the
        // zeros are stripped down to minimum. Main "999" becomes "000" and gets a "1" in front.
        // After ToScientific, 9.99 can therefore become 10 with its exponent unchanged, and needs
        // ToScientific again for a single leading digit.
        if (keptCarry == 1) {
            auto [main, mainCarry] = PropagateCarry(Main, 1);
            Main = std::move(main);
            if (mainCarry == 1) Main.insert(Main.begin(), '1');
        }
        Decimal = StripTrailingZeros(Decimal, minimum);
    } else if (minimum > d) {
        Decimal.append(static_cast<size_t>(minimum - d), '0');
    }
}

int NumParsed::FirstNonZeroDecimal() const {
    size_t pos = Decimal.find_first_not_of('0');
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// Expects Main without leading zeros other than a lone "0", because the shift is worked out from
// its length. Trailing zeros stay: "1200" becomes Main "1", Decimal "200", exponent 3.
void NumParsed::ToScientific() {
    std::string all = Main + Decimal;
    const long long mainLen = static_cast<long long>(Main.size());
    size_t firstNonZero = all.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        Main = "0";
        Decimal.clear();
        // Zero loses its sign here, so "-0" cannot come out.
        Sign.clear();
        Exponent = "0";
        return;
    }
    const long long z = static_cast<long long>(firstNonZero);
    Main = all.substr(firstNonZero, 1);
    Decimal = all.substr(firstNonZero + 1);
    num::BigInt e = num::BigInt::FromDecimal(Exponent).value_or(num::BigInt(0));
    // The shift is added to any exponent already present. 1234.5 has z = 0 and mainLen 4, giving
    // +3. 0.0012 joins to "00012" with z = 3 and mainLen 1, giving -(2 + 1) = -3, so 1.2e-3.
    if (z == 0) {
        e = e + num::BigInt(static_cast<int64_t>(mainLen - 1));
    } else {
        e = e - num::BigInt(static_cast<int64_t>(std::max(0LL, z - mainLen) + 1));
    }
    Exponent = e.ToString();
}

void NumParsed::Parse(std::string_view text) {
    // Expects a digit before the comma, as in "0,5", because empty pieces are dropped and the
    // first one left is read as Main.
    std::vector<std::string_view> pieces = SplitOmittingEmpty(text, ',', 2);
    Main.clear();
    Decimal.clear();
    Exponent = "0";
    if (pieces.size() == 1) {
        std::vector<std::string_view> sub = SplitOmittingEmpty(pieces[0], 'e', 2);
        if (!sub.empty()) Main = std::string(sub[0]);
        if (sub.size() >= 2) Exponent = std::string(sub[1]);
    } else if (pieces.size() >= 2) {
        Main = std::string(pieces[0]);
        std::vector<std::string_view> sub = SplitOmittingEmpty(pieces[1], 'e', 2);
        if (!sub.empty()) Decimal = std::string(sub[0]);
        if (sub.size() >= 2) Exponent = std::string(sub[1]);
    }
    if (!Main.empty() && Main.front() == '-') {
        Sign = "-";
        Main.erase(0, 1);
    } else {
        Sign.clear();
    }
    Decimal = StripTrailingZeros(Decimal, 0);
}

bool NumParsed::Fits(int budget, bool withGrouping) const {
    int separatorChars =
        withGrouping ? static_cast<int>(Utf8::Length(num::NumberLocale::Current().grouping)) : 0;
    return FitsWithSeparatorLength(budget, separatorChars);
}

bool NumParsed::FitsWithSeparatorLength(int budget, int separatorChars) const {
    // For -1234567,5 this is 1 + 7 + 1 + 1 = 10, and the two one-character separators below make
    // 12. Seven digits need (7 - 1) / 3 = 2 separators, six need 1.
    long long length = Length(Sign) + Length(Main) + (Decimal.empty() ? 0 : 1) + Length(Decimal);
    if (HasExponent(Exponent)) length += Length(Exponent) + 1;
    if (separatorChars > 0 && !Main.empty()) {
        length += static_cast<long long>(separatorChars) * ((Length(Main) - 1) / 3);
    }
    return length <= budget;
}

}  // namespace engine
