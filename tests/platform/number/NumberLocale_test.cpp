/*
 * Switches the C library's numeric locale four times within one process and checks that
 * NumberLocale::Current follows each switch.
 */
#include "platform/number/NumberLocale.h"

#include <gtest/gtest.h>

#include <clocale>

namespace num {
namespace {

TEST(NumberLocaleTest, ReadsSeparatorsOfTheProcessLocaleEachTime) {
    struct Case {
        const char* locale;
        const char* decimal;
        const char* grouping;
    } cases[] = {
        {"C", ".", ""},
        {"en_US.UTF-8", ".", ","},
        {"de_DE.UTF-8", ",", "."},
        {"fr_FR.UTF-8", ",", "\u202F"},
    };
    for (const Case& c : cases) {
        // setlocale returns null for a locale that is not installed, so the machine must provide
        // all of these.
        ASSERT_NE(std::setlocale(LC_NUMERIC, c.locale), nullptr) << c.locale;
        NumberLocale loc = NumberLocale::Current();
        EXPECT_EQ(loc.decimal, c.decimal) << c.locale;
        EXPECT_EQ(loc.grouping, c.grouping) << c.locale;
    }
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace num
