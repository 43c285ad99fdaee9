/*
 * Drives the whole calculator through operation strings and checks the display text, result flag,
 * tape and saved state that follow. Tables of KeyScript feed one parameterized test, which plays a
 * script key by key on a fresh Calculator and compares the display after each step. Strings
 * beginning with "|" type characters, those with "_" are entry, memory, mode or clearing keys, and
 * the rest name operations. Formatted text depends on the process locale, so tests that compare it
 * set the locale first. Separate tests then look behind the display, at flags, callbacks, the
 * operator stack and JSON records.
 */
#include "app/engine/Calculator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

// Sets the process locale for one test and puts "C" back afterwards.
class LocaleGuard {
  public:
    // setlocale returns null and changes nothing when the locale is not installed. Ok() reports
    // that, so a test can stop with the locale's name instead of failing on separators.
    explicit LocaleGuard(const char* name) { ok_ = std::setlocale(LC_ALL, name) != nullptr; }
    // Runs on an early return from a failed ASSERT too, so a German or US locale cannot leak into
    // the next test.
    ~LocaleGuard() { std::setlocale(LC_ALL, "C"); }
    bool Ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// A calculator set up as the main screen sets it up: display hook installed, round to nearest,
// "_CE" pressed once.
struct Config {
    // Prepare does not apply this field. The test has to hold a LocaleGuard for it, as
    // DisplayAfterEachKey does.
    const char* locale = "en_US.UTF-8";
    // Becomes DisplayLimit, the characters available for a number: pi shows as 3.1415926536 with
    // 12 and gets 22 decimals with 24.
    int budget = 12;
    bool fixed = false;
    // Does not limit the display while fixed is false: the wide pi case shows 22 decimals with
    // this still at 12.
    int decimals = 12;
    RoundingRule rule = RoundingRule::kToNearestOrAwayFromZero;
    std::vector<int64_t> memory = {};  // oldest first
};

// The order matters for the entry state: "_CE" runs first, and the display limits and registers
// are set on the calculator it leaves behind.
void Prepare(Calculator& calc, const Config& s) {
    calc.History.DispAddVisualizer = [](const CalcHistory::LastOpItem&) {};
    calc.Display.RoundType = s.rule;
    calc.RunScript({"_CE"});
    calc.Display.DisplayLimit = s.budget;
    calc.Display.FixedDecimals = s.fixed;
    calc.Display.RoundDecimals = s.decimals;
    // Fills memData directly, so no key is pressed and MemSize is not consulted. The last value
    // listed is the newest register, the one "_mr" recalls.
    for (int64_t m : s.memory) calc.Memory.memData.push_back(BigFloat(m));
}

// One operation string and the display text expected right after it.
using Step = std::pair<std::string, std::string>;

// One calculator lives through all steps of a script, so each expected text depends on the keys
// before it. The name also becomes the test name, which limits it to letters, digits and
// underscores.
struct KeyScript {
    std::string name;
    std::vector<Step> steps;
    Config setup = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of dumping the bytes of the struct.
void PrintTo(const KeyScript& script, std::ostream* os) {
    *os << script.name;
}

class CalculatorScript : public ::testing::TestWithParam<KeyScript> {};

TEST_P(CalculatorScript, DisplayAfterEachKey) {
    const KeyScript& script = GetParam();
    LocaleGuard locale(script.setup.locale);
    ASSERT_TRUE(locale.Ok()) << script.setup.locale;
    Calculator calc;
    Prepare(calc, script.setup);
    // Collects the keys pressed so far, so that a failure shows the whole path to the wrong
    // display and not just the last key.
    std::string sofar;
    for (const auto& [op, shows] : script.steps) {
        sofar += (sofar.empty() ? "" : " ") + op;
        // Passing one operation per call allows a look at the display between keys. EXPECT rather
        // than ASSERT lets the rest of the script run after a mismatch.
        calc.RunScript({op});
        EXPECT_EQ(calc.Display.DisplayText(), shows) << "after " << sofar;
    }
}

const std::string kMinus = "\u2212";  // typed entries show U+2212; formatted results keep "-"

// In 2 + 3 × 4, "times" binds tighter than the waiting "plus", so nothing is applied yet and 3
// stays on the display. "=" then computes 3 × 4 = 12 and 2 + 12 = 14. The next "=" repeats the
// operation applied last, + 12, which gives 26. Equal priorities go left to right even for powers:
// 2, 3, 2 gives (2³)² = 64, not 2⁹ = 512. A "+" inside typed text is not the "plus" key and is
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Precedence, CalculatorScript,
    ::testing::Values(
        KeyScript{"TimesBindsTighter",
                  {{"|2", "2"},
                   {"plus", "2"},
                   {"|3", "3"},
                   {"times", "3"},
                   {"|4", "4"},
                   {"=", "14"},
                   {"=", "26"}}},
        KeyScript{
            "EqualPrioritiesLeftToRight",
            {{"|2", "2"}, {"power", "2"}, {"|3", "3"}, {"power", "8"}, {"|2", "2"}, {"=", "64"}}},
        KeyScript{
            "MinusThenDivide",
            {{"|10", "10"}, {"minus", "10"}, {"|6", "6"}, {"div", "6"}, {"|4", "4"}, {"=", "8.5"}}},
        KeyScript{"ScriptClearsThenMultiplies",
                  {{"_C", "0"}, {"|25", "25"}, {"times", "25"}, {"|4", "4"}, {"=", "100"}}},
        KeyScript{"TypedTextSkipsNonKeys", {{"|12+3", "123"}}},
        KeyScript{"DoubleZeroKey",
                  {{"|5", "5"}, {"_00", "500"}, {"_.", "500."}, {"_00", "500.00"}}},
        KeyScript{"ForeignOperationDoesNothing", {{"|7", "7"}, {"frobnicate", "7"}, {"", "7"}}}),
    [](const auto& info) { return info.param.name; });

// "=" keeps the last operator and its right side for the next "=": 2 + 3 gives 5, then 8, then 11.
// A new number or a unary result becomes the left side of that repeat, hence 10 + 3 = 13 and √5 +
// 3. When "=" follows an operator directly, the shown number serves as the right side as well: 2 ×
// 2 = 4, and repeating × 2 gives 8.
INSTANTIATE_TEST_SUITE_P(
    RepeatedEquals, CalculatorScript,
    ::testing::Values(
        KeyScript{"RepeatsLastOperation",
                  {{"|2", "2"}, {"plus", "2"}, {"|3", "3"}, {"=", "5"}, {"=", "8"}, {"=", "11"}}},
        KeyScript{
            "RepeatsOnNewNumber",
            {{"|2", "2"}, {"plus", "2"}, {"|3", "3"}, {"=", "5"}, {"|10", "10"}, {"=", "13"}}},
        KeyScript{"ShownNumberIsRightSide", {{"|2", "2"}, {"times", "2"}, {"=", "4"}, {"=", "8"}}},
        KeyScript{"RepeatAfterUnary",  // √5 + 3
                  {{"|2", "2"},
                   {"plus", "2"},
                   {"|3", "3"},
                   {"=", "5"},
                   {"sqrt", "2.2360679775"},
                   {"=", "5.2360679775"}}},
        KeyScript{"NothingToRepeatAtStart", {{"|5", "5"}, {"=", "5"}, {"=", "5"}}}),
    [](const auto& info) { return info.param.name; });

// In 2 × (3 + 4) the ")" applies the group alone and shows 7, and "=" then multiplies by the 2
// outside. "=" also closes a group left open. A number before "(" with no operator between them is
// dropped, and one typed after ")" replaces the group's value, so 2 × 5 = 10. A ")" with no open
// bracket applies what is pending and leaves a repeat behind: 5, then 5 + 3 = 8. After a properly
// closed group there is nothing to repeat, and 7 stays 7.
INSTANTIATE_TEST_SUITE_P(
    Brackets, CalculatorScript,
    ::testing::Values(KeyScript{"GroupFirst",
                                {{"|2", "2"},
                                 {"times", "2"},
                                 {"(", "0"},
                                 {"|3", "3"},
                                 {"plus", "3"},
                                 {"|4", "4"},
                                 {")", "7"},
                                 {"=", "14"}}},
                      KeyScript{"EqualsClosesGroup",
                                {{"|2", "2"},
                                 {"times", "2"},
                                 {"(", "0"},
                                 {"|3", "3"},
                                 {"plus", "3"},
                                 {"|4", "4"},
                                 {"=", "14"}}},
                      KeyScript{"GroupAloneRepeatsNothing",
                                {{"(", "0"},
                                 {"|3", "3"},
                                 {"plus", "3"},
                                 {"|4", "4"},
                                 {")", "7"},
                                 {"=", "7"},
                                 {"=", "7"}}},
                      KeyScript{"NumberBeforeBracketDropped",
                                {{"|7", "7"},
                                 {"(", "0"},
                                 {"|2", "2"},
                                 {"plus", "2"},
                                 {"|3", "3"},
                                 {")", "5"},
                                 {"=", "5"}}},
                      KeyScript{"CloseWithoutOpenAppliesAll",
                                {{"|2", "2"}, {"plus", "2"}, {"|3", "3"}, {")", "5"}, {"=", "8"}}},
                      KeyScript{"ValueAfterCloseReplacesGroup",
                                {{"|2", "2"},
                                 {"times", "2"},
                                 {"(", "0"},
                                 {"|3", "3"},
                                 {"plus", "3"},
                                 {"|4", "4"},
                                 {")", "7"},
                                 {"|5", "5"},
                                 {"=", "10"}}},
                      KeyScript{"UnaryOnGroup",
                                {{"(", "0"},
                                 {"|2", "2"},
                                 {"plus", "2"},
                                 {"|7", "7"},
                                 {")", "9"},
                                 {"sqrt", "3"},
                                 {"plus", "3"},
                                 {"|1", "1"},
                                 {"=", "4"}}}),
    [](const auto& info) { return info.param.name; });

// An operator pressed straight after another takes its place: 2 + becomes 2 ×, and 3 gives 6.
// Swapping "times" for "plus" also lowers the priority, so the waiting 2 + 3 is applied at once
// and 5 appears. Whether a key in between counts as an operand decides this. "sqrt" and "_mr1" do,
// so 2 + 7 × 3 = 23, while after "_mr" the operator still replaces the pending one and the display
// falls back to its left side, 2.
INSTANTIATE_TEST_SUITE_P(
    ReplaceOperator, CalculatorScript,
    ::testing::Values(
        KeyScript{"TimesReplacesPlus",
                  {{"|2", "2"}, {"plus", "2"}, {"times", "2"}, {"|3", "3"}, {"=", "6"}}},
        KeyScript{"PlusReplacesTimesAndApplies",
                  {{"|2", "2"},
                   {"plus", "2"},
                   {"|3", "3"},
                   {"times", "3"},
                   {"plus", "5"},
                   {"|1", "1"},
                   {"=", "6"}}},
        KeyScript{"ClearEntryKeepsPending",
                  {{"|2", "2"}, {"plus", "2"}, {"|5", "5"}, {"_CE", "0"}, {"|3", "3"}, {"=", "5"}}},
        KeyScript{"ClearDropsPendingAndRepeat",
                  {{"|2", "2"},
                   {"plus", "2"},
                   {"|3", "3"},
                   {"_C", "0"},
                   {"|4", "4"},
                   {"=", "4"},
                   {"=", "4"}}},
        KeyScript{"RecallReplacesPendingOperator",
                  {{"|2", "2"}, {"plus", "2"}, {"_mr", "7"}, {"times", "2"}},
                  Config{.memory = {7}}},
        KeyScript{
            "NumberedRecallIsAnOperand",
            {{"|2", "2"}, {"plus", "2"}, {"_mr1", "7"}, {"times", "7"}, {"|3", "3"}, {"=", "23"}},
            Config{.memory = {7}}},
        KeyScript{"OperatorAfterUnaryIsNotReplacement",
                  {{"|2", "2"}, {"plus", "2"}, {"|9", "9"}, {"sqrt", "3"}, {"=", "5"}}},
        KeyScript{"UnaryOnShownOperand",  // 2 + √2
                  {{"|2", "2"}, {"plus", "2"}, {"sqrt", "1.4142135624"}, {"=", "3.4142135624"}}}),
    [](const auto& info) { return info.param.name; });

// With a sum or difference pending, percent takes its share of that operation's left side: 10
// percent of 200 is 20, so the results are 220 and 180. With a product, or with nothing pending,
// it divides by 100, giving 200 × 0.1 = 20. Inside a bracket the base is the left side of the
// inner sum, 200 and not the outer 50, so the group is 220 and 50 × 220 = 11,000.
INSTANTIATE_TEST_SUITE_P(
    Percent, CalculatorScript,
    ::testing::Values(
        KeyScript{
            "OfPendingSum",
            {{"|200", "200"}, {"plus", "200"}, {"|10", "10"}, {"percent", "20"}, {"=", "220"}}},
        KeyScript{
            "OfPendingDifference",
            {{"|200", "200"}, {"minus", "200"}, {"|10", "10"}, {"percent", "20"}, {"=", "180"}}},
        KeyScript{
            "WithProductIsFraction",
            {{"|200", "200"}, {"times", "200"}, {"|10", "10"}, {"percent", "0.1"}, {"=", "20"}}},
        KeyScript{"Alone", {{"|50", "50"}, {"percent", "0.5"}}},
        // The base is the pending sum's left side even after "CE" reset the shown result.
        KeyScript{"AfterClearEntry",
                  {{"|200", "200"},
                   {"plus", "200"},
                   {"|5", "5"},
                   {"_CE", "0"},
                   {"|10", "10"},
                   {"percent", "20"},
                   {"=", "220"}}},
        KeyScript{"OfSumInsideBracketUsesItsLeftSide",
                  {{"|50", "50"},
                   {"times", "50"},
                   {"(", "0"},
                   {"|200", "200"},
                   {"plus", "200"},
                   {"|10", "10"},
                   {"percent", "20"},
                   {")", "220"},
                   {"=", "11,000"}}}),
    [](const auto& info) { return info.param.name; });

// Constants count as entered operands, so "e" after "plus" completes the sum without a typed
// number. The mode keys leave the shown 0 alone and affect the trigonometric keys that follow. "@"
// reads the shown number as degrees and converts it to the current mode: 180 becomes pi in radians
// and stays 180 in degrees. The inverse functions must return to the starting value at display
// precision, for example 30, 0.5, 30.
INSTANTIATE_TEST_SUITE_P(
    ConstantsAndAngles, CalculatorScript,
    ::testing::Values(
        KeyScript{"Pi",
                  {{"pi", "3.1415926536"},
                   {"times", "3.1415926536"},
                   {"|2", "2"},
                   {"=", "6.2831853072"}}},
        KeyScript{"PiIsAnOperand",  // a constant after an operator is not a replacement
                  {{"|1", "1"}, {"plus", "1"}, {"e", "2.7182818285"}, {"=", "3.7182818285"}}},
        KeyScript{"PiWideDisplay", {{"pi", "3.1415926535897932384626"}}, Config{.budget = 24}},
        KeyScript{"SineInDegrees", {{"|30", "30"}, {"sin", "0.5"}, {"arcsin", "30"}}},
        KeyScript{
            "SineInRadians",
            {{"_rad", "0"}, {"pi", "3.1415926536"}, {"cos", "-1"}, {"arccos", "3.1415926536"}}},
        KeyScript{"DegreeSignInRadians", {{"_rad", "0"}, {"|180", "180"}, {"@", "3.1415926536"}}},
        KeyScript{"DegreeSignInDegrees", {{"|180", "180"}, {"@", "180"}}},
        KeyScript{"ModeSwitchesBack", {{"_rad", "0"}, {"_deg", "0"}, {"|90", "90"}, {"sin", "1"}}}),
    [](const auto& info) { return info.param.name; });

// An error appears when the operation is applied, not when its operand is typed: in 1 ÷ 0 the
// display still shows 0, and "plus" then forces the division and shows "Error". From there the
// error carries through later operations, so adding 1 does not hide it. "_C" ends it, and 2 + 2
// gives 4 again. The negated 4 is a typed entry and therefore shows U+2212.
INSTANTIATE_TEST_SUITE_P(
    Errors, CalculatorScript,
    ::testing::Values(
        KeyScript{"DivisionByZero", {{"|5", "5"}, {"div", "5"}, {"|0", "0"}, {"=", "Error"}}},
        KeyScript{"RootOfNegative", {{"|4", "4"}, {"_+-", kMinus + "4"}, {"sqrt", "Error"}}},
        KeyScript{"Overflow",
                  {{"|10", "10"}, {"EE", "10"}, {"|999999999", "999,999,999"}, {"=", "Error"}}},
        KeyScript{"FactorialOfFraction", {{"|2.5", "2.5"}, {"factorial", "Error"}}},
        KeyScript{"ErrorPropagates",
                  {{"|1", "1"},
                   {"div", "1"},
                   {"|0", "0"},
                   {"plus", "Error"},
                   {"|1", "1"},
                   {"=", "Error"}}},
        KeyScript{"ClearAfterError",
                  {{"|1", "1"},
                   {"div", "1"},
                   {"|0", "0"},
                   {"=", "Error"},
                   {"_C", "0"},
                   {"|2", "2"},
                   {"plus", "2"},
                   {"|2", "2"},
                   {"=", "4"}}}),
    [](const auto& info) { return info.param.name; });

// "_mr" recalls the newest register, whereas the numbered keys count from the oldest, starting at
// 1: with 4 and 9 stored, "_mr" shows 9 and "_mr1" shows 4. A recall from an empty bank leaves the
// display as it was, be it a typed 3 or the 0 after start.
INSTANTIATE_TEST_SUITE_P(
    Memory, CalculatorScript,
    ::testing::Values(
        // m+ keeps the typed entry open, so the next digit extends it (as specified).
        KeyScript{"MemoryAddKeepsEntry", {{"|5", "5"}, {"_m+", "5"}, {"|3", "53"}}},
        KeyScript{"RecallNewest", {{"_mr", "9"}}, Config{.memory = {4, 9}}},
        KeyScript{"RecallNumbered",
                  {{"_mr1", "4"}, {"_mr2", "9"}, {"_mr3", "9"}},
                  Config{.memory = {4, 9}}},
        KeyScript{"RecallFromEmptyMemory", {{"|3", "3"}, {"_mr", "3"}, {"_mr1", "3"}}},
        KeyScript{"ClearMemoryThenRecall", {{"_mc", "0"}, {"_mr", "0"}}, Config{.memory = {4}}}),
    [](const auto& info) { return info.param.name; });

// Fixed decimals apply once an entry is finished: a typed 2 turns into 2.00 when "div" is pressed.
// 2 ÷ 3 then shows 0.66 toward zero and 0.67 to nearest, and 1 ÷ 3 away from zero shows 0.34. The
// next step works on the rounded value, since 0.67 × 3 gives 2.01 and not 2.00. 99,999,999 squared
// is 9999999800000001, whose sixteen digits exceed the budget of 12. 9.9999998e15 fills it
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Formatting, CalculatorScript,
    ::testing::Values(
        KeyScript{"TypedNegativeUsesMinusSign",
                  {{"|12", "12"}, {"_+-", kMinus + "12"}, {"_+-", "12"}}},
        KeyScript{"NegativeResultKeepsHyphen",
                  {{"|2", "2"}, {"minus", "2"}, {"|5", "5"}, {"=", "-3"}}},
        KeyScript{"Backspace", {{"|123", "123"}, {"_b", "12"}, {"_b", "1"}, {"_b", "0"}}},
        KeyScript{"BackspaceOnResultClears",
                  {{"|2", "2"}, {"plus", "2"}, {"|3", "3"}, {"=", "5"}, {"_b", "0"}}},
        KeyScript{"GermanSeparators",
                  {{"|1234", "1.234"},
                   {"_.", "1.234,"},
                   {"|5", "1.234,5"},
                   {"div", "1.234,5"},
                   {"|4", "4"},
                   {"=", "308,625"}},
                  Config{.locale = "de_DE.UTF-8"}},
        KeyScript{"FixedTowardZero",
                  {{"|2", "2"}, {"div", "2.00"}, {"|3", "3"}, {"=", "0.66"}},
                  Config{.fixed = true, .decimals = 2, .rule = RoundingRule::kTowardZero}},
        KeyScript{"FixedAwayFromZero",
                  {{"|1", "1"}, {"div", "1.00"}, {"|3", "3"}, {"=", "0.34"}},
                  Config{.fixed = true, .decimals = 2, .rule = RoundingRule::kAwayFromZero}},
        KeyScript{"FixedToNearest",
                  {{"|2", "2"},
                   {"div", "2.00"},
                   {"|3", "3"},
                   {"=", "0.67"},
                   {"times", "0.67"},
                   {"|3", "3"},
                   {"=", "2.01"}},
                  Config{.fixed = true, .decimals = 2}},
        KeyScript{"LargeResultTurnsScientific",
                  {{"|99999999", "99,999,999"}, {"times", "99,999,999"}, {"=", "9.9999998e15"}}}),
    [](const auto& info) { return info.param.name; });

