#include "shared/HistoryLinesPlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/core/HostilePlists.h"

namespace shared {
namespace {

std::vector<CalcHistoryLine> Sample() {
    return {
        {"", "2", {}},        {"+", "3×4", {{1, 1}}},
        {"_LINE", "———", {}}, {"−", "1\u202F234×log₁₀(5)", {{5, 1}, {0, 0}}},
        {"=", "", {}},
    };
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(HistoryLinesPlist, BinaryRoundTrip) {
    const std::vector<uint8_t> data = HistoryLinesPlist::Encode(Sample());
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "bplist00");
    EXPECT_EQ(HistoryLinesPlist::Decode(data), Sample());

    const auto empty = HistoryLinesPlist::Decode(HistoryLinesPlist::Encode({}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(HistoryLinesPlist, ReadsTheXmlFormToo) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><array><dict>
<key>Op</key><string>+</string><key>Expr</key><string>3×4</string>
<key>HlInfo</key><array><dict><key>Pos</key><integer>1</integer><key>Len</key><integer>1</integer></dict></array>
</dict></array></plist>)";
    EXPECT_EQ(HistoryLinesPlist::Decode(Bytes(xml)),
              (std::vector<CalcHistoryLine>{{"+", "3×4", {{1, 1}}}}));
}

// Any line or stretch that lacks a key or has a value of another type spoils the whole list.
TEST(HistoryLinesPlist, IncompleteListsAreUnreadable) {
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";
    const std::string good =
        "<dict><key>Op</key><string></string><key>Expr</key><string>1</string>"
        "<key>HlInfo</key><array/></dict>";
    const std::vector<std::string> bodies = {
        // a stretch without "Len"
        "<array>" + good +
            "<dict><key>Op</key><string></string><key>Expr</key><string>1</string>"
            "<key>HlInfo</key><array><dict><key>Pos</key><integer>0</integer></dict></array>"
            "</dict></array>",
        // "Pos" as text
        "<array><dict><key>Op</key><string></string><key>Expr</key><string>1</string>"
        "<key>HlInfo</key><array><dict><key>Pos</key><string>0</string><key>Len</key>"
        "<integer>1</integer></dict></array></dict></array>",
        // no "HlInfo"
        "<array><dict><key>Op</key><string></string><key>Expr</key><string>1</string></dict>"
        "</array>",
        // "Op" as a number
        "<array><dict><key>Op</key><integer>1</integer><key>Expr</key><string>1</string>"
        "<key>HlInfo</key><array/></dict></array>",
        // a line that is not a dictionary
        "<array>" + good + "<string>x</string></array>",
        // the root is not an array
        good,
    };
    for (const std::string& body : bodies) {
        EXPECT_FALSE(HistoryLinesPlist::Decode(Bytes(head + body + "</plist>")).has_value())
            << body;
    }
    EXPECT_TRUE(HistoryLinesPlist::Decode(Bytes(head + "<array>" + good + "</array></plist>")));
}

// Blobs that would overflow the stack or expand to gigabytes in libplist read as no lines.
TEST(HistoryLinesPlist, DeepOrSharedListsAreUnreadable) {
    const std::string cases[] = {
        core::testing::NestedXmlArrays(200000),
        core::testing::NestedBinaryArrays(100000),
        core::testing::SharedBinaryArrays(12),
    };
    for (const std::string& c : cases) EXPECT_FALSE(HistoryLinesPlist::Decode(Bytes(c)));
}

TEST(HistoryLinesPlist, GarbageIsUnreadable) {
    std::vector<uint8_t> data = HistoryLinesPlist::Encode(Sample());
    EXPECT_FALSE(HistoryLinesPlist::Decode(nullptr, 0));
    EXPECT_FALSE(HistoryLinesPlist::Decode(Bytes("not a property list")));
    std::vector<uint8_t> cut(data.begin(), data.begin() + data.size() / 2);
    EXPECT_FALSE(HistoryLinesPlist::Decode(cut));
}

// A damaged list may hold a string with an inner NUL; it must decode, not stop the program.
TEST(HistoryLinesPlist, InnerNulInAString) {
    std::vector<uint8_t> data = HistoryLinesPlist::Encode({{"", "QZ", {}}});
    const std::string bytes(data.begin(), data.end());
    const size_t at = bytes.find("QZ");
    ASSERT_NE(at, std::string::npos);
    data[at + 1] = 0;
    const auto lines = HistoryLinesPlist::Decode(data);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ((*lines)[0].Expr.substr(0, 1), "Q");
}

TEST(HistoryLinesPlist, TextThatIsNotUtf8IsUnreadable) {
    std::vector<uint8_t> data = HistoryLinesPlist::Encode({{"", "QZ", {}}});
    const std::string bytes(data.begin(), data.end());
    const size_t at = bytes.find("QZ");
    ASSERT_NE(at, std::string::npos);
    data[at + 1] = 0xE9;  // a Latin-1 byte in an ASCII string object
    EXPECT_FALSE(HistoryLinesPlist::Decode(data).has_value());
}

}  // namespace
}  // namespace shared
