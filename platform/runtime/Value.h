#pragma once

#include <memory>
#include <string>

#include "platform/runtime/Object.h"

namespace rt {

class Class;

// A box for one value: an object it does not own, or the raw bytes of a plain value together
// with their type encoding.
class Value : public Object {
  public:
    static Class& RuntimeClass();

    static std::shared_ptr<Value> WithNonretainedObject(const ObjectPtr& object);
    // `bytes` must be as long as the encoding's size.
    static std::shared_ptr<Value> WithBytes(std::string bytes, std::string encoding);

    // The held object (nullptr once it is gone, or for a box of bytes).
    ObjectPtr NonretainedObjectValue() const { return object_.lock(); }
    const std::string& ObjCType() const { return encoding_; }
    const std::string& Bytes() const { return bytes_; }
    // Copies the bytes into `buffer` (which must hold Bytes().size()).
    void GetValue(void* buffer) const;

    std::string Description() const override;

    explicit Value(const Class& cls) : Object(cls) {}

  private:
    std::weak_ptr<Object> object_;
    std::string bytes_;
    std::string encoding_;
};

}  // namespace rt
