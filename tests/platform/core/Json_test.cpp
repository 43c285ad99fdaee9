/*
 * Pins three promises of the JSON wrapper: malformed or too deeply nested text parses to a falsy
 * result, a typed lookup yields a value just when the stored one fits, and dumping survives bytes
 * that are not UTF-8.
 */
#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(JsonTest, ParseRejectsInvalidAndTooDeepInput) {
    // The brackets inside the quoted text must not count as nesting or as closing ones.
    EXPECT_TRUE(Json::Parse(R"({"a": [1, "]]]]"]})"));
    EXPECT_FALSE(Json::Parse("{"));
    EXPECT_FALSE(Json::Parse(""));
    EXPECT_FALSE(Json::Parse("[1,]"));
    const std::string ok = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::Parse(ok));
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(Json::Parse(deep));
}

TEST(JsonTest, GetReadsEachKeyOnItsOwnWithTypeChecks) {
    auto doc = Json::Parse(R"({"mode":"rad","n":3,"big":18446744073709551615,"neg":-4,
        "real":2.5,"flag":true,"null":null,"obj":{"x":1}})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(Json::Get<std::string>(*doc, "mode"), "rad");
    EXPECT_EQ(Json::Get<std::int64_t>(*doc, "n"), 3);
    EXPECT_EQ(Json::Get<std::int64_t>(*doc, "neg"), -4);
    EXPECT_FALSE(Json::Get<std::int64_t>(*doc, "big"));  // does not fit
    EXPECT_FALSE(Json::Get<std::int64_t>(*doc, "real"));
    // An integer widens to double, though 2.5 above is refused as an integer.
    EXPECT_EQ(Json::Get<double>(*doc, "n"), 3.0);
    EXPECT_EQ(Json::Get<bool>(*doc, "flag"), true);
    EXPECT_FALSE(Json::Get<bool>(*doc, "n"));
    EXPECT_FALSE(Json::Get<std::string>(*doc, "null"));
    EXPECT_FALSE(Json::Get<std::string>(*doc, "missing"));
    EXPECT_EQ(Json::Get<nlohmann::json>(*doc, "obj"), nlohmann::json({{"x", 1}}));
    EXPECT_FALSE(Json::Get<std::string>(nlohmann::json::array({1}), "mode"));
}

TEST(JsonTest, DumpIsCompactAndNeverThrows) {
    // A lone 0xFF byte makes nlohmann's default dump throw; here it becomes U+FFFD.
    nlohmann::json j = {{"a", 1}, {"b", std::string("\xff")}};
    EXPECT_EQ(Json::Dump(j), "{\"a\":1,\"b\":\"\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace core
