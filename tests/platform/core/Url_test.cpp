/*
 * Feeds text to Url::Parse and checks the parts it yields: scheme, host, port, path, query items
 * and fragment. Parsing is strict, so one malformed piece makes it return nothing instead of a
 * partial result. Some parts are optional, and the tests keep an absent part apart from an empty
 * one.
 */
#include "platform/core/Url.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(UrlTest, SplitsDeepLinks) {
    auto url = Url::Parse("sumvio://command.typed?type=C");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "sumvio");
    EXPECT_EQ(url->host, "command.typed");
    EXPECT_EQ(url->path, "");
    const auto* item = url->FirstQueryItem("type");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, "C");

    auto mem = Url::Parse("sumvio://ui.openmem");
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->host, "ui.openmem");
    // Without a "?" there is no item list at all, and FirstQueryItem must cope with that by
    // returning null.
    EXPECT_FALSE(mem->queryItems.has_value());
    EXPECT_EQ(mem->FirstQueryItem("type"), nullptr);
}

TEST(UrlTest, QueryItemsDecodeAndTheFirstOfANameWins) {
    struct Case {
        const char* url;
        const char* name;
        bool present;
        // Separate from `present`: "type" alone is an item with no value, "type=" is one with an
        // empty value, and a name that doesn't occur gives no item.
        std::optional<std::string> value;
    } cases[] = {
        {"sumvio://command.typed?type=12", "type", true, "12"},
        {"sumvio://command.typed?type=1%2B2&type=9", "type", true, "1+2"},
        {"sumvio://command.typed?type=1+2", "type", true, "1+2"},  // "+" stays "+"
        {"sumvio://command.typed?type=a%20b%3D", "type", true, "a b="},
        {"sumvio://command.typed?type=x=y", "type", true, "x=y"},  // split at the first "="
        {"sumvio://command.typed?type", "type", true, std::nullopt},
        {"sumvio://command.typed?type=", "type", true, ""},
        {"sumvio://command.typed?other=1&&type=%C3%97", "type", true, "×"},
        {"sumvio://command.typed?kind=1", "type", false, std::nullopt},
        {"sumvio://command.typed?", "type", false, std::nullopt},
        {"sumvio://command.typed?Type=1", "type", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = Url::Parse(c.url);
        ASSERT_TRUE(url);
        const auto* item = url->FirstQueryItem(c.name);
        ASSERT_EQ(item != nullptr, c.present);
        if (item) {
            EXPECT_EQ(item->value, c.value);
        }
    }
}

TEST(UrlTest, GeneralShape) {
    // The scheme is lowered, but the host keeps its case. Decoding turns %2F into a slash, so the
    // resulting path no longer tells it from a real separator.
    auto url = Url::Parse("HTTPS://user:pw@Example.com:8080/a%2Fb/c?q=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "Example.com");
    EXPECT_EQ(url->port, 8080);
    EXPECT_EQ(url->path, "/a/b/c");
    EXPECT_EQ(url->fragment, "frag");

    auto file = Url::Parse("file:///tmp/x");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->host, "");
    EXPECT_EQ(file->path, "/tmp/x");

    auto mail = Url::Parse("mailto:someone@example.com");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->host.has_value());
    EXPECT_EQ(mail->path, "someone@example.com");

    auto v6 = Url::Parse("http://[::1]:80/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->port, 80);
}

// Ports end at 65535, so 99999 fails; percent escapes need two hex digits and must decode to valid
// UTF-8.
TEST(UrlTest, RejectsMalformedText) {
    const std::string cases[] = {
        "",
        "no scheme",
        "command.typed?type=C",
        "://host",
        "1abc://host",
        "sumvio://command.typed?type=%",
        "sumvio://command.typed?type=%4",
        "sumvio://command.typed?type=%zz",
        "sumvio://command.typed?type=%FF",     // not UTF-8 once decoded
        "sumvio://command.typed?type=%C0%80",  // overlong
        "sumvio://host:99999/",
        "sumvio://host:8a/",
        "sumvio://[::1/",
        "sumvio://host/with space",
        std::string("sumvio://host/\x01"),
        "sumvio://host/\xC3\x97",  // raw non-ASCII must be escaped
        std::string(Url::kMaxLength + 1, 'a'),
    };
    for (const auto& c : cases) EXPECT_FALSE(Url::Parse(c).has_value()) << c;
}

}  // namespace
}  // namespace core
