#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/runtime/Selector.h"
#include "platform/runtime/TypeEncoding.h"

namespace rt {

class Object;

// One argument or result of a member: an object (possibly absent), a selector, or the raw bytes
// of a plain value. A member reads what its signature says it takes; a slot of another kind
// reads as absent or zero.
struct Slot {
    std::shared_ptr<Object> object;
    std::optional<Selector> selector;
    std::string bytes;

    static Slot Of(std::shared_ptr<Object> o) { return Slot{std::move(o), std::nullopt, {}}; }
    static Slot Of(Selector s) { return Slot{nullptr, std::move(s), {}}; }
    template <RawEncodable T>
    static Slot Of(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Slot slot;
        slot.bytes.assign(reinterpret_cast<const char*>(&value), sizeof(T));
        return slot;
    }

    // The value when the slot holds exactly that many bytes, else a zero value.
    template <RawEncodable T>
    T As() const {
        T value{};
        if (bytes.size() == sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }
};

}  // namespace rt
