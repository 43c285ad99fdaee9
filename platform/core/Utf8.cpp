/*
 * Checks, repairs, shortens and writes UTF-8 one sequence at a time. DecodeAt holds the rules for
 * a single sequence; IsValid and Repaired both step through the text by the length it returns, so
 * they agree on what is malformed. Prefix looks only at the bit pattern of continuation bytes, and
 * Append encodes without checking.
 */
#include "platform/core/Utf8.h"

namespace core {

bool Utf8::IsValid(std::string_view s) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < s.size()) {
        const std::size_t len = DecodeAt(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::size_t Utf8::DecodeAt(std::string_view s, std::size_t at, char32_t& codePoint) {
    if (at >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[at]);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) {
        codePoint = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // at is below s.size() here, so the subtraction cannot wrap; a sequence cut off by the end
    // fails before its missing bytes are read.
    if (len > s.size() - at) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[at + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    codePoint = cp;
    return len;
}

std::string_view Utf8::Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte dropped; while it is a continuation byte the cut lies inside a
    // character. "€" (three bytes) with maxBytes 2 gives an empty prefix.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string Utf8::Repaired(std::string_view text) {
    if (IsValid(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t n = DecodeAt(text, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves one byte only, so a good character after a broken one survives: E2 82 41
            // becomes two U+FFFD and "A".
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace core
