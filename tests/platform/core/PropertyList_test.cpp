#include "platform/core/PropertyList.h"

#include <gtest/gtest.h>

#include <limits>

namespace core {
namespace {

Value HistoryLines() {
    Value::Dictionary hl{{"Pos", 2}, {"Len", 1}};
    Value::Dictionary line{{"Op", "+"}, {"Expr", "12×3"}, {"HlInfo", Value::Array{hl}}};
    Value::Dictionary sep{{"Op", "_LINE"}, {"Expr", ""}, {"HlInfo", Value::Array{}}};
    return Value::Array{line, sep};
}

TEST(PropertyListTest, RoundTripsEveryTypeInBothForms) {
    const Value cases[] = {
        Value(true),
        Value(false),
        Value(std::int64_t{0}),
        Value(std::int64_t{-5}),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(0.1),
        Value(-2.5e300),
        Value("ASCII"),
        Value("1\u202F061 × ÷ √ ∛ 😀"),
        Value(""),
        Value::FromBytes(std::string("\0\x01\xff bytes", 9)),
        Value::FromBytes(""),
        Value(Value::Array{}),
        Value(Value::Dictionary{}),
        HistoryLines(),
        Value(Value::Dictionary{{"nested", Value::Dictionary{{"deeper", Value::Array{1, "x"}}}}}),
    };
    for (const Value& v : cases) {
        auto bin = PropertyList::Decode(PropertyList::EncodeBinary(v));
        ASSERT_TRUE(bin.has_value());
        EXPECT_EQ(*bin, v);
        auto xml = PropertyList::Decode(PropertyList::EncodeXml(v));
        ASSERT_TRUE(xml.has_value());
        EXPECT_EQ(*xml, v);
    }
}

TEST(PropertyListTest, BinaryFormStartsWithItsMagic) {
    EXPECT_EQ(PropertyList::EncodeBinary(HistoryLines()).substr(0, 8), "bplist00");
    EXPECT_NE(PropertyList::EncodeXml(HistoryLines()).find("<plist"), std::string::npos);
}

TEST(PropertyListTest, RejectsWhatIsNoPropertyListOfOurModel) {
    const std::string bin = PropertyList::EncodeBinary(HistoryLines());
    const std::string cases[] = {
        "",
        "garbage",
        "{\"a\": 1}",
        "bplist00",
        bin.substr(0, bin.size() / 2),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><date>2020-01-01T00:00:00Z</date></plist>",
    };
    for (const auto& c : cases) EXPECT_FALSE(PropertyList::Decode(c).has_value()) << c;
}

TEST(PropertyListTest, DamagedBinaryDictionaryKeysAreRefusedNotFatal) {
    // libplist aborts the process on such keys; the decoder must turn them down first.
    const std::string good = PropertyList::EncodeBinary(Value::Dictionary{{"ab", 1}});
    const std::size_t key = good.find(
        "\x52"
        "ab");  // ASCII string of length 2
    ASSERT_NE(key, std::string::npos);
    std::string nulInKey = good;
    nulInKey[key + 1] = '\0';
    std::string numberAsKey = good;
    numberAsKey[key] = '\x11';  // a two-byte integer
    EXPECT_TRUE(PropertyList::Decode(good));
    EXPECT_FALSE(PropertyList::Decode(nulInKey));
    EXPECT_FALSE(PropertyList::Decode(numberAsKey));
}

TEST(PropertyListTest, NestingDepthIsLimited) {
    auto nested = [](int depth) {
        Value v = Value::Array{};
        for (int i = 0; i < depth; ++i) v = Value::Array{v};
        return v;
    };
    EXPECT_TRUE(PropertyList::Decode(PropertyList::EncodeXml(nested(PropertyList::kMaxDepth))));
    EXPECT_FALSE(
        PropertyList::Decode(PropertyList::EncodeXml(nested(PropertyList::kMaxDepth + 1))));
}

}  // namespace
}  // namespace core
