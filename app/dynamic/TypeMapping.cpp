/*
 * Tests a value against a fixed list of C++ types and wraps the match in a runtime object; a
 * core::Value is opened and its content wrapped by the same helper.
 */
#include "app/dynamic/TypeMapping.h"

#include <string>

#include "platform/core/Url.h"
#include "platform/core/Value.h"
#include "platform/number/BigFloat.h"
#include "platform/runtime/Bridged.h"

namespace dynamic {

namespace {

template <class T>
rt::ObjectPtr Bridge(const T& value) {
    return rt::Bridged<T>::Make(value);
}

// A value of another kind than these four gives null, as an unmapped type does.
rt::ObjectPtr FromValue(const core::Value& value) {
    if (auto* s = value.AsString()) return Bridge(*s);
    if (auto* a = value.AsArray()) return Bridge(*a);
    if (auto* d = value.AsDictionary()) return Bridge(*d);
    if (auto* data = value.AsData()) return Bridge(*data);
    return nullptr;
}

}  // namespace

rt::ObjectPtr TypeMapping::Convert(const std::any& value) {
    // The pointer form of any_cast gives null instead of throwing and matches the exact stored
    // type only, so an int or a char* falls through to the last return.
    if (auto* s = std::any_cast<std::string>(&value)) return Bridge(*s);
    if (auto* c = std::any_cast<const char*>(&value)) return *c ? Bridge(std::string(*c)) : nullptr;
    if (auto* a = std::any_cast<core::Value::Array>(&value)) return Bridge(*a);
    if (auto* d = std::any_cast<core::Value::Dictionary>(&value)) return Bridge(*d);
    if (auto* data = std::any_cast<core::Value::Data>(&value)) return Bridge(*data);
    if (auto* v = std::any_cast<core::Value>(&value)) return FromValue(*v);
    if (auto* date = std::any_cast<rt::Date>(&value)) return Bridge(*date);
    if (auto* n = std::any_cast<num::BigFloat>(&value)) return Bridge(*n);
    if (auto* url = std::any_cast<core::Url>(&value)) return Bridge(*url);
    return nullptr;
}

}  // namespace dynamic
