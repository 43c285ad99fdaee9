// A published number read back and shown in fewer characters: the calculator's display would
// show the same text for that number in that many characters.
#include "widgets/NumberText.h"

#include <gtest/gtest.h>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/ErrorText.h"
#include "app/engine/ParseNumberText.h"
#include "platform/core/ScopedLocale.h"

namespace widgets {
namespace {

// What the calculator's display shows for the value in at most budget characters; this is the
// reference the widget's text is held to.
std::string Engine(const num::BigFloat& value, int budget) {
    return engine::CalcDispNumber(value, 12, engine::RoundingRule::kToNearestOrAwayFromZero, false)
        .Text(budget);
}

num::BigFloat Value(const char* text) {
    return *num::BigFloat::Parse(text);
}

// Publishes each value at 24 characters, then compares the widget's and the display's text for 24
// down to 1. The reference is made from the published text and not from the value, whose further
// digits (176/7 never ends) could round differently.
void ExpectTheDisplaysTexts(const std::vector<num::BigFloat>& values) {
    for (const num::BigFloat& value : values) {
        const std::string published = Engine(value, 24);
        SCOPED_TRACE(published);
        std::optional<NumberText> number = NumberText::Read(published);
        ASSERT_TRUE(number);
        // The published digits are all the widget has.
        const num::BigFloat read = engine::ParseNumberText(published);
        for (int budget = 24; budget >= 1; --budget) {
            const std::string shown = Engine(read, budget);
            // Where the display gives up and shows its error text, the widget's Text returns
            // nothing.
            if (shown == engine::ErrorText()) {
                EXPECT_FALSE(number->Text(budget)) << budget;
            } else {
                EXPECT_EQ(number->Text(budget), shown) << budget;
            }
        }
    }
}

// Endless fractions, tiny and huge magnitudes, both signs and zero; rounding 999999.99999 carries
// into a seventh digit.
const std::vector<num::BigFloat> kValues = {
    num::BigFloat(176) / num::BigFloat(7),
    num::BigFloat(2) / num::BigFloat(3),
    num::BigFloat(-1) / num::BigFloat(7),
    Value("3.2384626433832795e-15"),
    Value("-0.000123456789"),
    Value("999999.99999"),
    Value("1234567.891"),
    Value("-98765432109876543210987654321"),
    Value("4.149359603437854085556867e9130"),
    Value("0.5"),
    num::BigFloat(0),
    num::BigFloat(1000000),
};

TEST(NumberText, ShowsWhatTheDisplayShowsForAsManyCharacters) {
    ExpectTheDisplaysTexts(kValues);
}

TEST(NumberText, ReadsTheLocalesSeparators) {
    core::ScopedLocale german("de_DE.UTF-8");
    // Without the locale the separators would not change and the test would prove nothing.
    if (!german.Ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ExpectTheDisplaysTexts(kValues);
}

// Partly numeric text is refused as a whole, and so are misplaced separators and a ten-digit
// exponent. "−1,234.5" in 6 characters becomes "−1,235": the sign and the comma count as
// characters, and the half rounds away from zero.
TEST(NumberText, ReadsOnlyANumber) {
    // clang-format off
    const char* texts[] = {"", "-", "1+2", "cos(30)", "12,", ",5", "1,,000", "1e", "1e-",
                           "1.2.3", "e5", "1 000", "1e1234567890", "Error", "\u2014\u2014\u2014"};
    // clang-format on
    for (const char* text : texts) EXPECT_FALSE(NumberText::Read(text, ".", ",")) << text;
    // A typed entry's minus sign stays as it was.
    EXPECT_EQ(NumberText::Read("\u22121,234.5", ".", ",")->Text(6), "\u22121,235");
    // A trailing decimal point is accepted and dropped from the text.
    EXPECT_EQ(NumberText::Read("12.", ".", ",")->Text(5), "12");
}

}  // namespace
}  // namespace widgets
