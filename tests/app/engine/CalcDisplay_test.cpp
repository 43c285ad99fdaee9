/*
 * Feeds keys and results to the calculator display and checks the stored entry, the shown text and
 * the number handed on. Typing edits CurrValue, a text with a comma as decimal mark in all
 * locales, while SetResult fills LastResultNumber; ClearOnAppend decides which of the two is shown
 * and read, and makes the next digit start a new entry. Rounding and budget come from public
 * settings that tests change between calls. Shown text follows the process-wide C locale, so the
 * fixture sets it before each test and resets it after. The last tests cover saving to JSON and
 * restoring from it.
 */
#include "app/engine/CalcDisplay.h"

#include <gtest/gtest.h>

#include <clocale>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/Operations.h"

namespace engine {
namespace {

using nlohmann::json;
using num::BigFloat;

// Text that doesn't parse becomes NaN without failing here.
BigFloat Num(const std::string& text) {
    return BigFloat::Parse(text).value_or(BigFloat::NaN());
}

class CalcDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { UseLocale("en_US.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    // A failed ASSERT leaves just this helper. Called from SetUp it also skips the test body, but
    // a test that calls it directly runs on.
    void UseLocale(const char* name) { ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name; }

    // "b" is Backspace, "=1/3" shows 1/3 as a result, "=x" any parsable x; other steps are keys.
    void Run(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            if (step == "b") {
                display.Backspace();
            } else if (step == "=1/3") {
                display.SetResult(BigFloat(1) / BigFloat(3), true);
            } else if (step.size() > 1 && step[0] == '=') {
                display.SetResult(Num(step.substr(1)), true);
            } else {
                display.Append(step);
            }
        }
    }

