#include "app/engine/CalcDispNumber.h"

#include <algorithm>

#include "app/engine/ErrorText.h"
#include "app/engine/Operations.h"
#include "app/engine/Utf8.h"

namespace engine {

namespace {

// Rounds a one-leading-digit form to j decimals, moving a carry out of "9.99…" back into the
// exponent so that one leading digit stays.
void RoundScientific(NumParsed& s, int j, RoundingRule rule) {
    s.Round(j, rule, 0);
    while (s.Main.size() > 1) {
        s.ToScientific();
        s.Round(j, rule, 0);
    }
    s.Decimal = StripTrailingZeros(s.Decimal, 0);
}

// The digit form of a finite number; absent for NaN and infinite numbers.
std::optional<NumParsed> DigitForm(const num::BigFloat& number) {
    if (number.IsNaN() || number.IsInfinite()) return std::nullopt;
    std::string text = number.Description();
    std::replace(text.begin(), text.end(), '.', ',');
    NumParsed form;
    form.Parse(text);
    return form;
}

}  // namespace

CalcDispNumber::CalcDispNumber(const num::BigFloat& number, int decimals, RoundingRule rule,
                               bool fixed)
    : Rounding(decimals),
      RoundingType(rule),
      FixedDecimals(fixed),
      locale_(num::NumberLocale::Current()),
      groupingChars_(static_cast<int>(Utf8::Length(locale_.grouping))) {
    SetNumber(number);
}

// The most fraction digits (k, k - 1, … 0) of the scientific form s that fit the budget.
std::string CalcDispNumber::ScientificSearch(NumParsed& s, int k, int budget) const {
    const int start = k - static_cast<int>(s.Sign.size());
    if (start < 0) return ErrorText();
    NumParsed p = NumParsed::Copy(s);
    for (int j = start; j >= 0; --j) {
        RoundScientific(p, j, RoundingType);
        if (p.FitsWithSeparatorLength(budget, groupingChars_)) {
            RoundScientific(s, j, RoundingType);
            return s.Format(false, locale_.grouping, locale_.decimal);
        }
    }
    return ErrorText();
}

void CalcDispNumber::SetNumber(const num::BigFloat& number) {
    CoreNum = DigitForm(number);
}

std::string CalcDispNumber::FormatFixed(int budget) const {
    if (!CoreNum) return ErrorText();
    auto minimumFor = [this](int n) { return FixedDecimals ? n : 0; };

    NumParsed t = NumParsed::Copy(*CoreNum);
    for (int n = Rounding; n >= 0; --n) {
        t.Round(n, RoundingType, minimumFor(n));
        if (t.FitsWithSeparatorLength(budget, groupingChars_)) {
            NumParsed m = NumParsed::Copy(*CoreNum);
            m.Round(n, RoundingType, minimumFor(n));
            return m.Format(true, locale_.grouping, locale_.decimal);
        }
    }
    if (FixedDecimals) {
        // The padded decimals did not fit: try again without padding.
        NumParsed u = NumParsed::Copy(*CoreNum);
        for (int n = Rounding; n >= 0; --n) {
            u.Round(n, RoundingType, 0);
            if (u.FitsWithSeparatorLength(budget, groupingChars_)) {
                NumParsed m = NumParsed::Copy(*CoreNum);
                m.Round(n, RoundingType, 0);
                return m.Format(true, locale_.grouping, locale_.decimal);
            }
        }
    }
    NumParsed m = NumParsed::Copy(*CoreNum);
    m.ToScientific();
    return ScientificSearch(m, budget - 2, budget);
}

std::string CalcDispNumber::FormatAuto(int budget) const {
    if (!CoreNum) return ErrorText();

    // Every returned text comes from f: never more than 70 decimals.
    NumParsed f = NumParsed::Copy(*CoreNum);
    f.Round(70, RoundingType, 0);

    // Below one the budget keeps room for "0" and the decimal separator.
    const bool belowOne = !HasNonZeroDigit(f.Main);
    const int k = belowOne ? budget - 2 : budget;
    if (belowOne && f.FirstNonZeroDecimal() >= k && static_cast<int>(f.Decimal.size()) > k) {
        f.ToScientific();
        return ScientificSearch(f, k, budget);
    }
    NumParsed w = NumParsed::Copy(*CoreNum);
    for (int n = k; n >= 0; --n) {
        w.Round(n, RoundingType, 0);
        if (w.FitsWithSeparatorLength(budget, groupingChars_)) {
            f.Round(n, RoundingType, 0);
            return f.Format(true, locale_.grouping, locale_.decimal);
        }
    }
    f.ToScientific();
    return ScientificSearch(f, budget - 2, budget);
}

std::string CalcDispNumber::Text(int budget) const {
    if (!CoreNum) return ErrorText();
    return FixedDecimals ? FormatFixed(budget) : FormatAuto(budget);
}

num::BigFloat RoundForDisplay(const num::BigFloat& number, int decimals, RoundingRule rule) {
    std::optional<NumParsed> form = DigitForm(number);
    if (!form) return ErrorNumber();
    form->Round(8, RoundingRule::kToNearestOrAwayFromZero, 0);
    form->Round(decimals, rule, 0);
    return form->ToBigFloat();
}

}  // namespace engine
