#pragma once

// Usage:
//   auto url = core::Url::Parse("sumvio://command.typed?type=C");
//   if (url && url->host == "command.typed")
//       if (const auto* item = url->FirstQueryItem("type")) { item->value ... }  // may be nullopt

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A URL split into its parts (RFC 3986 shape, no resolution against a base). Host, path and
// query items are percent-decoded; "+" stays "+".
struct Url {
    struct QueryItem {
        std::string name;
        std::optional<std::string> value;  // nullopt: the item had no "="
    };

    std::string scheme;               // lower-cased
    std::optional<std::string> host;  // nullopt without "//"; may be empty ("file:///x")
    std::optional<int> port;
    std::string path;
    std::optional<std::vector<QueryItem>> queryItems;  // nullopt without "?"
    std::optional<std::string> fragment;

    // nullopt for anything that is not a well-formed absolute URL: no scheme, spaces or control
    // characters, a "%" not followed by two hex digits, text that is not UTF-8 once decoded, a
    // bad port, or more than kMaxLength bytes.
    static std::optional<Url> Parse(std::string_view text);
    static constexpr std::size_t kMaxLength = 64 * 1024;

    // The first item of that name, or nullptr.
    const QueryItem* FirstQueryItem(std::string_view name) const;
};

}  // namespace core