    CalcDisplay display;
};

TEST_F(CalcDisplayTest, TypingEditsTheEntryAndTheShownText) {
    // One key script and the three views of its outcome: stored entry, shown text and numeric
    // value.
    struct Case {
        std::vector<std::string> steps;
        const char* currValue;
        const char* text;
        // Null skips the comparison, for 1/3, which can't be written as a literal.
        const char* value;  // CurrentValue
    };
    // The stored entry uses "," and an ASCII "-", while the shown one uses the locale's mark,
    // grouping and U+2212 for the sign. A second "." is ignored, and zero takes no sign. Deleting
    // the 5 of "-5" gives "0", not a lone "-". Toggling the sign of a shown result changes the
    // result and leaves the entry at "0".
    const std::vector<Case> cases = {
        {{}, "0", "0", "0"},
        {{"0", "0", "5"}, "5", "5", "5"},
        {{"1", "2", "3", "4"}, "1234", "1,234", "1234"},
        {{"."}, "0,", "0.", "0"},
        {{".", "5"}, "0,5", "0.5", "0.5"},
        {{"1", ".", ".", "5"}, "1,5", "1.5", "1.5"},
        {{"5", "."}, "5,", "5.", "5"},
        {{"1", "2", "+-"}, "-12", "\u221212", "-12"},
        {{"1", "2", "+-", "+-"}, "12", "12", "12"},
        {{"+-"}, "0", "0", "0"},
        {{"5", ".", "b"}, "5", "5", "5"},
        {{"5", "+-", "b"}, "0", "0", "0"},
        {{"1", "b", "b"}, "0", "0", "0"},
        {{".", "0", "5"}, "0,05", "0.05", "0.05"},
        {{".", "5", "+-"}, "-0,5", "\u22120.5", "-0.5"},
        {{"1", "2", "3", "4", "5", "6", "7", ".", "2", "5", "+-"},
         "-1234567,25",
         "\u22121,234,567.25",
         "-1234567.25"},
        // Every digit of a tiny entry counts.
        {{".", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
          "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "7"},
         "0,000000000000000000007",
         "0.000000000000000000007",
         "0.000000000000000000007"},
        // Typed entries have no budget.
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4"},
         "12345678901234",
         "12,345,678,901,234",
         "12345678901234"},
        {{"x", "00", "5"}, "5", "5", "5"},  // unknown keys change nothing
        {{"=1/3"}, "0", "0.3333333333", nullptr},
        {{"=1/3", "b"}, "0", "0", "0"},
        {{"=1/3", "7"}, "7", "7", "7"},
        {{"=-2.5", "+-"}, "0", "2.5", "2.5"},  // the shown result changes its sign
        {{"=-2.5"}, "0", "-2.5", "-2.5"},      // a result keeps the formatting's "-"
    };
    for (const Case& c : cases) {
        // A new display per row, so no row inherits an entry or flags.
        display = CalcDisplay();
        Run(c.steps);
        // Joins the keys into a label that tells which row failed.
        std::string script;
        for (const std::string& s : c.steps) script += s + " ";
        EXPECT_EQ(display.CurrValue.value_or("<absent>"), c.currValue) << script;
        EXPECT_EQ(display.DisplayText(), c.text) << script;
        if (c.value) {
            EXPECT_EQ(display.CurrentValue(), Num(c.value)) << script;
        }
    }
}

TEST_F(CalcDisplayTest, TinyTypedValuesAreReadDirectly) {
    // Far below the working precision of 1 + x: reading "1,000…7" and subtracting 1 would give 0.
    std::vector<std::string> keys = {"."};
    keys.insert(keys.end(), 120, "0");
    keys.push_back("7");
    // Runs the same keys without and with a sign, since the negative entry must keep its tiny
    // value too.
    for (const char* sign : {"", "+-"}) {
        display = CalcDisplay();
        Run(keys);
        if (*sign) Run({sign});
        const std::string expected =
            std::string(*sign ? "-" : "") + "0." + std::string(120, '0') + "7";
        EXPECT_EQ(display.CurrentValue(), Num(expected));
        // Equality alone would also hold if both sides had collapsed to zero.
        EXPECT_FALSE(display.CurrentValue().IsZero());
    }
}

TEST_F(CalcDisplayTest, FlagsFollowKeysAndResults) {
    // A new display behaves as if it were showing a result, so the first digit replaces the
    // initial 0. That first key then turns all three flags off.
    EXPECT_TRUE(display.Cleared);
    EXPECT_TRUE(display.ClearOnAppend);
    EXPECT_TRUE(display.isResult);
    display.Append("5");
    EXPECT_FALSE(display.Cleared);
    EXPECT_FALSE(display.ClearOnAppend);
    EXPECT_FALSE(display.isResult);
    display.SetResult(BigFloat(7), true);
    EXPECT_TRUE(display.ClearOnAppend);
    EXPECT_TRUE(display.isResult);
    EXPECT_EQ(display.CurrentValue(), BigFloat(7));
    // Set by hand, because the key typed earlier has turned it off and Backspace must be seen to
    // leave it alone.
    display.Cleared = true;
    display.Backspace();  // clears the result but not the Cleared flag
    EXPECT_TRUE(display.Cleared);
    EXPECT_FALSE(display.ClearOnAppend);
    EXPECT_FALSE(display.isResult);
    EXPECT_EQ(display.CurrentValue(), BigFloat(0));
    display.SetResult(BigFloat(7), true);
    display.Append("+-");  // also a typed key
    EXPECT_FALSE(display.Cleared);
    EXPECT_FALSE(display.isResult);
    // Changing the sign of a result ends its time as a result, but the number stays on show: with
    // this flag still on, -7 is read from LastResultNumber and the next digit starts afresh.
    EXPECT_TRUE(display.ClearOnAppend);
    EXPECT_EQ(display.CurrentValue(), BigFloat(-7));
}

TEST_F(CalcDisplayTest, AbsentEntryShowsTheErrorText) {
    // Without this the display would read the last result and never look at the absent entry.
    display.ClearOnAppend = false;
    display.CurrValue.reset();
    EXPECT_EQ(display.DisplayText(), "Error");
    EXPECT_TRUE(display.CurrentValue().IsNaN());
    // There is nothing to negate, so the entry starts over at "0" without a sign. Typing a digit
    // recovers in the same way.
    display.ToggleSign();
    EXPECT_EQ(display.CurrValue, "0");
    display.CurrValue.reset();
    display.Append("4");
    EXPECT_EQ(display.CurrValue, "4");
}

TEST_F(CalcDisplayTest, NonFiniteResultsShowTheErrorText) {
    for (const BigFloat& n : {ErrorNumber(), BigFloat::Infinity(), BigFloat::Infinity(true)}) {
        display.SetResult(n, true);
        EXPECT_EQ(display.DisplayText(), "Error");
        // Takes the number directly, while DisplayText goes through the stored result; both must
        // end in the same text.
        EXPECT_EQ(display.FormatNumber(n), "Error");
    }
    display.FixedDecimals = true;
    display.SetResult(BigFloat::Infinity(), true);  // rounding turns it into the error number
    EXPECT_TRUE(display.CurrentValue().IsNaN());
}

TEST_F(CalcDisplayTest, FixedDecimalsRoundResultsAndTypedValues) {
    display.FixedDecimals = true;
    display.RoundDecimals = 2;
    display.RoundType = RoundingRule::kTowardZero;
    display.SetResult(BigFloat(2) / BigFloat(3), true);
    // SetResult stores the rounded number, so the digits it cuts off are gone for later
    // calculations as well.
    EXPECT_EQ(display.LastResultNumber, Num("0.66"));
    EXPECT_EQ(display.DisplayText(), "0.66");
    // The cut to eight decimals comes before the user's rule and already gives 1, so even rounding
    // toward zero can't bring back 0.99.
    display.SetResult(Num("0.99999999999"), true);
    EXPECT_EQ(display.LastResultNumber, BigFloat(1));
    EXPECT_EQ(display.DisplayText(), "1.00");

    struct Case {
        RoundingRule rule;
        const char* value;
    };
    for (const Case& c :
         {Case{RoundingRule::kToNearestOrAwayFromZero, "1.23"},
          Case{RoundingRule::kAwayFromZero, "1.24"}, Case{RoundingRule::kTowardZero, "1.23"}}) {
        display.RoundType = c.rule;
        // Puts the display back into its result state, so the digits that follow begin a new entry
        // instead of extending the last one.
        display.SetResult(BigFloat(0), false);
        Run({"1", ".", "2", "3", "4", "5"});
        EXPECT_EQ(display.DisplayText(), "1.2345");  // typed entries show as typed
        // Typed text is rounded when it is read, not when it is shown: 1.2345 stays on the
        // display, but counts as 1.23 to nearest or toward zero and as 1.24 away from zero.
        EXPECT_EQ(display.CurrentValue(), Num(c.value)) << static_cast<int>(c.rule);
    }

    // The shown result always rounds to nearest; the stored one used the user's rule.
    display.RoundType = RoundingRule::kAwayFromZero;
    display.SetResult(Num("2.341"), true);
    EXPECT_EQ(display.LastResultNumber, Num("2.35"));
    // Written past SetResult, which would have rounded it, so a third decimal is left for the
    // display to round.
    display.LastResultNumber = Num("2.345");
    EXPECT_EQ(display.DisplayText(), "2.35");
    display.RoundType = RoundingRule::kTowardZero;
    EXPECT_EQ(display.DisplayText(), "2.35");
    // FormatNumber does follow the user's rule, so toward zero gives 2.34 where DisplayText gave
    // 2.35 for the same number.
    EXPECT_EQ(display.FormatNumber(Num("2.345")), "2.34");
}

TEST_F(CalcDisplayTest, BudgetComesFromDisplayLimit) {
    const BigFloat n = BigFloat(1) / BigFloat(3);
    display.SetResult(n, true);
    EXPECT_EQ(display.DisplayText(), "0.3333333333");
    // The result is kept at full precision and the limit is read at each call, so raising it
    // brings out more digits without setting the result again.
    display.DisplayLimit = 24;
    EXPECT_EQ(display.DisplayText(), "0.3333333333333333333333");
    // Twelve digits and three separators take 15 characters: they fit in 24, while a limit of 12
    // forces scientific form.
    EXPECT_EQ(display.FormatNumber(Num("123456789012")), "123,456,789,012");
    display.DisplayLimit = 12;
    EXPECT_EQ(display.FormatNumber(Num("123456789012")), "1.2345679e11");
}

// The same keys go in under each locale. "." is the decimal key throughout and the value read is
// always -1234.5; just the shown marks and grouping differ. Typed and calculated numbers also
// differ in their minus sign.
TEST_F(CalcDisplayTest, LocalesShapeTypedEntriesAndResults) {
    struct Case {
        const char* locale;
        const char* typed;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"en_US.UTF-8", "\u22121,234.5", "-1,234.5"},
        {"de_DE.UTF-8", "\u22121.234,5", "-1.234,5"},
        {"fr_FR.UTF-8", "\u22121\u202f234,5", "-1\u202f234,5"},
        {"C", "\u22121234.5", "-1234.5"},
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        display = CalcDisplay();
        Run({"1", "2", "3", "4", ".", "5", "+-"});
        EXPECT_EQ(display.DisplayText(), c.typed) << c.locale;
        EXPECT_EQ(display.CurrentValue(), Num("-1234.5")) << c.locale;
        display.SetResult(Num("-1234.5"), true);
        EXPECT_EQ(display.DisplayText(), c.result) << c.locale;
    }
}

TEST_F(CalcDisplayTest, SaveRestoreRoundTrip) {
    display.Cleared = false;
    // Typing after a result replaces it, so the record holds an entry in progress alongside a
    // stored result.
    Run({"=1/3", "1", "2", ".", "5", "+-"});
    // 1/7 has no finite decimal or binary form, so the equality below holds only if saving keeps
    // all of its digits.
    display.LastResultNumber = BigFloat(1) / BigFloat(7);
    display.FixedDecimals = true;  // settings are not part of the record
    json top = json::object();
    display.Save(top);
    ASSERT_TRUE(top["display"].is_object());
    // The two flags for clearing, isResult, the entry and the last result.
    EXPECT_EQ(top["display"].size(), 5u);

    CalcDisplay restored;
    // Going through text and back proves that the record survives being written out, not just
    // being copied in memory.
    restored.Restore(json::parse(top.dump()));
    EXPECT_EQ(restored.Cleared, display.Cleared);
    EXPECT_EQ(restored.ClearOnAppend, display.ClearOnAppend);
    EXPECT_EQ(restored.isResult, display.isResult);
    EXPECT_EQ(restored.CurrValue, "-12,5");
    EXPECT_EQ(restored.LastResultNumber, display.LastResultNumber);  // lossless
    EXPECT_FALSE(restored.FixedDecimals);
    EXPECT_EQ(restored.DisplayText(), "\u221212.5");

    // An absent entry is saved as null and comes back absent.
    display.CurrValue.reset();
    // The second argument names the record, so several displays can share one JSON object.
    display.Save(top, "other");
    EXPECT_TRUE(top["other"]["currValue"].is_null());
    // `restored` still holds "-12,5" here, so null actively clears the entry, whereas a missing
    // key would leave it as it was.
    restored.Restore(top, "other");
    EXPECT_FALSE(restored.CurrValue.has_value());
}

TEST_F(CalcDisplayTest, RestoreKeepsFieldsWhoseKeysAreMissingOrMalformed) {
    // These values all differ from those of a new display, so a Restore that fell back to defaults
    // would be noticed as well as one that took bad data.
    CalcDisplay reference;
    reference.Cleared = false;
    reference.ClearOnAppend = false;
    reference.isResult = false;
    reference.CurrValue = "42,5";
    reference.LastResultNumber = BigFloat(9);

    struct Case {
        const char* name;
        json top;
        bool changed;  // whether anything may differ from the reference
    };
    // The rows go from a wrong outer shape to wrong value types, then to strings that aren't
    // entries. "1.234" is refused because stored entries have no grouping and use a comma, and "-"
    // because no digit follows.
    const std::vector<Case> cases = {
        {"not an object", json::array({1, 2}), false},
        {"no display key", json{{"stack", json::object()}}, false},
        {"display not an object", json{{"display", "x"}}, false},
        {"empty object", json{{"display", json::object()}}, false},
        {"wrong types",
         json{{"display",
               {{"cleared", 1},
                {"clearOnAppend", "true"},
                {"isResult", nullptr},
                {"currValue", 5},
                {"lastResultNumber", true}}}},
         false},
        {"entries typing cannot make",
         json{{"display", {{"currValue", "abc"}, {"lastResultNumber", "12junk"}}}}, false},
        {"two separators", json{{"display", {{"currValue", "1,2,3"}}}}, false},
        {"lone sign", json{{"display", {{"currValue", "-"}}}}, false},
        {"empty entry", json{{"display", {{"currValue", ""}}}}, false},
        {"grouped entry", json{{"display", {{"currValue", "1.234"}}}}, false},
    };
    for (const Case& c : cases) {
        // Restore changes the display in place, so each row works on its own copy.
        CalcDisplay d = reference;
        d.Restore(c.top);
        EXPECT_EQ(d.Cleared, reference.Cleared) << c.name;
        EXPECT_EQ(d.ClearOnAppend, reference.ClearOnAppend) << c.name;
        EXPECT_EQ(d.isResult, reference.isResult) << c.name;
        EXPECT_EQ(d.CurrValue, reference.CurrValue) << c.name;
        EXPECT_EQ(d.LastResultNumber, reference.LastResultNumber) << c.name;
    }

    // Good keys are taken even next to bad ones.
    CalcDisplay d = reference;
    // Keys are judged one by one: `cleared` and `currValue` are taken and the string for
    // `isResult` is skipped. "-0," counts as an entry because a number may end in its decimal mark
    // while it is being typed.
    d.Restore(json{{"display", {{"cleared", true}, {"currValue", "-0,"}, {"isResult", "no"}}}});
    EXPECT_TRUE(d.Cleared);
    EXPECT_EQ(d.CurrValue, "-0,");
    EXPECT_FALSE(d.isResult);
    // The reference has ClearOnAppend off, so the restored entry is what is shown, with its open
    // decimal mark.
    EXPECT_EQ(d.DisplayText(), "\u22120.");
}

}  // namespace
}  // namespace engine
