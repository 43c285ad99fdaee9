#pragma once

// Usage:
//   if (!core::PropertyListGuard::Admits(bytes)) return std::nullopt;  // before plist_from_memory

#include <string_view>

namespace core {

// Screens property-list bytes from outside before libplist parses them. libplist 2.2 recurses
// while parsing and freeing (deep nesting overflows the stack), copies every shared reference of
// the binary form (a few hundred bytes can expand to gigabytes) and aborts on dictionary keys that
// are no text. None of that is reachable through what passes here.
class PropertyListGuard {
  public:
    PropertyListGuard() = delete;

    // Binary form ("bplist" prefix): the object table is walked from the top object. Refused: a
    // reference outside the table, an array or dictionary reached twice (shared or cyclic),
    // nesting deeper than PropertyList::kMaxDepth, a declared length past the data, a dictionary
    // key that is no text or holds a NUL, and leaf copies (strings, data and numbers may be
    // shared) that would add up to far more than the input.
    // Anything else is taken as XML: refused when its element nesting is deeper than the value
    // limit allows (comments, CDATA, declarations and processing instructions do not count).
    static bool Admits(std::string_view bytes);
};

}  // namespace core
