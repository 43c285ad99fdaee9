/*
 * Checks how a big number becomes display text within a character budget, in automatic and in
 * fixed-decimal form, and how RoundForDisplay rounds a value. Num and Div make the inputs, while
 * Auto and Fixed build a new formatter per call, so table rows share no state. Separators come
 * from the C locale, which is process-wide; the fixture therefore pins en_US before each test and
 * goes back to "C" afterwards, and the expected texts rely on that.
 */
#include "app/engine/CalcDispNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/engine/ErrorText.h"
#include "app/engine/Operations.h"

namespace engine {
namespace {

using num::BigFloat;
using R = RoundingRule;

class CalcDispNumberTest : public ::testing::Test {
  protected:
    // setlocale returns null when the locale isn't installed; the ASSERT then skips the test body
    // instead of letting the texts fail one by one.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// A literal that doesn't parse fails the test but still returns NaN, so the remaining rows run.
BigFloat Num(const std::string& text) {
    std::optional<BigFloat> n = BigFloat::Parse(text);
    EXPECT_TRUE(n.has_value()) << text;
    return n.value_or(BigFloat::NaN());
}

BigFloat Div(int64_t a, int64_t b) {
    return BigFloat(a) / BigFloat(b);
}

// The 12 decimals passed here don't limit the automatic form: with a budget of 24, 1/3 shows more
// than twelve.
std::string Auto(const BigFloat& n, int budget, R rule = R::kToNearestOrAwayFromZero) {
    return CalcDispNumber(n, 12, rule, false).FormatAuto(budget);
}

std::string Fixed(const BigFloat& n, int decimals, R rule, int budget = 12) {
    return CalcDispNumber(n, decimals, rule, true).FormatFixed(budget);
}

// Sign, separators, decimal mark and exponent all use up the budget. 1,234,567,890 would take 13
// characters, so with 12 it turns scientific. 1.23e-10 stays plain because ten decimals still
// reach its first digit, while 1.23e-11 would show nothing but zeros and turns scientific too.
TEST_F(CalcDispNumberTest, AutomaticFormatFitsTheBudget) {
    struct Case {
        BigFloat number;
        int budget;
        const char* text;
    };
    // A one and a hundred zeros, so "1e100" is its shortest form: it fits five characters, and
    // four leave room for the error text alone.
    const std::string one = "1" + std::string(100, '0');
    const std::vector<Case> cases = {
        {Div(1, 3), 12, "0.3333333333"},
        {Div(2, 3), 12, "0.6666666667"},
        {Div(10, 3), 12, "3.3333333333"},
        {Div(1, 3), 24, "0.3333333333333333333333"},
        {Div(-2, 3), 12, "-0.666666667"},  // the sign takes a character
        {Num("123456789"), 12, "123,456,789"},
        {Num("1234567890"), 12, "1.23456789e9"},
        {Num("123456789012"), 12, "1.2345679e11"},
        {Num("123456789012"), 24, "123,456,789,012"},
        {Num("999999999999.6"), 12, "1e12"},
        {Num("99999.99999999"), 12, "100,000"},
        {Num("123.45678912"), 12, "123.45678912"},
        {Num("1234.5678"), 12, "1,234.5678"},
        {Num("0.0000000000123"), 12, "1.23e-11"},
        {Num("0.000000000123"), 12, "0.0000000001"},
        {Num("0." + std::string(69, '0') + "1"), 12, "1e-70"},
        {Num("-0." + std::string(74, '0') + "1"), 12, "-0"},
        {Num("0." + std::string(74, '0') + "1"), 24, "0"},
        {BigFloat(0), 12, "0"},
        {Num(one), 5, "1e100"},
        {Num(one), 4, ErrorText().c_str()},
        {Num("-" + one), 6, "-1e100"},
        {Num("1e300000"), 12, "1e300000"},
        {Num("-9.99999999999999999e40"), 12, "-1e41"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Auto(c.number, c.budget), c.text) << c.number.Description() << " / " << c.budget;
    }
}

// Rounding comes first, then fitting. 123456789.123 needs 11 characters for its integer part, and
// a mark plus one digit would make 13, so the fraction goes. 12345678901.5 has an integer part of
// 14 characters and falls back to scientific form.
TEST_F(CalcDispNumberTest, FixedFormatPadsAndFallsBack) {
    struct Case {
        const char* number;
        int decimals;
        R rule;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"2.5", 2, R::kToNearestOrAwayFromZero, "2.50"},
        {"1234.5", 2, R::kToNearestOrAwayFromZero, "1,234.50"},
        {"5", 1, R::kToNearestOrAwayFromZero, "5"},  // a lone "0" fraction is not shown
        {"5", 2, R::kToNearestOrAwayFromZero, "5.00"},
        {"2.345", 2, R::kToNearestOrAwayFromZero, "2.35"},
        {"2.345", 2, R::kAwayFromZero, "2.35"},
        {"2.345", 2, R::kTowardZero, "2.34"},
        {"2.3401", 2, R::kAwayFromZero, "2.34"},
        {"0.125", 2, R::kToNearestOrAwayFromZero, "0.13"},
        {"-2.5", 0, R::kToNearestOrAwayFromZero, "-3"},
        {"9.995", 2, R::kToNearestOrAwayFromZero, "10.00"},
        {"-0.001", 2, R::kToNearestOrAwayFromZero, "-0.00"},
        {"123456789.123", 2, R::kToNearestOrAwayFromZero, "123,456,789"},
        {"12345678901.5", 2, R::kToNearestOrAwayFromZero, "1.2345679e10"},
        {"99999999.999", 2, R::kToNearestOrAwayFromZero, "100,000,000"},
        {"0.5", 12, R::kToNearestOrAwayFromZero, "0.5000000000"},  // padding shrinks to fit
        {"-2.5", 0, R::kTowardZero, "-2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixed(Num(c.number), c.decimals, c.rule), c.text)
            << c.number << " decimals " << c.decimals;
    }
    // With room for 24 characters the same kind of number keeps its grouping and all four padded
    // decimals.
    EXPECT_EQ(Fixed(Num("1234567890.25"), 4, R::kToNearestOrAwayFromZero, 24),
              "1,234,567,890.2500");
}

TEST_F(CalcDispNumberTest, NonFiniteNumbersHaveNoDigitFormAndShowTheErrorText) {
    for (const BigFloat& n :
         {ErrorNumber(), BigFloat::NaN(), BigFloat::Infinity(), BigFloat::Infinity(true)}) {
        CalcDispNumber formatter(n, 2, R::kToNearestOrAwayFromZero, true);
        // An empty CoreNum marks a number without digits; each of the formats then answers with
        // the error text, whatever the budget.
        EXPECT_FALSE(formatter.CoreNum.has_value());
        EXPECT_EQ(formatter.FormatFixed(12), "Error");
        EXPECT_EQ(formatter.FormatAuto(24), "Error");
        EXPECT_EQ(formatter.Text(12), "Error");
    }
    EXPECT_EQ(ErrorText(), "Error");
}

TEST_F(CalcDispNumberTest, TextPicksTheFormatAndSetNumberReusesTheFormatter) {
    // Starts from the error number to show that SetNumber leaves nothing of the earlier failure
    // behind.
    CalcDispNumber formatter(ErrorNumber(), 2, R::kToNearestOrAwayFromZero, true);
    formatter.SetNumber(Num("2.5"));
    EXPECT_EQ(formatter.Text(12), "2.50");
    // The switch is read when Text is called, so the number needn't be set again.
    formatter.FixedDecimals = false;
    EXPECT_EQ(formatter.Text(12), "2.5");
    formatter.SetNumber(BigFloat::Infinity());
    EXPECT_EQ(formatter.Text(12), "Error");
}

TEST_F(CalcDispNumberTest, LocalesGiveTheirSeparatorsReadAtEveryCall) {
    const BigFloat n = Num("-1234567.25");
    struct Case {
        const char* locale;
        const char* autoText;
        const char* sciText;
    };
    // Grouping and decimal mark both follow the locale, in scientific form too, and "C" has no
    // grouping. "-1,234,567.25" is exactly 13 characters, the budget used below.
    const std::vector<Case> cases = {
        {"en_US.UTF-8", "-1,234,567.25", "-1.234567e18"},
        {"de_DE.UTF-8", "-1.234.567,25", "-1,234567e18"},
        {"fr_FR.UTF-8", "-1\u202f234\u202f567,25", "-1,234567e18"},
        {"C", "-1234567.25", "-1.234567e18"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr) << c.locale;
        EXPECT_EQ(Auto(n, 13), c.autoText) << c.locale;
        EXPECT_EQ(Auto(Num("-1234567000000000000"), 12), c.sciText) << c.locale;
    }
    // U+202F counts as one character: nine digits and two separators take eleven.
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    // Counted in UTF-8 bytes the text would take fifteen and miss the budget.
    EXPECT_EQ(Auto(Num("123456789"), 11), "123\u202f456\u202f789");
    EXPECT_EQ(Fixed(Num("1234.5"), 2, R::kToNearestOrAwayFromZero), "1\u202f234,50");
}

// The first cut goes to the nearest eighth decimal whatever the rule, and the rule applies to what
// is left. 2.34499999999999 becomes 2.345 and then 2.35, where one direct rounding would give
// 2.34. 0.99999999999 becomes 1 even toward zero, and asking for ten decimals still yields eight.
TEST_F(CalcDispNumberTest, RoundForDisplayCutsToEightDecimalsFirst) {
    struct Case {
        const char* number;
        int decimals;
        R rule;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"2.34499999999999", 2, R::kToNearestOrAwayFromZero, "2.35"},
        {"0.99999999999", 2, R::kTowardZero, "1"},
        {"2.345", 2, R::kTowardZero, "2.34"},
        {"-2.341", 2, R::kAwayFromZero, "-2.35"},
        {"1.123456789123", 10, R::kToNearestOrAwayFromZero, "1.12345679"},
        {"123", 0, R::kToNearestOrAwayFromZero, "123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundForDisplay(Num(c.number), c.decimals, c.rule), Num(c.expected)) << c.number;
    }
    EXPECT_EQ(RoundForDisplay(Div(2, 3), 2, R::kTowardZero), Num("0.66"));
    // Infinity has no digits to round and comes back as NaN.
    EXPECT_TRUE(RoundForDisplay(BigFloat::Infinity(), 2, R::kTowardZero).IsNaN());
}

}  // namespace
}  // namespace engine