// --- flags, hooks, entry point ------------------------------------------------------------------

TEST(Calculator, ConstructionSetsPrecisionAndDefaults) {
    // A different precision is set first, so that the 256 checked below can only come from the
    // constructor and not from an earlier test.
    num::BigFloat::SetGlobalPrecision(64);
    Calculator calc;
    EXPECT_EQ(num::BigFloat::GlobalPrecision(), 256);
    EXPECT_EQ(calc.Mode, Calculator::AngleMode::kDeg);
    EXPECT_EQ(calc.Memory.MemSize, 5);
    EXPECT_TRUE(calc.Memory.memData.empty());
    EXPECT_TRUE(calc.Stack.Stack.empty());
    EXPECT_TRUE(calc.History.History.empty());
}

// The keys in before put isResult in a known state: "plus" leaves it true, a typed digit leaves it
// false. The keys "_m+", "_m-", "_deg", "_rad" and "_mc" are expected to keep whichever state they
// find. Operand keys such as "pi", "sqrt" and "_mr1" clear the flag although they show a computed
// or stored value, while plain "_mr" sets it. That difference agrees with the recall cases under
// ReplaceOperator.
TEST(Calculator, IsResultFlagPerKey) {
    struct Case {
        std::vector<std::string> before;
        std::string key;
        bool isResult;
    };
    const Case cases[] = {
        {{"|2"}, "plus", true},    {{"|2", "plus"}, "(", true}, {{"|2"}, ")", true},
        {{"|2"}, "=", true},       {{"|2"}, "_C", true},        {{}, "_mr", true},
        {{"plus"}, "|3", false},   {{"plus"}, "_.", false},     {{"plus"}, "_00", false},
        {{"plus"}, "_+-", false},  {{"plus"}, "_b", false},     {{"plus"}, "_CE", false},
        {{"plus"}, "_mr1", false}, {{"plus"}, "pi", false},     {{"plus"}, "sqrt", false},
        {{"plus"}, "_m+", true},   {{"|3"}, "_m-", false},      {{"plus"}, "_deg", true},
        {{"|3"}, "_rad", false},   {{"plus"}, "_mc", true},
    };
    for (const Case& c : cases) {
        // A fresh calculator per row keeps a flag or pending operator from one case out of the
        // next.
        Calculator calc;
        Prepare(calc, Config{.locale = "C", .memory = {7}});
        calc.RunScript(c.before);
        calc.RunScript({c.key});
        EXPECT_EQ(calc.Display.isResult, c.isResult) << c.key;
    }
}

