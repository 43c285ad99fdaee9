/*
 * Switches the process-wide C locale through scoped objects and checks the separators read from
 * it. Because that locale is shared state, the scopes must nest: an inner object's end leaves what
 * the outer one had set.
 */
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

#include "platform/core/ScopedLocale.h"

namespace core {
namespace {

TEST(LocaleTest, SeparatorsFollowTheProcessLocaleOnEveryCall) {
    struct Case {
        const char* locale;
        const char* decimal;
        std::vector<std::string> grouping;  // glibc versions differ for French
    } cases[] = {
        {"C", ".", {""}},
        {"en_US.UTF-8", ".", {","}},
        {"de_DE.UTF-8", ",", {"."}},
        {"fr_FR.UTF-8", ",", {"\u202F", "\u00A0"}},
    };
    for (const auto& c : cases) {
        ScopedLocale scoped(c.locale);
        // A locale that is not installed counts as a failure, yet the other rows still run.
        if (!scoped.Ok()) {
            ADD_FAILURE() << c.locale << " is not installed (tools/install-deps makes it)";
            continue;
        }
        EXPECT_EQ(Locale::DecimalSeparator(), c.decimal) << c.locale;
        EXPECT_NE(std::find(c.grouping.begin(), c.grouping.end(), Locale::GroupingSeparator()),
                  c.grouping.end())
            << c.locale << " gave '" << Locale::GroupingSeparator() << "'";
    }
}

TEST(LocaleTest, ScopedLocaleRestoresAndRefusesUnknownNames) {
    // Copied into a string, since later setlocale calls may overwrite the buffer this query
    // returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        ScopedLocale de("de_DE.UTF-8", LC_NUMERIC);
        ASSERT_TRUE(de.Ok());
        EXPECT_EQ(Locale::DecimalSeparator(), ",");
        {
            // A refused name must leave German active, both now and after this object ends.
            ScopedLocale bogus("xx_NOPE.UTF-8", LC_NUMERIC);
            EXPECT_FALSE(bogus.Ok());
            EXPECT_EQ(Locale::DecimalSeparator(), ",");
        }
        EXPECT_EQ(Locale::DecimalSeparator(), ",");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
}  // namespace core
