#pragma once

#include <string>

#include "platform/render/AttributedString.h"

namespace gfx {

// Writes attributed text as a Rich Text Format document: the fonts' families in a font table,
// sizes, bold, and a paragraph mark for every line feed. Colours and other attributes are left
// out. Every non-ASCII character is written as \uN (two for characters beyond U+FFFF), so the
// document itself is plain ASCII.
class RtfWriter {
  public:
    static std::string Write(const AttributedString& text);
};

}  // namespace gfx
