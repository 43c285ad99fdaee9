#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Selector.h"
#include "platform/runtime/Signature.h"

namespace rt {

class Class;
struct Method;

// Everything the runtime reaches by name derives from this: a class (whose members answer
// selectors) and reference counting through shared_ptr.
class Object : public std::enable_shared_from_this<Object> {
  public:
    explicit Object(const Class& cls) : class_(&cls) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Class& GetClass() const { return *class_; }
    virtual std::string ClassName() const;
    virtual bool IsClass() const { return false; }
    // Whether this is an instance of `cls` or of one of its subclasses.
    bool IsKindOf(const Class& cls) const;

    // The member answering `selector`, nullptr when none does.
    virtual const Method* FindMethod(const Selector& selector) const;
    bool RespondsTo(const Selector& selector) const { return FindMethod(selector) != nullptr; }
    std::optional<Signature> MethodSignature(const Selector& selector) const;

    // What "description" and "debugDescription" answer.
    virtual std::string Description() const;
    virtual std::string DebugDescription() const { return Description(); }

  private:
    const Class* class_;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace rt
