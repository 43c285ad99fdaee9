#pragma once

// Usage:
//   auto text = rt::Bridged<std::string>::Make("12 + 3");   // class "String"
//   text->Get()                                             // "12 + 3"

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Url.h"
#include "platform/core/Value.h"
#include "platform/number/BigFloat.h"
#include "platform/runtime/Object.h"

namespace rt {

class Class;

// A plain value of the platform as a runtime object of its own class: text ("String"), arrays
// ("Array"), dictionaries ("Dictionary"), bytes ("Data"), points in time ("Date"), decimal
// numbers ("DecimalNumber") and URLs ("URL"). Immutable once made.
template <class T>
class Bridged : public Object {
  public:
    static Class& RuntimeClass();
    static std::shared_ptr<Bridged> Make(T value) {
        return std::make_shared<Bridged>(RuntimeClass(), std::move(value));
    }

    const T& Get() const { return value_; }
    std::string Description() const override;

    Bridged(const Class& cls, T value) : Object(cls), value_(std::move(value)) {}

  private:
    T value_;
};

using Date = std::chrono::system_clock::time_point;

// Each bridged type's class and text are defined once, in Bridged.cpp.
#define TALLIVO_RT_BRIDGED(T)                    \
    template <>                                  \
    Class& Bridged<T>::RuntimeClass();           \
    template <>                                  \
    std::string Bridged<T>::Description() const; \
    extern template class Bridged<T>

TALLIVO_RT_BRIDGED(std::string);
TALLIVO_RT_BRIDGED(core::Value::Array);
TALLIVO_RT_BRIDGED(core::Value::Dictionary);
TALLIVO_RT_BRIDGED(core::Value::Data);
TALLIVO_RT_BRIDGED(Date);
TALLIVO_RT_BRIDGED(num::BigFloat);
TALLIVO_RT_BRIDGED(core::Url);

#undef TALLIVO_RT_BRIDGED

// Registers every bridged class (idempotent).
void BridgedClasses();

}  // namespace rt
