/*
 * Boxes either a weak reference to an object or a byte string with its encoding, and prints
 * whichever it holds. The encoding "@" selects the object path in Description.
 */
#include "platform/runtime/Value.h"

#include <cstdio>
#include <cstring>

#include "platform/runtime/Class.h"

namespace rt {

Class& Value::RuntimeClass() {
    static Class& cls = Class::Define("Value", &Class::Root());
    return cls;
}

std::shared_ptr<Value> Value::WithNonretainedObject(const ObjectPtr& object) {
    auto value = std::make_shared<Value>(RuntimeClass());
    // Stored as a weak_ptr, so the box does not keep the object alive.
    value->object_ = object;
    value->encoding_ = "@";
    return value;
}

std::shared_ptr<Value> Value::WithBytes(std::string bytes, std::string encoding) {
    auto value = std::make_shared<Value>(RuntimeClass());
    value->bytes_ = std::move(bytes);
    value->encoding_ = std::move(encoding);
    return value;
}

void Value::GetValue(void* buffer) const {
    if (!bytes_.empty()) std::memcpy(buffer, bytes_.data(), bytes_.size());
}

std::string Value::Description() const {
    if (encoding_ == "@") {
        auto object = object_.lock();
        return object ? object->Description() : "<nil>";
    }
    std::string hex = "<";
    // Two hex digits and the terminating zero.
    char byte[3];
    // Unsigned, so 0xff prints as "ff" and not sign-extended; bytes 01 ff give "<01ff>".
    for (unsigned char c : bytes_) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
    }
    return hex + ">";
}

}  // namespace rt