TEST(Calculator, TapeUpdateAfterEveryKeyAndCharacter) {
    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    int calls = 0;
    calc.History.TapeVisualizerUpdate = [&] { ++calls; };
    calc.RunScript({"|12x", "plus", "_zz", "sin", "nope", "_mr3", "=", "_C"});
    // The typed text counts once per character, three for "12x" including the ignored x. The other
    // seven strings count once each, whether or not the calculator knows them.
    EXPECT_EQ(calls, 3 + 7);
    calc.TypeKeys("\u00e97");  // a two-byte character is one (ignored) key
    EXPECT_EQ(calls, 12);
    calc.EnterValue(BigFloat(3));
    EXPECT_EQ(calls, 13);
}

// In the default degree mode, the names of angle-dependent operations gain "_d", and in radian
// mode "_r". A name that already carries a suffix, or one that does not depend on the angle, comes
// back unchanged, so applying the function twice does no harm.
TEST(Calculator, ModeOpKey) {
    Calculator calc;
    for (std::string k : {"sin", "cos", "tan", "arcsin", "arccos", "arctan", "@"}) {
        EXPECT_EQ(calc.ModeOpKey(k), k + "_d");
    }
    // ProcessKey takes the key's bare name, without the "_" that marks it in a script string.
    calc.ProcessKey("rad");
    EXPECT_EQ(calc.ModeOpKey("arctan"), "arctan_r");
    EXPECT_EQ(calc.ModeOpKey("sin_d"), "sin_d");
    EXPECT_EQ(calc.ModeOpKey("sqrt"), "sqrt");
}

