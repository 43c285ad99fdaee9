/*
 * Checks how a stack of unary operations becomes wraps around a history item, and how it is
 * written to and read from JSON. The wrap tests hand WrapItem a recording line in place of a real
 * one, so each prefix, suffix and range can be read back. The JSON tests use FromJson, which gives
 * no value for a bad form, and Restore, which returns false and must leave the stack as it was.
 */
#include "app/engine/UnaryOpStack.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

// Stands in for a history line: records each wrap and answers with a widened range.
struct RecordingLine {
    struct Call {
        int64_t index, count;
        std::string prefix, suffix;
        std::optional<BigFloat> value;
    };
    std::vector<Call> calls;

    // Keeps the index and grows the count by one for each non-empty half, as if each became a
    // subitem. Count 1 with an empty prefix and the suffix "²" returns 2, which the next wrap must
    // then receive.
    std::pair<int64_t, int64_t> WrapSubitems(int64_t index, int64_t count,
                                             const std::string& prefix, const std::string& suffix,
                                             const std::optional<BigFloat>& value) {
        calls.push_back({index, count, prefix, suffix, value});
        return {index, count + (prefix.empty() ? 0 : 1) + (suffix.empty() ? 0 : 1)};
    }
};

TEST(UnaryOpStack, WrapWithEmptyStackLeavesLineAlone) {
    UnaryOpStack u;
    RecordingLine line;
    u.WrapItem(line, 3, 0);
    EXPECT_TRUE(line.calls.empty());
}

// The three operations cover a prefix alone, a suffix alone and both together, so the counts
// passed in run 0, 1, 2.
TEST(UnaryOpStack, WrapsFirstAppliedInnermost) {
    UnaryOpStack u;
    u.Push("sqrt", BigFloat(3));
    u.Push("sqr", BigFloat(9));
    u.Push("log10", std::nullopt);
    RecordingLine line;
    u.WrapItem(line, 2, 0);
    ASSERT_EQ(line.calls.size(), 3u);
    // Each wrap gets the range the previous one returned.
    EXPECT_EQ(line.calls[0].index, 2);
    EXPECT_EQ(line.calls[0].count, 0);
    EXPECT_EQ(line.calls[0].prefix, "√");
    EXPECT_EQ(line.calls[0].suffix, "");
    EXPECT_EQ(line.calls[0].value->Description(), "3");
    EXPECT_EQ(line.calls[1].count, 1);
    EXPECT_EQ(line.calls[1].prefix, "");
    EXPECT_EQ(line.calls[1].suffix, "²");
    EXPECT_EQ(line.calls[2].count, 2);
    EXPECT_EQ(line.calls[2].prefix, "log₁₀(");
    EXPECT_EQ(line.calls[2].suffix, ")");
    EXPECT_FALSE(line.calls[2].value.has_value());
}

TEST(UnaryOpStack, RoundTripKeepsAbsentResult) {
    UnaryOpStack u;
    u.Push("sin_d", BigFloat::FromDouble(0.5));
    u.Push("factorial", std::nullopt);
    nlohmann::json j = nlohmann::json::parse(u.ToJson().dump());
    // Absent is written as no key at all; reading also accepts null, as the next test shows.
    EXPECT_FALSE(j["Stack"][1].contains("Result"));
    std::optional<UnaryOpStack> back = UnaryOpStack::FromJson(j);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Stack.size(), 2u);
    EXPECT_EQ(back->Stack[0].OpKey, "sin_d");
    EXPECT_EQ(back->Stack[0].Result->Description(), "0.5");
    EXPECT_EQ(back->Stack[1].OpKey, "factorial");
    EXPECT_FALSE(back->Stack[1].Result.has_value());
}

TEST(UnaryOpStack, NullResultReadsAsAbsent) {
    auto j = nlohmann::json::parse(R"({"Stack":[{"OpKey":"inv","Result":null}]})");
    std::optional<UnaryOpStack> u = UnaryOpStack::FromJson(j);
    ASSERT_TRUE(u.has_value());
    EXPECT_FALSE(u->Stack[0].Result.has_value());
}

// One bad item rejects the whole stack: in the fourth form the first item is good, yet nothing of
// it may be kept.
TEST(UnaryOpStack, MalformedFormFailsWhole) {
    const char* bad[] = {
        R"({})",                                             // no "Stack"
        R"({"Stack":{}})",                                   // not an array
        R"([])",                                             // not an object
        R"({"Stack":[{"OpKey":"sqrt"},{"Result":"3p0"}]})",  // an item without "OpKey"
        R"({"Stack":[{"OpKey":7}]})",                        // "OpKey" not a string
        R"({"Stack":[{"OpKey":"sqrt","Result":"x"}]})",      // result not a number
        R"({"Stack":[{"OpKey":"frobnicate"}]})",             // not in the table
        R"({"Stack":[{"OpKey":"plus"}]})",                   // not a unary key
        R"({"Stack":[{"OpKey":"sin"}]})",                    // angle-mode key before mapping
    };
    for (const char* text : bad) {
        EXPECT_FALSE(UnaryOpStack::FromJson(nlohmann::json::parse(text)).has_value()) << text;
        // Restore starts from a stack with one entry, so a partly applied form would show as a
        // changed size or key.
        UnaryOpStack u;
        u.Push("sqrt", BigFloat(2));
        EXPECT_FALSE(u.Restore(nlohmann::json::parse(text))) << text;
        ASSERT_EQ(u.Stack.size(), 1u) << text;
        EXPECT_EQ(u.Stack[0].OpKey, "sqrt");
    }
}

}  // namespace
}  // namespace engine
