#pragma once

// Usage:
//   std::string bytes = core::PropertyList::EncodeBinary(value);      // or EncodeXml
//   std::optional<core::Value> back = core::PropertyList::Decode(bytes);  // binary or XML

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace core {

// Property-list coding through libplist. Dates and UIDs are not part of our value model: a list
// that holds one does not decode.
class PropertyList {
  public:
    // Deepest nesting of arrays and dictionaries accepted when decoding.
    static constexpr int kMaxDepth = 128;

    // Binary or XML form (detected from the bytes). nullopt for anything else, for nesting deeper
    // than kMaxDepth, for a text with a NUL in it (so what decodes is always Encodable), for what
    // PropertyListGuard refuses and for input larger than 4 GiB. Bytes of a text or key that are
    // no UTF-8 read as U+FFFD.
    static std::optional<Value> Decode(std::string_view bytes);

    // True when `value` encodes to a list that decodes back to it: nesting within kMaxDepth and
    // every text and key UTF-8 without a NUL (libplist 2.2 takes texts as C strings, XML cannot
    // carry a NUL at all, and the binary form keeps texts as ASCII or UTF-16).
    static bool Encodable(const Value& value);

    // Empty when the value is not Encodable, never a list that reads back as something else.
    static std::string EncodeBinary(const Value& value);
    static std::string EncodeXml(const Value& value);
};

}  // namespace core