TEST(Calculator, EnterValueIsAnOperandTheHistoryLearns) {
    LocaleGuard locale("C");
    Calculator calc;
    Prepare(calc, Config{.locale = "C", .memory = {7}});
    // 9 √ mr1 + 1 =: the recalled 7 replaces √9, on the display and on the tape.
    calc.RunScript({"|9", "sqrt", "_mr1", "plus", "|1", "="});
    EXPECT_EQ(calc.Display.DisplayText(), "8");
    ASSERT_EQ(calc.History.History.size(), 2u);
    const auto& first = *calc.History.History[0];
    // A single subitem shows that the recalled 7 took the place of both the 9 and its root. Had it
    // been appended to the chain, the tape would disagree with the display's 7 + 1 = 8.
    ASSERT_EQ(first.Subitems.size(), 1u);
    EXPECT_EQ(first.Subitems[0]->SitType, CalcHistory::SubitemType::kNumber);
    EXPECT_EQ(first.Subitems[0]->Value->Description(), "7");

    // A pasted value after "=" starts the next calculation like a typed one.
    calc.EnterValue(BigFloat(20));
    // False means the pasted 20 counts as an entered operand, so the following "plus" takes it as
    // a left side and 20 + 1 = 21 comes out.
    EXPECT_FALSE(calc.Display.isResult);
    EXPECT_EQ(calc.Display.DisplayText(), "20");
    calc.RunScript({"plus", "|1", "="});
    EXPECT_EQ(calc.Display.DisplayText(), "21");
}

