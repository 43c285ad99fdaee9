/*
 * Checks decimal numbers held as digit strings: how they are split, rounded, measured, formatted
 * and turned into a BigFloat. Parse reads "," as the decimal separator and "e" before the
 * exponent, whatever the locale. Round and ToScientific change the parts in place, while Fits and
 * Format depend on the process locale for what is shown. Several tests assign Decimal or Main
 * after parsing, to reach states that Parse itself tidies away.
 */
#include "app/engine/NumParsed.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

// Formatting reads the process locale; every test names the one it needs.
class NumParsedTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a machine without this
    // locale reports that and not wrong separators.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

NumParsed Parsed(const std::string& text) {
    NumParsed p;
    p.Parse(text);
    return p;
}

// The bars keep empty parts visible: "-1,25e7" gives "-|1|25|7", and a plain 123 gives "|123||0".
std::string Fields(const NumParsed& p) {
    return p.Sign + "|" + p.Main + "|" + p.Decimal + "|" + p.Exponent;
}

TEST_F(NumParsedTest, ParseSplitsSignDigitsFractionAndExponent) {
    struct Case {
        const char* text;
        const char* fields;
    };
    // Without an "e" the exponent reads "0", and even the empty text yields it.
    const std::vector<Case> cases = {
        {"123", "|123||0"},    {"-0,00123", "-|0|00123|0"},
        {"1,5000", "|1|5|0"},  // trailing fraction zeros go
        {"1,0", "|1||0"},      // a zero fraction becomes empty
        {"12e5", "|12||5"},    {"1,25e-7", "|1|25|-7"},
        {",5", "|5||0"},        // empty pieces are dropped
        {"1,2,3", "|1|2|0"},    // a third piece is ignored
        {"1,5e3e4", "|1|5|3"},  // also after a second "e"
        {"12e3e4", "|12||3"},  {"", "|||0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fields(Parsed(c.text)), c.fields) << c.text;
}

TEST_F(NumParsedTest, CopyStripsTrailingZerosOfTheFraction) {
    NumParsed p = Parsed("-7,25");
    // Set by hand because Parse would already have removed the zeros that Copy is meant to strip.
    p.Decimal = "2500";
    p.Exponent = "3";
    EXPECT_EQ(Fields(NumParsed::Copy(p)), "-|7|25|3");
}

TEST_F(NumParsedTest, DigitStringHelpers) {
    EXPECT_EQ(GroupDigits("123", ","), "123");
    EXPECT_EQ(GroupDigits("1234", ","), "1,234");
    EXPECT_EQ(GroupDigits("1234567", ","), "1,234,567");
    EXPECT_EQ(GroupDigits("123456", "\u202f"), "123\u202f456");
    EXPECT_EQ(GroupDigits("1234567", ""), "1234567");
    EXPECT_EQ(GroupDigits("", ","), "");

    // The second argument is the length below which nothing is stripped: "1200" with 3 stops at
    // "120". Shorter text is not padded up to it.
    EXPECT_EQ(StripTrailingZeros("1200", 0), "12");
    EXPECT_EQ(StripTrailingZeros("1200", 3), "120");
    EXPECT_EQ(StripTrailingZeros("000", 0), "");
    EXPECT_EQ(StripTrailingZeros("5", 4), "5");

    // The pair is the new digit and the carry that remains: 9 + 1 gives '0' and 1. A non-digit
    // passes through and hands the carry on.
    EXPECT_EQ(AddCarry('9', 1), std::make_pair('0', 1));
    EXPECT_EQ(AddCarry('4', 1), std::make_pair('5', 0));
    EXPECT_EQ(AddCarry('4', 0), std::make_pair('4', 0));
    EXPECT_EQ(AddCarry('-', 1), std::make_pair('-', 1));
    EXPECT_EQ(PropagateCarry("199", 1), std::make_pair(std::string("200"), 0));
    // A carry still left after the first digit goes back to the caller, which has to put a 1 in
    // front to turn "000" into 1000.
    EXPECT_EQ(PropagateCarry("999", 1), std::make_pair(std::string("000"), 1));
    EXPECT_EQ(PropagateCarry("", 1), std::make_pair(std::string(""), 1));

    EXPECT_FALSE(HasNonZeroDigit("000"));
    EXPECT_FALSE(HasNonZeroDigit(""));
    EXPECT_TRUE(HasNonZeroDigit("0010"));
}

TEST_F(NumParsedTest, RoundUpDecisionLooksOnlyAtTheDigit) {
    using R = RoundingRule;
    struct Case {
        R rule;
        const char* upDigits;  // of "0123456789", those that round up
    };
    const std::vector<Case> cases = {
        {R::kToNearestOrAwayFromZero, "56789"},
        {R::kToNearestOrEven, ""},
        {R::kUp, "123456789"},
        {R::kDown, ""},
        {R::kTowardZero, ""},
        {R::kAwayFromZero, "123456789"},
    };
    for (const Case& c : cases) {
        std::string up;
        for (char d = '0'; d <= '9'; ++d) {
            // Collecting the digits that round up lets one string state the decision for all ten
            // digits under a rule.
            if (RoundUpDecision(d, c.rule)) up += d;
        }
        EXPECT_EQ(up, c.upDigits) << static_cast<int>(c.rule);
    }
}

TEST_F(NumParsedTest, RoundDropsDigitsAndCarries) {
    using R = RoundingRule;
    struct Case {
        const char* text;
        int n;
        R rule;
        int minimum;
        const char* fields;
    };
    // In "999,96" with n = 1, the dropped 6 rounds the 9 up, the carry runs through "999" to make
    // 1000, and the zero fraction vanishes. With minimum 2, "9,995" keeps its "00". The minimum
    // also pads a short fraction.
    const std::vector<Case> cases = {
        {"2,345", 2, R::kToNearestOrAwayFromZero, 0, "|2|35|0"},
        {"2,345", 2, R::kTowardZero, 0, "|2|34|0"},
        {"2,3401", 2, R::kAwayFromZero, 0, "|2|34|0"},  // only the first dropped digit counts
        {"999,96", 1, R::kToNearestOrAwayFromZero, 0, "|1000||0"},
        {"9,995", 2, R::kToNearestOrAwayFromZero, 2, "|10|00|0"},
        {"-0,001", 2, R::kToNearestOrAwayFromZero, 0, "-|0||0"},  // the sign stays
        {"-2,5", 0, R::kToNearestOrAwayFromZero, 0, "-|3||0"},
        {"2,5", 3, R::kToNearestOrAwayFromZero, 3, "|2|500|0"},  // padded, nothing dropped
        {"2,50", 1, R::kToNearestOrAwayFromZero, 0, "|2|5|0"},
        {"1,25e7", 1, R::kUp, 0, "|1|3|7"},                    // the exponent is never touched
        {"1,5", -1, R::kToNearestOrAwayFromZero, 0, "|2||0"},  // a negative n counts as 0
    };
    for (const Case& c : cases) {
        NumParsed p = Parsed(c.text);
        p.Round(c.n, c.rule, c.minimum);
        EXPECT_EQ(Fields(p), c.fields) << c.text << " n=" << c.n;
    }
}

TEST_F(NumParsedTest, ToScientificKeepsOneLeadingDigit) {
    struct Case {
        const char* text;
        const char* fields;
    };
    // The exponent changes by the places the separator moves: 1234,5 moves three to the left for
    // 3, 0,00123 three to the right for -3. An exponent already there is added to, so 10e5 becomes
    // 1,0 with exponent 6.
    const std::vector<Case> cases = {
        {"1234,5", "|1|2345|3"}, {"0,00123", "|1|23|-3"}, {"-0,5", "-|5||-1"},
        {"7", "|7||0"},          {"1000", "|1|000|3"},  // trailing zeros stay
        {"10e5", "|1|0|6"},      {"-0", "|0||0"},       // zero loses its sign
        {"0,0", "|0||0"},
    };
    for (const Case& c : cases) {
        NumParsed p = Parsed(c.text);
        p.ToScientific();
        EXPECT_EQ(Fields(p), c.fields) << c.text;
    }
    // This exponent exceeds 64 bits. A two-digit Main adds one to it, and the carry runs through
    // all its nines, so the sum has to be done on the digit string.
    NumParsed huge = Parsed("5e99999999999999999999999");
    huge.Main = "12";
    huge.ToScientific();
    EXPECT_EQ(huge.Exponent, "100000000000000000000000");
}

// The result is a zero-based index into Decimal, or -1 when the fraction is empty or holds nothing
// but zeros.
TEST_F(NumParsedTest, FirstNonZeroDecimal) {
    EXPECT_EQ(Parsed("0,0012").FirstNonZeroDecimal(), 2);
    EXPECT_EQ(Parsed("5,7").FirstNonZeroDecimal(), 0);
    EXPECT_EQ(Parsed("5").FirstNonZeroDecimal(), -1);
    NumParsed zeros = Parsed("5");
    zeros.Decimal = "000";
    EXPECT_EQ(zeros.FirstNonZeroDecimal(), -1);
}

TEST_F(NumParsedTest, FitsCountsSeparatorsExponentAndSign) {
    EXPECT_TRUE(Parsed("1234567,5").Fits(11, true));  // 1,234,567.5
    EXPECT_FALSE(Parsed("1234567,5").Fits(10, true));
    // With false the grouping separators are not counted: seven digits, the point and one decimal
    // make 9, against 11 with the two separators.
    EXPECT_TRUE(Parsed("1234567,5").Fits(9, false));
    EXPECT_TRUE(Parsed("-1,25e-11").Fits(9, true));  // -1.25e-11
    EXPECT_FALSE(Parsed("-1,25e-11").Fits(8, true));
    NumParsed zeroFraction = Parsed("5");
    zeroFraction.Decimal = "0";  // counted with its separator though not shown
    EXPECT_FALSE(zeroFraction.Fits(2, true));

    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    // U+202F is three bytes but one character.
    EXPECT_TRUE(Parsed("1234567").Fits(9, true));
    // Two separators and seven digits make nine characters, though thirteen bytes in UTF-8.
    EXPECT_FALSE(Parsed("1234567").Fits(8, true));
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);  // no grouping separator at all
    EXPECT_TRUE(Parsed("1234567").Fits(7, true));
}

TEST_F(NumParsedTest, FormatWritesLocaleSeparatorsAndHidesALoneZeroFraction) {
    NumParsed p = Parsed("-1234567,25e-7");
    EXPECT_EQ(p.Format(false, ","), "-1,234,567.25e-7");
    // True leaves out the exponent and changes nothing else in the text.
    EXPECT_EQ(p.Format(true, ","), "-1,234,567.25");
    NumParsed five = Parsed("5");
    five.Decimal = "0";
    // Just a single "0" is hidden. "00", as fixed decimals produce, is shown in full.
    EXPECT_EQ(five.Format(true, ","), "5");
    five.Decimal = "00";
    EXPECT_EQ(five.Format(true, ","), "5.00");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(p.Format(false, "."), "-1.234.567,25e-7");
}

TEST_F(NumParsedTest, ToBigFloatReadsDigitsExponentAndSign) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"-12,5", "-12.5"}, {"0,05", "0.05"}, {"1,5e3", "1500"},
        {"25e2", "2500"},   {"7", "7"},       {"0", "0"},
    };
    // Exact equality means that 0,05, which has no finite binary form, must round to the same bits
    // as BigFloat::Parse gives.
    for (const Case& c : cases) {
        EXPECT_EQ(Parsed(c.text).ToBigFloat(), *BigFloat::Parse(c.expected)) << c.text;
    }
    NumParsed empty;
    // No digits count as zero, whereas text that is not a number becomes NaN.
    EXPECT_EQ(empty.ToBigFloat(), BigFloat(0));
    EXPECT_TRUE(Parsed("1x").ToBigFloat().IsNaN());
}

TEST_F(NumParsedTest, SplitDisplayTextOfTypedEntries) {
    struct Case {
        const char* text;
        const char* sign;
        const char* digits;
        const char* separator;
        const char* fraction;
    };
    // Unlike Parse, the split keeps a trailing separator, so an entry "5," stays distinct from "5"
    // while its fraction is still to be typed.
    const std::vector<Case> cases = {
        {"-1234,5", "-", "1234", ",", "5"}, {"5,", "", "5", ",", ""},
        {"12", "", "12", "", ""},           {"", "", "", "", ""},
        {"-0,", "-", "0", ",", ""},
    };
    for (const Case& c : cases) {
        DisplayTextParts parts = SplitDisplayText(c.text);
        EXPECT_EQ(parts.sign, c.sign) << c.text;
        EXPECT_EQ(parts.digits, c.digits) << c.text;
        EXPECT_EQ(parts.separator, c.separator) << c.text;
        EXPECT_EQ(parts.fraction, c.fraction) << c.text;
    }
}

}  // namespace
}  // namespace engine
