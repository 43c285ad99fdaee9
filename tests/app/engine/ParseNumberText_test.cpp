/*
 * Checks how typed or pasted text becomes a number under different locales. Each test first sets
 * the C library's locale, because the same text can change meaning with it: "1,5" is 15 in English
 * and 1.5 in German. Accepted texts are compared with the number library's reading of a plain
 * form, and rejected ones must give NaN.
 */
#include "app/engine/ParseNumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

class ParseNumberTextTest : public ::testing::Test {
  protected:
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    // setlocale returns null for a locale the machine lacks; the failure then names it.
    void UseLocale(const char* name) { ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name; }
};

struct Accepted {
    const char* text;
    const char* value;  // as the number library reads it
};

// The locale argument just labels the message; the caller must have set the locale before.
void ExpectAccepted(const std::vector<Accepted>& cases, const char* locale) {
    for (const Accepted& c : cases) {
        BigFloat parsed = ParseNumberText(c.text);
        EXPECT_EQ(parsed, *BigFloat::Parse(c.value))
            << locale << ": \"" << c.text << "\" gave " << parsed.Description();
    }
}

// Two points, as in "1.234.567", cannot both be decimal, so they are read as grouping, while the
// single one in "1.5" stays.
TEST_F(ParseNumberTextTest, EnglishLocaleTexts) {
    UseLocale("en_US.UTF-8");
    ExpectAccepted(
        {
            {"42", "42"},
            {"-42", "-42"},
            {"1.5", "1.5"},
            {"1,5", "15"},  // "," is the grouping separator here
            {"1,234,567", "1234567"},
            {"1.234.567", "1234567"},
            {"1,234,567.5", "1234567.5"},  // commas go first, the point stays
            {" 1 234 ", "1234"},
            {"007", "7"},
            // Read directly: "0.x" keeps every digit, with or without an exponent.
            {"0.25", "0.25"},
            {"-0.25", "-0.25"},
            {"0.5e3", "500"},
            {"0.000000000000000000000000000000000000000001",
             "0.000000000000000000000000000000000000000001"},
            {"1e5", "100000"},
            {"1E5", "100000"},
            {"-2.5e2", "-250"},
            {"1.23e-11", "0.0000000000123"},
            {"-1e-5", "-0.00001"},
            {"12345678901234567890123456789", "12345678901234567890123456789"},
        },
        "en_US");
}

TEST_F(ParseNumberTextTest, GermanAndFrenchLocaleTexts) {
    UseLocale("de_DE.UTF-8");
    ExpectAccepted({{"1,5", "1.5"},
                    {"1.5", "15"},  // "." is the grouping separator here
                    {"1.234,5", "1234.5"},
                    {"1.234.567", "1234567"},
                    {"1,234,567", "1234567"},
                    {"-0,5", "-0.5"}},
                   "de_DE");
    UseLocale("fr_FR.UTF-8");
    // U+202F is the narrow space that groups digits in French. The point groups nothing there, so
    // "1.5" stays 1.5, unlike in German.
    ExpectAccepted({{"1\u202f234,5", "1234.5"}, {"1,5", "1.5"}, {"1.5", "1.5"}}, "fr_FR");
}

TEST_F(ParseNumberTextTest, RejectedTextsGiveTheErrorNumber) {
    UseLocale("en_US.UTF-8");
    // Strings rather than char pointers, because the last text holds a zero byte at which a
    // pointer would end, leaving a valid "1". The U+2212 minus sign is refused; only the ASCII
    // hyphen counts.
    const std::vector<std::string> rejected = {
        "1x5",  // the point of the pattern is a literal "."
        "",
        " ",
        "abc",
        "1.",
        ".5",
        "-",
        "--1",
        "+1",
        "1e",
        "1e-",
        "1e--5",
        "1e+5",
        "1-e5",
        "e5",
        "0x10",
        "inf",
        "nan",
        "1-2",
        "1e5e5",
        "12%",
        "1e5.5",
        "\u22125",
        // Beyond the library's range: not a number that could be pasted.
        "1e400000",
        "-1e400000",
        "1e99999999999999999999",
        std::string("1\0"
                    "2",
                    3),
    };
    for (const std::string& text : rejected) {
        EXPECT_TRUE(ParseNumberText(text).IsNaN()) << "\"" << text << "\"";
    }
}

TEST_F(ParseNumberTextTest, LongTextsAreHandledWithoutRecursion) {
    UseLocale("en_US.UTF-8");
    std::string digits(200000, '7');
    EXPECT_FALSE(ParseNumberText(digits).IsNaN());
    // The bad character comes last, so the whole text is scanned before it is refused.
    EXPECT_TRUE(ParseNumberText(digits + "x").IsNaN());
    const std::string tiny = "0." + std::string(150, '0') + "25";
    EXPECT_EQ(ParseNumberText(tiny), *BigFloat::Parse(tiny));
    EXPECT_EQ(ParseNumberText("-" + tiny), *BigFloat::Parse("-" + tiny));
}

}  // namespace
}  // namespace engine