// A value from EnterValue has to behave like a typed one for percent as well: with 200 + pending,
// 10 becomes 20, where a lone 10 would become 0.1.
TEST(Calculator, PastedOperandPercentUsesPendingSum) {
    LocaleGuard locale("C");
    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    calc.RunScript({"|200", "plus"});
    calc.EnterValue(BigFloat(10));
    calc.RunScript({"percent"});
    EXPECT_EQ(calc.Display.DisplayText(), "20");
    calc.RunScript({"="});
    EXPECT_EQ(calc.Display.DisplayText(), "220");
}

TEST(Calculator, ClearAllClearsStackAndMarksCleared) {
    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    // Leaves two waiting operators and an open bracket, so that the stack and its priority offset
    // both have something to reset.
    calc.RunScript({"|2", "times", "(", "|3", "plus"});
    calc.ClearAll();
    EXPECT_TRUE(calc.Stack.Stack.empty());
    EXPECT_EQ(calc.Stack.PriorityOffset, 0);
    EXPECT_TRUE(calc.Display.Cleared);
    EXPECT_TRUE(calc.Display.isResult);
    EXPECT_TRUE(calc.Display.CurrentValue().IsZero());
}

// --- state records ------------------------------------------------------------------------------

TEST(CalculatorState, RoundTripMidCalculation) {
    LocaleGuard locale("C");
    // The prefixes stop in states that are hard to carry over: waiting operators inside an open
    // bracket, a repeat left by "=", radian mode with a chain of unary operations, a stored
    // register with nested brackets, and a group just closed.
    const std::vector<std::vector<std::string>> prefixes = {
        {"|2", "times", "(", "|3", "plus"}, {"|2", "plus", "|3", "=", "="},
        {"_rad", "|9", "sqrt", "sqr"},      {"|5", "_m+", "|4", "div", "(", "(", "|1"},
        {"|2", "plus", "(", "|3", ")"},
    };
    // These keys draw on state the display does not show: ")" on the stack, "sin" on the angle
    // mode, the double "=" on the repeated operation and "_mr" on the memory.
    const std::vector<std::string> rest = {"|4", ")", "sin", "=", "=", "_mr"};
    for (const auto& prefix : prefixes) {
        Calculator a;
        Prepare(a, Config{.locale = "C"});
        a.RunScript(prefix);
        nlohmann::json top = nlohmann::json::object();
        a.Save(top);

        Calculator b;
        Prepare(b, Config{.locale = "C"});
        // Goes through text and back, so a value that JSON cannot write and read unchanged would
        // show up here.
        b.Restore(nlohmann::json::parse(top.dump()));
        nlohmann::json again = nlohmann::json::object();
        b.Save(again);
        // Saving the restored calculator must reproduce the record. The loop below adds what this
        // cannot prove, namely that both calculators also behave alike from here on.
        EXPECT_EQ(top, again);
        for (const std::string& op : rest) {
            a.RunScript({op});
            b.RunScript({op});
            EXPECT_EQ(a.Display.DisplayText(), b.Display.DisplayText()) << op;
        }
    }
}

