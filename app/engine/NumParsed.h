#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/engine/RoundingRule.h"
#include "platform/number/BigFloat.h"

namespace engine {

// The decimal digit form of one finite number: Sign Main.Decimal x 10^Exponent. Formatting works
// on these strings, never on the binary value, so rounding is exact in decimal.
class NumParsed {
  public:
    std::string Main;            // integer digits without sign or separators ("0" below one)
    std::string Decimal;         // fraction digits, may be empty
    std::string Sign;            // "-" or ""
    std::string Exponent = "0";  // "0" or "" means none; else digits with an optional "-"

    NumParsed() = default;

    // A copy whose fraction has its trailing zeros stripped.
    static NumParsed Copy(const NumParsed& other);

    // Sign, grouped integer digits, the decimal separator and fraction (a lone "0" fraction is not
    // shown), then "e" and the exponent unless omitted or zero.
    std::string Format(bool omitExponent, std::string_view groupingSeparator,
                       std::string_view decimalSeparator) const;
    // The same with the current locale's decimal separator.
    std::string Format(bool omitExponent, std::string_view groupingSeparator) const;
    // The value; ErrorNumber() when the digits cannot be read.
    num::BigFloat ToBigFloat() const;
    // Rounds the fraction to at most n digits in place (n < 0 counts as 0); when nothing is
    // dropped the fraction is padded with zeros to `minimum` digits.
    void Round(int n, RoundingRule rule, int minimum);
    // Position of the first fraction digit that is not "0"; -1 when there is none.
    int FirstNonZeroDecimal() const;
    // Rewrites the form in place with one leading digit (zero becomes plain "0").
    void ToScientific();
    // Fills all four fields from a text with "," as the decimal separator ("-12,5e3").
    void Parse(std::string_view text);

    // Whether the formatted text takes at most `budget` characters; with grouping, the separators
    // of the current locale are counted too.
    bool Fits(int budget, bool withGrouping) const;
    // The same with the grouping separator's length (in characters) given by the caller.
    bool FitsWithSeparatorLength(int budget, int separatorChars) const;
};

// Digits grouped by three from the right with `separator` between groups; unchanged when the
// separator is empty.
std::string GroupDigits(std::string_view digits, std::string_view separator);
// `text` without trailing "0" characters, but never shorter than `keep`.
std::string StripTrailingZeros(std::string_view text, int keep);
// One digit plus a carry of 0 or 1: the new digit and the carry out. Non-digits pass unchanged.
std::pair<char, int> AddCarry(char digit, int carry);
// Adds the carry to a digit string from its last digit; returns the digits and the carry out.
std::pair<std::string, int> PropagateCarry(std::string_view digits, int carry);
// Whether any character of `text` is not "0".
bool HasNonZeroDigit(std::string_view text);

// The parts of a typed entry ("-1234,5"): sign, integer digits, separator ("," or empty) and
// fraction digits.
struct DisplayTextParts {
    std::string sign;
    std::string digits;
    std::string separator;
    std::string fraction;
};
DisplayTextParts SplitDisplayText(std::string_view text);

}  // namespace engine
