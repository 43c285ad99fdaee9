#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Checks text that arrives from outside before it is used as text, and writes code points.
class Utf8 {
  public:
    // Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or
    // values past U+10FFFF.
    static bool IsValid(std::string_view text);

    // The length of the well-formed sequence at text[at], with its code point; 0 when the bytes
    // there do not decode (by the same rules) or at is at the end.
    static std::size_t DecodeAt(std::string_view text, std::size_t at, char32_t& codePoint);

    // The longest prefix of `text` within `maxBytes` that ends on a character boundary.
    static std::string_view Prefix(std::string_view text, std::size_t maxBytes);

    // `text` with every byte that does not decode replaced by U+FFFD.
    static std::string Repaired(std::string_view text);

    // Appends the UTF-8 form of `codePoint`, which the caller has decoded (it is not checked).
    static void Append(std::string& out, char32_t codePoint);
};

}  // namespace core
