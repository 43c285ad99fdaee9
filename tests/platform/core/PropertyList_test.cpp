/*
 * Checks the property list codec: values go through the XML and binary encoders and must come back
 * equal from one decoder that takes both forms. The rest feeds it damaged, deeply nested or
 * self-referencing input, which must give an empty result without crashing or using up memory.
 * Encoding mirrors this, since a value that could not be read back gives an empty string. Decoded
 * text is repaired to valid UTF-8, so that it can be written again.
 */
#include "platform/core/PropertyList.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/core/HostilePlists.h"

namespace core {
namespace {

// A sample with dictionaries inside arrays inside dictionaries, non-ASCII text, an empty text and
// an empty array.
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
        // Both forms are compared with the original value, not with each other, so an error shared
        // by the two would still show.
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
    // Half of a binary list is a useful case because the trailer that locates its objects sits at
    // the end and is cut off.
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
    // The literal is split because "a" and "b" are hex digits and would otherwise be taken into
    // the escape.
    const std::size_t key = good.find(
        "\x52"
        "ab");  // ASCII string of length 2
    ASSERT_NE(key, std::string::npos);
    std::string nulInKey = good;
    // Both damaged copies change one byte in place, so length and object offsets stay right and
    // the key alone is wrong.
    nulInKey[key + 1] = '\0';
    std::string numberAsKey = good;
    numberAsKey[key] = '\x11';  // a two-byte integer
    EXPECT_TRUE(PropertyList::Decode(good));
    EXPECT_FALSE(PropertyList::Decode(nulInKey));
    EXPECT_FALSE(PropertyList::Decode(numberAsKey));
}

// Wraps an empty array the given number of times: depth 0 is one array, depth 2 is three arrays in
// one another.
Value Nested(int depth) {
    Value v = Value::Array{};
    for (int i = 0; i < depth; ++i) v = Value::Array{v};
    return v;
}

TEST(PropertyListTest, NestingDepthIsLimited) {
    // The deepest accepted value must pass through both encoders and be read back.
    for (auto encode : {PropertyList::EncodeXml, PropertyList::EncodeBinary}) {
        EXPECT_TRUE(PropertyList::Decode(encode(Nested(PropertyList::kMaxDepth))));
    }
    EXPECT_FALSE(PropertyList::Decode(testing::NestedXmlArrays(PropertyList::kMaxDepth + 1)));
    EXPECT_FALSE(PropertyList::Decode(testing::NestedBinaryArrays(PropertyList::kMaxDepth + 1)));
}

TEST(PropertyListTest, DeepNestingIsRefusedBeforeLibplistRecursesIntoIt) {
    // Deep enough to overflow the stack of a reader that recursed into it.
    EXPECT_FALSE(PropertyList::Decode(testing::NestedXmlArrays(200000)));
    // The decoder has to measure depth without recursing itself, or its own check would overflow
    // the stack.
    EXPECT_FALSE(PropertyList::Decode(testing::NestedBinaryArrays(100000)));
}

TEST(PropertyListTest, XmlCommentsAndCdataDoNotCountAsNesting) {
    std::string opens;
    // Twice the allowed depth in opening tags, placed where they are mere text. A scan that
    // counted them as elements would refuse this list.
    for (int i = 0; i < 2 * PropertyList::kMaxDepth; ++i) opens += "<array>";
    const std::string xml = "<?xml version=\"1.0\"?><!-- " + opens + " --><plist version=\"1.0\">" +
                            "<array><string><![CDATA[" + opens + "]]></string><true/></array>" +
                            "</plist>";
    // The true value after the long text shows that reading went on correctly past the CDATA
    // section.
    EXPECT_EQ(PropertyList::Decode(xml), Value(Value::Array{Value(opens), Value(true)}));
}

TEST(PropertyListTest, SharedCollectionsAndStrayReferencesAreRefused) {
    using testing::ArrayObject;
    using testing::BinaryPlist;
    // A reader that copies shared references builds 2^levels leaves from these few bytes.
    EXPECT_FALSE(PropertyList::Decode(testing::SharedBinaryArrays(12)));
    // An array may be reached by one path at most. In the third case object 0 refers to 1 and 2,
    // and object 1 refers to 2 again, so the list is refused though it has no cycle.
    const std::string cases[] = {
        BinaryPlist({ArrayObject({1, 1}, 1), ArrayObject({}, 1)}, 1),  // one array twice
        BinaryPlist({ArrayObject({0}, 1)}, 1),                         // contains itself
        BinaryPlist({ArrayObject({1, 2}, 1), ArrayObject({2}, 1), ArrayObject({}, 1)}, 1),
        BinaryPlist({ArrayObject({5}, 1), "\x09"}, 1),          // reference past the table
        BinaryPlist({ArrayObject({1}, 1), "\x5Fx"}, 1),         // length marker cut short
        BinaryPlist({ArrayObject({1}, 1), "\x4F\x10\xFF"}, 1),  // data longer than the list
        BinaryPlist({"\xAF\x12\x7F\xFF\xFF\xFF\x00"}, 1),       // array longer than the list
    };
    for (const std::string& c : cases) EXPECT_FALSE(PropertyList::Decode(c));
    // Shared leaves are what writers make (libplist stores equal texts once).
    EXPECT_EQ(PropertyList::Decode(BinaryPlist({ArrayObject({1, 1}, 1), "\x51x"}, 1)),
              Value(Value::Array{Value("x"), Value("x")}));
}

TEST(PropertyListTest, LeafCopiesMayNotDwarfTheInput) {
    // One 8 KiB text referenced 4,000 times: 32 MB of copies from 16 KB.
    std::vector<std::uint64_t> refs(4000, 1);
    // The header ends in a zero byte, so its length is given; as a plain C string it would lose
    // that byte.
    const std::string text = std::string("\x5F\x11\x20\x00", 4) + std::string(0x2000, 'a');
    EXPECT_FALSE(
        PropertyList::Decode(testing::BinaryPlist({testing::ArrayObject(refs, 2), text}, 2)));
    // With 100 references the copies come to 100 × 8192 = 819,200 bytes, which is still accepted.
    // Repeated leaves are thus limited by total size, not forbidden.
    refs.resize(100);
    EXPECT_TRUE(
        PropertyList::Decode(testing::BinaryPlist({testing::ArrayObject(refs, 2), text}, 2)));
}

TEST(PropertyListTest, TextThatIsNoUtf8ReadsAsReplacementCharacters) {
    using testing::ArrayObject;
    using testing::BinaryPlist;
    // libplist passes the bytes of a binary "ASCII" text and of XML through as they are, and writes
    // text that is no UTF-8 as an empty UTF-16 string it then cannot read: a fuzzed history list
    // decoded, encoded and failed to decode again.
    const std::string dictWithKey = "\xD1\x01\x02";  // one key (object 1), one value (object 2)
    const std::string kBad = "\xEF\xBF\xBD";         // U+FFFD
    // The expected values show that bad bytes are replaced singly: in the first row 0xD3 becomes
    // U+FFFD, while the two bytes after it are kept.
    const struct {
        const char* what;
        std::string bytes;
        Value read;
    } cases[] = {
        {"ASCII text with high bytes", BinaryPlist({ArrayObject({1}, 1), "\x53\xD3\x04\x06"}, 1),
         Value::Array{kBad + "\x04\x06"}},
        {"ASCII key with a high byte", BinaryPlist({dictWithKey, "\x51\xE9", "\x10\x01"}, 1),
         Value::Dictionary{{kBad, 1}}},
        {"XML text that is no UTF-8",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>a\xE9z</string></plist>",
         Value("a" + kBad + "z")},
        {"UTF-16 text", BinaryPlist({ArrayObject({1}, 1), std::string("\x61\x00\xE9", 3)}, 1),
         Value::Array{"é"}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below print no text of their own.
        SCOPED_TRACE(c.what);
        auto read = PropertyList::Decode(c.bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.read);
        // Writing the repaired value and reading it again must change nothing more.
        EXPECT_EQ(PropertyList::Decode(PropertyList::EncodeBinary(*read)), c.read);
    }

    // Here the encoder does not repair: bad UTF-8 in a value or a key makes it refuse, unlike the
    // decoder.
    for (const Value& v : {Value("a\xE9z"), Value(Value::Dictionary{{"\xFF", 1}})}) {
        EXPECT_FALSE(PropertyList::Encodable(v));
        EXPECT_EQ(PropertyList::EncodeBinary(v), "");
    }
}

TEST(PropertyListTest, WhatCannotReadBackIsNotEncoded) {
    // One level too many, and zero bytes in a text, a key and a nested text. The last case shows
    // that the check must go down into collections.
    const Value cases[] = {
        Nested(PropertyList::kMaxDepth + 1),
        Value(std::string("a\0b", 3)),
        Value(Value::Dictionary{{std::string("k\0x", 3), 1}}),
        Value(Value::Array{Value::Dictionary{{"k", Value(std::string("\0", 1))}}}),
    };
    for (const Value& v : cases) {
        EXPECT_FALSE(PropertyList::Encodable(v));
        // An empty string is the sign of refusal; it cannot be mistaken for output, because the
        // decoder rejects empty input.
        EXPECT_EQ(PropertyList::EncodeXml(v), "");
        EXPECT_EQ(PropertyList::EncodeBinary(v), "");
    }
    // What decodes can always be written again.
    const std::string rawNul =
        std::string("<plist version=\"1.0\"><string>x\0y", 32) + "</string></plist>";
    // Refusing the zero byte on reading keeps the promise above, as such a text could not be
    // encoded.
    EXPECT_FALSE(PropertyList::Decode(rawNul));
    EXPECT_TRUE(PropertyList::Encodable(Nested(PropertyList::kMaxDepth)));
    // Raw bytes, unlike text, may contain a zero.
    EXPECT_TRUE(PropertyList::Encodable(Value::FromBytes(std::string("a\0b", 3))));
}

}  // namespace
}  // namespace core
