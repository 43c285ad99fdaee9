#pragma once

#include <string>
#include <string_view>

namespace ui {

// What text input lets into an edited text: always well-formed UTF-8 (what Pango accepts).
class TextSanitizer {
  public:
    // Invalid byte sequences become U+FFFD; NUL is dropped.
    static std::string Valid(std::string_view text);
    // One line: CR LF, CR, LF, tab, U+0085, U+2028 and U+2029 become one space each; NUL, the
    // other C0 controls and DEL are dropped; invalid sequences become U+FFFD.
    static std::string SingleLine(std::string_view text);
    // Lines: CR LF, CR, U+0085, U+2028 and U+2029 become LF; tab stays; NUL, the other C0
    // controls and DEL are dropped; invalid sequences become U+FFFD.
    static std::string MultiLine(std::string_view text);
};

}  // namespace ui