TEST(CalculatorState, ModeRecord) {
    Calculator calc;
    nlohmann::json top = nlohmann::json::object();
    calc.ProcessKey("rad");
    calc.SaveMode(top);
    EXPECT_EQ(top["mode"], "rad");
    Calculator other;
    other.RestoreMode(top);
    EXPECT_EQ(other.Mode, Calculator::AngleMode::kRad);
    // The mode is radians, not the default, before the bad records are read. A RestoreMode that
    // fell back to degrees on bad input would therefore be noticed.
    for (const char* bad :
         {R"({"mode":"grad"})", R"({"mode":1})", R"({})", R"([])", R"({"mode":null})"}) {
        other.RestoreMode(nlohmann::json::parse(bad));
        EXPECT_EQ(other.Mode, Calculator::AngleMode::kRad) << bad;
    }
}

TEST(CalculatorState, MalformedStackRecordKeepsCalculatorWorking) {
    LocaleGuard locale("C");
    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    calc.RunScript({"|2", "plus"});
    // An offset that no marker backs, and an operator the table lacks.
    calc.Restore(nlohmann::json::parse(R"({"stack":{"priorityOffset":3000,
        "stack":[{"LeftSide":"1p0","OpCode":"nope","Priority":10}]}})"));
    // The record is refused as a whole: the offset stays 0 and the 2 + entered before remains
    // pending.
    EXPECT_EQ(calc.Stack.PriorityOffset, 0);
    ASSERT_EQ(calc.Stack.Stack.size(), 1u);
    EXPECT_EQ(calc.Stack.Stack[0].OpCode, "plus");
    // With no bracket open, ")" applies 2 + 3 = 5, and "=" then repeats + 3 for 8. The old
    // calculation thus goes on as if no restore had been tried.
    calc.RunScript({"|3", ")", "="});
    EXPECT_EQ(calc.Display.DisplayText(), "8");
}

