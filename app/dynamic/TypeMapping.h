#pragma once

#include <any>

#include "platform/runtime/Object.h"

namespace dynamic {

// The plain values that have a runtime class of their own, turned into that object: text
// (std::string, const char*), arrays, dictionaries and bytes (core::Value's kinds, alone or
// inside a core::Value), points in time (rt::Date), decimal numbers (num::BigFloat) and URLs
// (core::Url). Anything else has no mapping (nullptr).
class TypeMapping {
  public:
    static rt::ObjectPtr Convert(const std::any& value);
};

}  // namespace dynamic
