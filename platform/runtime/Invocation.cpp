/*
 * Prepares a call as one slot per listed argument, then runs it through the target's own member
 * lookup. The factory checks each type before the private constructor sizes the slots; setters
 * then fill them, and the result stays until the next invoke.
 */
#include "platform/runtime/Invocation.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Method.h"
#include "platform/runtime/TypeEncoding.h"

namespace rt {

std::shared_ptr<Invocation> Invocation::WithMethodSignature(const Signature& signature) {
    if (!GetSizeAndAlignment(signature.returnType)) return nullptr;
    for (const std::string& type : signature.argumentTypes)
        if (!GetSizeAndAlignment(type)) return nullptr;
    return std::shared_ptr<Invocation>(new Invocation(signature));
}

Invocation::Invocation(Signature signature) : signature_(std::move(signature)) {
    for (const std::string& type : signature_.argumentTypes) {
        // The optional is read unchecked because WithMethodSignature has already sized each type.
        const std::size_t size = GetSizeAndAlignment(type)->size;
        sizes_.push_back(size);
        Slot slot;
        // Objects, selectors and classes do not travel as bytes, so their slots start empty.
        if (type != "@" && type != ":" && type != "#") slot.bytes.assign(size, '\0');
        arguments_.push_back(std::move(slot));
    }
}

void Invocation::SetArgument(const void* bytes, std::size_t length, std::size_t index) {
    // Testing for less than 2 first keeps the unsigned subtraction from wrapping; with one listed
    // argument only index 2 passes.
    if (index < 2 || index - 2 >= arguments_.size()) return;
    Slot& slot = arguments_[index - 2];
    slot = Slot{};
    slot.bytes.assign(sizes_[index - 2], '\0');
    // Four bytes given for a "d" leave its last four zero; extra bytes are cut off.
    if (bytes) std::memcpy(slot.bytes.data(), bytes, std::min(length, slot.bytes.size()));
}

void Invocation::SetArgument(ObjectPtr object, std::size_t index) {
    if (index < 2 || index - 2 >= arguments_.size()) return;
    arguments_[index - 2] = Slot::Of(std::move(object));
}

void Invocation::SetArgument(Selector selector, std::size_t index) {
    if (index < 2 || index - 2 >= arguments_.size()) return;
    arguments_[index - 2] = Slot::Of(std::move(selector));
}

void Invocation::InvokeWithTarget(const ObjectPtr& target) {
    // Clearing first keeps an earlier call's result from showing when this one finds no member.
    result_ = Slot{};
    if (!target) return;
    const Method* method = target->FindMethod(selector_);
    if (!method || !method->implementation) return;
    result_ = method->implementation(target, arguments_);
}

void Invocation::GetReturnValue(void* buffer) const {
    const std::size_t length = signature_.ReturnLength();
    if (!buffer || length == 0) return;
    // The stored bytes may be fewer than the signature promises, and an object result has none, so
    // the rest must read as zero.
    std::memset(buffer, 0, length);
    std::memcpy(buffer, result_.bytes.data(), std::min(length, result_.bytes.size()));
}

}  // namespace rt