// Records that are each valid but disagree (the tape waits on "plus" while the stack has just
// opened a bracket): an operator replaces nothing, and the brackets still balance afterwards.
TEST(CalculatorState, DisagreeingRecordsKeepBracketsBalanced) {
    LocaleGuard locale("C");
    Calculator plus;
    Prepare(plus, Config{.locale = "C"});
    plus.RunScript({"|2", "plus"});
    Calculator bracket;
    Prepare(bracket, Config{.locale = "C"});
    bracket.RunScript({"|5", "times", "("});
    nlohmann::json top = nlohmann::json::object();
    plus.Save(top);
    nlohmann::json other = nlohmann::json::object();
    bracket.Save(other);
    // Swaps in the other calculator's stack, 5 × with an open bracket, while the tape and display
    // still belong to 2 +.
    top["stack"] = other["stack"];

    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    calc.Restore(top);
    // One open bracket raises the offset by 1000, which is how operators inside it outrank those
    // outside.
    ASSERT_EQ(calc.Stack.PriorityOffset, 1000);
    calc.RunScript({"times"});
    EXPECT_TRUE(OpStack::IsConsistent(calc.Stack.Stack, calc.Stack.PriorityOffset));
    calc.RunScript({"|3", "plus", "|4", ")"});
    EXPECT_EQ(calc.Stack.PriorityOffset, 0);
    calc.RunScript({"="});
    // 35 is 5 × (3 + 4). The "times" pressed right after the bracket adds no factor, and the
    // multiplication waiting outside survives.
    EXPECT_EQ(calc.Display.DisplayText(), "35");
}

