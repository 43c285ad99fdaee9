/*
 * Splits an absolute URL into its parts and percent-decodes host, path and query items. Parse
 * first refuses bytes and broken escapes anywhere in the text, then cuts off scheme, fragment,
 * query and authority in that order, which leaves the path. Each cut is made on the raw text and
 * Decode runs on the piece afterwards, so an escaped delimiter does not split anything. A failure
 * at any step drops the whole result; there is no partly filled Url.
 */
#include "platform/core/Url.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Utf8.h"

namespace core {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one piece already cut out of the URL. UTF-8 is checked on the whole result because one
// character may come from several escapes: "%C3%A9" is valid, "%C3" alone is not.
std::optional<std::string> Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexValue(s[i + 1]);
        const int lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    if (!Utf8::IsValid(out)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
    if (text.empty() || text.size() > kMaxLength) return std::nullopt;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c >= 0x80) return std::nullopt;
    }
    // Every "%" must start an escape, even where the part is not decoded (fragment).
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return std::nullopt;
    }

    Url url;
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        url.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    std::string_view rest = text.substr(colon + 1);

    // The fragment goes first: a "?" after the "#" belongs to it and must not start a query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::optional<std::string_view> query;
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" ends the user information, so an earlier one does not end up in the host.
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);  // user information is not kept
        std::string_view hostPart = authority;
        // From here `authority` shrinks to the ":port" tail, or to nothing. An IPv6 host is cut at
        // its bracket because it holds colons itself: "[::1]:80" gives the host "[::1]", brackets
        // kept, and port 80.
        if (!authority.empty() && authority.front() == '[') {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            hostPart = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                authority = after;
            } else {
                authority = {};
            }
        } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
            hostPart = authority.substr(0, c);
            authority = authority.substr(c);
        } else {
            authority = {};
        }
        if (!authority.empty()) {  // ":port"
            std::string_view digits = authority.substr(1);
            // Five digits at most keep `port` far from overflowing before the range check. A bare
            // ":" leaves the port unset.
            if (digits.size() > 5) return std::nullopt;
            if (!digits.empty()) {
                int port = 0;
                for (char c : digits) {
                    if (c < '0' || c > '9') return std::nullopt;
                    port = port * 10 + (c - '0');
                }
                if (port > 65535) return std::nullopt;
                url.port = port;
            }
        }
        auto host = Decode(hostPart);
        if (!host) return std::nullopt;
        url.host = std::move(*host);
    }

    auto path = Decode(rest);
    if (!path) return std::nullopt;
    url.path = std::move(*path);

    if (query) {
        std::vector<QueryItem> items;
        std::size_t start = 0;
        // An empty query gives an empty list, not nullopt. `start` may equal the size so that a
        // trailing "&" still yields an item: "a=1&" gives "a" with the value "1", then an item
        // with an empty name and no value.
        while (!query->empty() && start <= query->size()) {
            std::size_t amp = query->find('&', start);
            if (amp == std::string_view::npos) amp = query->size();
            std::string_view item = query->substr(start, amp - start);
            QueryItem qi;
            const std::size_t eq = item.find('=');
            auto name = Decode(item.substr(0, eq));
            if (!name) return std::nullopt;
            qi.name = std::move(*name);
            // Only the first "=" separates: "a=b=c" has the value "b=c", and "a=" has an empty
            // value rather than none.
            if (eq != std::string_view::npos) {
                auto value = Decode(item.substr(eq + 1));
                if (!value) return std::nullopt;
                qi.value = std::move(*value);
            }
            items.push_back(std::move(qi));
            start = amp + 1;
        }
        url.queryItems = std::move(items);
    }
    return url;
}

// Compares decoded names, case included. The pointer leads into `queryItems` and is good only
// while this Url and its list stay unchanged.
const Url::QueryItem* Url::FirstQueryItem(std::string_view name) const {
    if (!queryItems) return nullptr;
    auto it = std::find_if(queryItems->begin(), queryItems->end(),
                           [&](const QueryItem& q) { return q.name == name; });
    return it == queryItems->end() ? nullptr : &*it;
}

}  // namespace core
