#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/render/AttributedString.h"

namespace gfx {

// Reads a Rich Text Format document into attributed text: its characters with the family of the
// font table, the size and bold. Paragraph and line marks become line feeds, \tab a tab; \uN
// (with \ucN), \'hh (code page 1252) and the escapes \\ \{ \} \~ give characters. Destinations
// ({\*\…}, font and colour tables, \info, \pict, headers and footers) are not text; unknown
// control words are ignored. A document is outside input: nesting is bounded.
class RtfReader {
  public:
    static constexpr int kMaxDepth = 64;

    // nullopt for a document without the "{\rtf" opening, with unbalanced braces or nested
    // deeper than kMaxDepth groups; `error` then says which.
    static std::optional<AttributedString> Read(std::string_view rtf, std::string* error = nullptr);
};

}  // namespace gfx