// The tape as "op→expr" lines, oldest first, then the line under way.
std::vector<std::string> Tape(const Calculator& calc) {
    std::vector<std::string> out;
    for (const auto& line : calc.History.LastLines(calc.Display, calc.Display.DisplayText(), 15)) {
        out.push_back(line.Op + "\u2192" + line.Expr);
    }
    return out;
}

// The second "=" repeats + 3 on the new number 10. The tape must give 10 a line of its own, with
// no operator, or it would read 5 + 3 = 13.
TEST(CalculatorTape, RepeatAfterNewOperandShowsTheOperand) {
    LocaleGuard locale("C");
    Calculator calc;
    Prepare(calc, Config{.locale = "C"});
    calc.RunScript({"|2", "plus", "|3", "=", "|10", "="});
    EXPECT_EQ(calc.Display.DisplayText(), "13");
    EXPECT_EQ(Tape(calc), (std::vector<std::string>{"\u21922", "+\u21923", "=\u21925", "\u219210",
                                                    "+\u21923", "=\u219213"}));
}

// Neither the 9 nor its root may remain on the tape, since the sum shown is 7 + 1. The display
// side of the same script is checked in EnterValueIsAnOperandTheHistoryLearns.
TEST(CalculatorTape, RecalledRegisterReplacesUnaryChain) {
    LocaleGuard locale("C");
    Calculator calc;
    Prepare(calc, Config{.locale = "C", .memory = {7}});
    calc.RunScript({"|9", "sqrt", "_mr1", "plus", "|1", "="});
    EXPECT_EQ(Tape(calc), (std::vector<std::string>{"\u21927", "+\u21921", "=\u21928"}));
}

}  // namespace
}  // namespace engine
