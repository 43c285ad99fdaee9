#pragma once

#include <optional>
#include <string>

#include "app/engine/NumParsed.h"
#include "app/engine/RoundingRule.h"
#include "platform/number/BigFloat.h"
#include "platform/number/NumberLocale.h"

namespace engine {

// Formats one number for a character budget (the display's 12 or 24, or the tape's 12) under the
// display's rounding settings, with the locale's separators as they are when it is made.
// Short-lived: one per call or per walk.
class CalcDispNumber {
  public:
    std::optional<NumParsed> CoreNum;  // absent for NaN and infinite numbers
    int Rounding = 0;                  // decimals of the fixed format
    RoundingRule RoundingType = RoundingRule::kToNearestOrAwayFromZero;
    bool FixedDecimals = false;

    CalcDispNumber(const num::BigFloat& number, int decimals, RoundingRule rule, bool fixed);

    // Replaces the number, keeping the settings; lets one formatter serve a whole walk.
    void SetNumber(const num::BigFloat& number);

    // Fixed decimals, fewer when they do not fit, else the scientific form, else ErrorText().
    std::string FormatFixed(int budget) const;
    // As many decimals as fit (at most 70, no trailing zeros), else scientific, else ErrorText().
    std::string FormatAuto(int budget) const;
    // ErrorText() without CoreNum, else FormatFixed or FormatAuto as FixedDecimals says.
    std::string Text(int budget) const;

  private:
    std::string ScientificSearch(NumParsed& s, int k, int budget) const;

    num::NumberLocale locale_;  // read once: every text of this formatter uses the same one
    int groupingChars_ = 0;     // characters of locale_.grouping (U+202F is one)
};

// A result rounded to the display's fixed decimals: first cut to 8 decimals (to nearest, ties away
// from zero), then to `decimals` under `rule`. ErrorNumber() for NaN and infinite numbers.
num::BigFloat RoundForDisplay(const num::BigFloat& number, int decimals, RoundingRule rule);

}  // namespace engine
