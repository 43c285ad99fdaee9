/*
 * Holds what the calculator shows in one of two modes: while ClearOnAppend is set, the number in
 * LastResultNumber; otherwise the typed text in CurrValue. SetResult enters the first mode, and
 * ClearIfNeeded, which Append and Backspace call, leaves it. CurrentValue and DisplayText choose
 * their source by the same flag, so flag and source must change together. The typed text keeps ","
 * and "-" internally; the locale's separators and the minus glyph are put in just for display.
 */
#include "app/engine/CalcDisplay.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/ErrorText.h"
#include "app/engine/NumParsed.h"
#include "app/engine/Operations.h"
#include "app/engine/StateRecord.h"
#include "platform/number/NumberLocale.h"

namespace engine {

namespace {

constexpr const char* kMinusSign = "\u2212";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What typing can produce: "-"? digits ("," digits?)? — anything else in a state file would
// show as garbage or read as an error.
bool IsTypedEntry(std::string_view text) {
    // A sign needs a digit after it and a separator needs one before it: "-5," and "0,25" pass,
    // while "-", "" and ",5" fail.
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digitsStart) return false;
    if (i < text.size() && text[i] == ',') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    return i == text.size();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace

std::string CalcDisplay::FormatNumber(const num::BigFloat& number) const {
    CalcDispNumber formatter(number, RoundDecimals, RoundType, FixedDecimals);
    return formatter.Text(DisplayLimit);
}

num::BigFloat CalcDisplay::CurrentValue() const {
    if (ClearOnAppend) return LastResultNumber;
    if (!CurrValue) return ErrorNumber();
    if (*CurrValue == "0") return num::BigFloat(0);
    std::string t = *CurrValue;
    // Puts a digit on both sides of the separator before parsing: "5" becomes "5,", then "5,0",
    // then "5.0".
    if (t.find(',') == std::string::npos) t += ',';
    if (t.back() == ',') t += '0';
    // Read as typed: every digit of a tiny entry counts.
    ReplaceAll(t, ",", ".");
    std::optional<num::BigFloat> value = num::BigFloat::Parse(t);
    if (!value) return ErrorNumber();
    if (FixedDecimals) return RoundForDisplay(*value, RoundDecimals, RoundType);
    return *value;
}

std::string CalcDisplay::DisplayText() const {
    return DisplayText(DisplayLimit);
}

std::string CalcDisplay::DisplayText(int budget) const {
    // Rounds to nearest whatever RoundType says; with fixed decimals SetResult has already applied
    // RoundType to the number.
    if (ClearOnAppend) {
        // A result keeps the "-" the formatting writes.
        CalcDispNumber formatter(LastResultNumber, RoundDecimals,
                                 RoundingRule::kToNearestOrAwayFromZero, FixedDecimals);
        // With budget 8 and DisplayLimit 12 the first try gets 8 characters and the loop below may
        // go on to 9 to 12; a budget of 12 or more gets this one try.
        std::string text = formatter.Text(std::min(budget, DisplayLimit));
        // A number too long even in scientific form for a narrow display gets the characters
        // it needs; the label shrinks it.
        for (int more = budget + 1;
             formatter.CoreNum && text == ErrorText() && more <= DisplayLimit; ++more)
            text = formatter.Text(more);
        return text;
    }
    if (!CurrValue) return ErrorText();
    const num::NumberLocale locale = num::NumberLocale::Current();
    DisplayTextParts parts = SplitDisplayText(*CurrValue);
    std::string text = parts.sign + GroupDigits(parts.digits, locale.grouping);
    if (!parts.separator.empty()) {
        text += locale.decimal;
        text += parts.fraction;
    }
    ReplaceAll(text, "-", kMinusSign);
    return text;
}

void CalcDisplay::SetResult(const num::BigFloat& number, bool result) {
    if (FixedDecimals && !number.IsNaN()) {
        LastResultNumber = RoundForDisplay(number, RoundDecimals, RoundType);
    } else {
        LastResultNumber = number;
    }
    CurrValue = "0";
    ClearOnAppend = true;
    isResult = result;
}

void CalcDisplay::ClearIfNeeded() {
    // A lone "0" is dropped so that typing 5 gives "5", not "05". The entry is then present but
    // empty, so the caller must add a character or put "0" back.
    if (ClearOnAppend || !CurrValue || *CurrValue == "0") {
        CurrValue = "";
        ClearOnAppend = false;
    }
}

void CalcDisplay::Append(std::string_view key) {
    Cleared = false;
    isResult = false;
    if (key.size() == 1 && IsDigit(key[0])) {
        ClearIfNeeded();
        *CurrValue += key;
    } else if (key == ".") {
        // Must come first: it makes CurrValue present for the lines below, which dereference it.
        // On "0" it leaves "", which is refilled so that "." gives "0,".
        ClearIfNeeded();
        if (CurrValue->find(',') != std::string::npos) return;
        if (CurrValue->empty()) *CurrValue = "0";
        *CurrValue += ',';
    } else if (key == "+-") {
        // Skips ClearIfNeeded on purpose of the mode: a shown result is negated in place and stays
        // a result.
        ToggleSign();
    }
}

void CalcDisplay::Backspace() {
    // On a shown result this empties the entry, so backspace replaces the whole result with "0"
    // instead of taking off its last digit.
    ClearIfNeeded();
    isResult = false;
    std::string& value = *CurrValue;  // ClearIfNeeded leaves it present
    if (!value.empty()) {
        value.pop_back();
        // Deleting the digit of "-5" leaves a bare "-", which is no number; it is emptied and ends
        // as "0".
        if (value == "-") value.clear();
    }
    if (value.empty()) value = "0";
}

void CalcDisplay::ToggleSign() {
    if (ClearOnAppend) {
        LastResultNumber.Negate();
    } else if (!CurrValue) {
        CurrValue = "0";
    } else if (!CurrValue->empty() && CurrValue->front() == '-') {
        CurrValue->erase(0, 1);
    } else if (CurrValue->empty() || *CurrValue == "0") {
        // Zero gets no sign.
    } else {
        CurrValue->insert(CurrValue->begin(), '-');
    }
}

void CalcDisplay::Save(nlohmann::json& container, std::string_view key) const {
    nlohmann::json object = nlohmann::json::object();
    object["cleared"] = Cleared;
    object["clearOnAppend"] = ClearOnAppend;
    object["isResult"] = isResult;
    object["currValue"] = CurrValue ? nlohmann::json(*CurrValue) : nlohmann::json(nullptr);
    object["lastResultNumber"] = LastResultNumber.ToJson();
    container[std::string(key)] = std::move(object);
}

bool CalcDisplay::Restore(const nlohmann::json& container, std::string_view key) {
    bool ok = true;
    const nlohmann::json* object = StateRecord::Record(container, key, ok);
    if (object == nullptr) return ok;
    auto flag = [&](std::string_view name, bool& out) {
        // A flag that does not decode marks the restore as failed but does not stop it; the fields
        // after it are still read.
        if (StateRecord::Has(*object, name) && !StateRecord::ReadBool(*object, name, out))
            ok = false;
    };
    flag("cleared", Cleared);
    flag("clearOnAppend", ClearOnAppend);
    flag("isResult", isResult);

    if (auto it = object->find("currValue"); it != object->end()) {
        if (it->is_null()) {
            CurrValue.reset();
        } else if (it->is_string() && IsTypedEntry(it->get_ref<const std::string&>())) {
            CurrValue = it->get<std::string>();
        } else {
            ok = false;
        }
    }
    if (StateRecord::Has(*object, "lastResultNumber") &&
        !StateRecord::ReadNumber(*object, "lastResultNumber", LastResultNumber))
        ok = false;
    return ok;
}

}  // namespace engine
