// Version texts from the user's defaults file: numeric components, odd texts, and orderings that
// stay antisymmetric whatever the input.
#include "app/settings/VersionCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settings::CompareVersions;
using settings::NumericCompare;
using settings::VersionIsNewer;
using settings::VersionNewer;

// A run of digits counts as one number, so "10" is above "9" and "02" equals "2"; other bytes
// compare one by one, as in "a" above "B". In "007x" and "7y" the numbers tie and x against y
// decides. A text that ends first is the smaller, so "" is below "0".
TEST(NumericCompare, DigitRunsByValueOtherBytesLiterally) {
    struct Case {
        std::string a;
        std::string b;
        int order;
    };
    // The 30 and 31 digit numbers are too large for a 64-bit integer, so runs must be compared
    // without converting them. The byte C3 has to sort above "z", which holds only if bytes are
    // taken as unsigned.
    const std::vector<Case> cases = {
        {"10", "9", 1},
        {"02", "2", 0},
        {"2b", "2a", 1},
        {"a", "B", 1},
        {"x10y", "x9z", 1},
        {"a2", "a", 1},
        {"", "", 0},
        {"", "0", -1},
        {"9", "a", -1},
        {"\xC3\xA9", "z", 1},
        {"007x", "7y", -1},
        {"1.10", "1.9", 1},
        {std::string(30, '9'), "1" + std::string(30, '0'), -1},
        {std::string(40, '0') + "1", "1", 0},
    };
    for (const auto& c : cases) {
        auto order = NumericCompare(c.a, c.b);
        int got = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and a tie must stay a tie.
        auto back = NumericCompare(c.b, c.a);
        EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -c.order) << c.b << " vs " << c.a;
    }
}

TEST(VersionIsNewer, DecisionTable) {
    // The number in expected is the index of the component that decided: 3.1 and 3.2 differ at 1.
    // With no difference it is how many were compared: 2 for 3.2 against itself, 3 against 3.2.0,
    // where the absent component counts as 0. A trailing dot adds none.
    struct Case {
        std::string stored;
        std::string current;
        VersionNewer expected;
    };
    const std::string nines(30, '9');
    const std::string bigger = "1" + std::string(30, '0');
    const std::vector<Case> cases = {
        {"0.0", "3.2", {true, 0}},
        {"3.1", "3.2", {true, 1}},
        {"3.9", "3.10", {true, 1}},
        {"3.2", "3.2.1", {true, 2}},
        {"3.2", "3.2.0", {false, 3}},
        {"3.2", "3.2", {false, 2}},
        {"4.0", "3.2", {false, 0}},
        {"2.9", "3.0", {true, 0}},
        {"3.02", "3.2", {false, 2}},
        {"3.2", "3.2b", {true, 1}},
        {"", "0", {true, 0}},
        {"3.2", "3.2.", {false, 2}},
        {"0.0", "0.1.0", {true, 1}},
        {"0.0", "0.0", {false, 2}},
        {"1." + nines, "1." + bigger, {true, 1}},
        {"1." + bigger, "1." + nines, {false, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionIsNewer(c.stored, c.current), c.expected)
            << c.stored << " → " << c.current;
}

TEST(CompareVersions, OrderingAndBooleanForms) {
    struct Case {
        const char* version;
        const char* other;
        int order;
    };
    const std::vector<Case> cases = {
        {"0", "3.2.1", -1}, {"3.2", "3.2.0", 0}, {"3.10", "3.9", 1},
        {"3.02", "3.2", 0}, {"0", "0.0", 0},     {"", "0", -1},
        {"3.1", "3.2", -1}, {"0", "0.1.0", -1},  {"3.2", "3.2b", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " vs " + c.other);
        auto order = CompareVersions(c.version, c.other);
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
        // The five boolean forms must agree with the sign of the one ordering, ties included.
        EXPECT_EQ(settings::VersionEqual(c.version, c.other), c.order == 0);
        EXPECT_EQ(settings::VersionNewerThan(c.version, c.other), c.order > 0);
        EXPECT_EQ(settings::VersionOlderThan(c.version, c.other), c.order < 0);
        EXPECT_EQ(settings::VersionNotOlderThan(c.version, c.other), c.order >= 0);
        EXPECT_EQ(settings::VersionNotNewerThan(c.version, c.other), c.order <= 0);
        auto back = CompareVersions(c.other, c.version);
        EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -c.order);
    }
    // Antisymmetric over every pair of the table's texts.
    std::vector<std::string> texts;
    // Nine cases give 18 texts and so 324 ordered pairs. Each text also meets itself, where only a
    // tie can satisfy the first check below.
    for (const auto& c : cases) texts.insert(texts.end(), {c.version, c.other});
    for (const auto& a : texts)
        for (const auto& b : texts) {
            auto ab = CompareVersions(a, b);
            auto ba = CompareVersions(b, a);
            EXPECT_EQ(ab<0, ba> 0) << a << " vs " << b;
            EXPECT_EQ(ab == 0, ba == 0) << a << " vs " << b;
        }
}

// The two comparisons differ where a component goes on with a byte below the dot: by components
// "3.2-beta" is newer than "3.2.1", as whole padded texts "-" meets "." and it is older.
TEST(CompareVersions, AByteBelowTheDotSortsTheWholeTextsApart) {
    // The first components tie at 3, then "2-beta" goes on after the 2 and wins at index 1. As
    // whole texts, "-" (2D) is below "." (2E), which reverses the result; "b" (62) is above it and
    // does not.
    EXPECT_EQ(settings::VersionIsNewer("3.2.1", "3.2-beta"), (settings::VersionNewer{true, 1}));
    EXPECT_TRUE(settings::CompareVersions("3.2-beta", "3.2.1") < 0);
    EXPECT_EQ(settings::VersionIsNewer("3.2.1", "3.2b"), (settings::VersionNewer{true, 1}));
    EXPECT_TRUE(settings::CompareVersions("3.2b", "3.2.1") > 0);  // no such byte: both agree
}

}  // namespace
