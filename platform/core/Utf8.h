#pragma once

#include <string_view>

namespace core {

// Checks text that arrives from outside before it is used as text.
class Utf8 {
  public:
    // Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or
    // values past U+10FFFF.
    static bool IsValid(std::string_view text);
};

}  // namespace core
