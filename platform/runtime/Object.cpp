/*
 * Answers an object's questions about itself by handing them to its class. FindMethod is the
 * virtual step that MethodSignature relies on, so a class object, which overrides it, reports its
 * class members' signatures.
 */
#include "platform/runtime/Object.h"

#include "platform/runtime/Class.h"

namespace rt {

std::string Object::ClassName() const {
    return class_->Name();
}

bool Object::IsKindOf(const Class& cls) const {
    return class_->IsSubclassOf(cls);
}

const Method* Object::FindMethod(const Selector& selector) const {
    return class_->InstanceMethod(selector);
}

std::optional<Signature> Object::MethodSignature(const Selector& selector) const {
    const Method* method = FindMethod(selector);
    if (!method) return std::nullopt;
    return method->signature;
}

std::string Object::Description() const {
    return "<" + ClassName() + ">";
}

}  // namespace rt
