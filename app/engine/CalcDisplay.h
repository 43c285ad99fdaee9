#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/engine/RoundingRule.h"
#include "platform/number/BigFloat.h"

namespace engine {

// The model behind the display: the typed entry (text, "," as decimal separator, "-" as sign) or
// the last result (a number), the rounding settings and the character budget.
class CalcDisplay {
  public:
    bool Cleared = true;        // set by the clear keys; cleared by any typed key
    bool ClearOnAppend = true;  // a result is shown; the next typed key starts a new entry
    RoundingRule RoundType = RoundingRule::kToNearestOrAwayFromZero;
    int RoundDecimals = 12;
    bool FixedDecimals = false;
    int DisplayLimit = 12;  // character budget
    bool isResult = true;   // the flag of the last SetResult; false once a key is typed
    std::optional<std::string> CurrValue = "0";  // typed entry: "-"? digits ("," digits)?
    num::BigFloat LastResultNumber;

    // The number as the display would show it.
    std::string FormatNumber(const num::BigFloat& number) const;
    // The shown result, or the typed entry read as a number (rounded to the fixed decimals when
    // they are on); ErrorNumber() for an entry that cannot be read.
    num::BigFloat CurrentValue() const;
    // The formatted result, or the typed entry grouped with the locale's separators and U+2212
    // for its minus sign.
    std::string DisplayText() const;
    // The same for a display that shows only `budget` characters (at most DisplayLimit): the
    // result rounded, or in scientific form, for that budget, or for the least budget above it
    // that can show the number at all. A typed entry has no budget: it is shown whole.
    std::string DisplayText(int budget) const;
    void SetResult(const num::BigFloat& number, bool isResult);
    // "0"-"9", "." or "+-"; any other key only clears Cleared and isResult.
    void Append(std::string_view key);
    void Backspace();
    // Starts a new entry when a result or a lone "0" is shown.
    void ClearIfNeeded();
    void ToggleSign();

    // Writes the saved form as an object under `key` of `container`.
    void Save(nlohmann::json& container, std::string_view key = "display") const;
    // Reads the object under `key` back into this instance; a missing or malformed key leaves its
    // field unchanged. False when something there did not decode.
    bool Restore(const nlohmann::json& container, std::string_view key = "display");
};

}  // namespace engine
