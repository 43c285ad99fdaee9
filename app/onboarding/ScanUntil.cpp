/*
 * Splits text at delimiters without cutting a grapheme apart. GraphemeBoundaries turns the text
 * into byte offsets once, and ScanUntil walks them from `index`, moving it on so that repeated
 * calls go through the text. For "a_b" the boundaries are 0, 1, 2, 3; a scan for "_" from 0 gives
 * "a" and "_" and leaves `index` at 2.
 */
#include "app/onboarding/ScanUntil.h"

#include <pango/pango.h>

#include <algorithm>

#include "platform/core/Utf8.h"

namespace settings {

std::vector<std::size_t> GraphemeBoundaries(std::string_view text) {
    // Pango needs valid UTF-8: each byte that does not decode stands in as U+FFFD, which is a
    // grapheme of its own, and every character remembers where it came from.
    std::string valid;
    // For the bytes 'a', 0xFF, 'b', `valid` is five bytes long but `origin` is 0, 1, 2, so offsets
    // still fit the caller's text.
    std::vector<std::size_t> origin;  // byte offset in `text` of each character of `valid`
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        std::size_t n = core::Utf8::DecodeAt(text, at, cp);
        origin.push_back(at);
        if (n == 0) {
            valid += "\xEF\xBF\xBD";
            ++at;
        } else {
            valid.append(text.substr(at, n));
            at += n;
        }
    }
    // Pango also fills an entry for the position after the last character, hence one more.
    std::vector<PangoLogAttr> attrs(origin.size() + 1);
    if (!origin.empty())
        pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1,
                            pango_language_get_default(), attrs.data(),
                            static_cast<int>(attrs.size()));
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < origin.size(); ++i)
        if (i == 0 || attrs[i].is_cursor_position) boundaries.push_back(origin[i]);
    // The end is always present, so empty text gives just 0.
    boundaries.push_back(text.size());
    return boundaries;
}

ScanResult ScanUntil(std::string_view text, std::u32string_view set, std::size_t& index) {
    return ScanUntil(text, GraphemeBoundaries(text), set, index);
}

ScanResult ScanUntil(std::string_view text, const std::vector<std::size_t>& boundaries,
                     std::u32string_view set, std::size_t& index) {
    std::size_t start = std::min(index, text.size());
    auto it = std::lower_bound(boundaries.begin(), boundaries.end(), start);
    for (; it != boundaries.end() && *it < text.size(); ++it) {
        char32_t cp = 0;
        // A byte that does not decode is never a delimiter; it stays in the piece.
        if (core::Utf8::DecodeAt(text, *it, cp) == 0) continue;
        if (set.find(cp) == std::u32string_view::npos) continue;
        // The delimiter runs to the next boundary, so combining marks after it go with it.
        std::size_t end = std::next(it) != boundaries.end() ? *std::next(it) : text.size();
        index = end;
        return {std::string(text.substr(start, *it - start)),
                std::string(text.substr(*it, end - *it))};
    }
    index = text.size();
    return {std::string(text.substr(start)), {}};
}

}  // namespace settings
