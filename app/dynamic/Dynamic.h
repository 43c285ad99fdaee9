#pragma once

// Usage:
//   auto label = dynamic::Dynamic::Make(dynamic::ViewObject::For(someLabel));
//   label->SetMember("text", std::string("12 + 3"));
//   std::optional<bool> hidden = label->Member<bool>("isHidden");
//   auto view = dynamic::Dynamic::FromClassName("View")->Call({{"frame", gfx::Rect{0, 0, 40,
//   20}}});

#include <any>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dynamic/Invocation.h"
#include "app/dynamic/InvocationError.h"
#include "platform/core/Value.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/TypeEncoding.h"
#include "platform/runtime/Value.h"

namespace dynamic {

class Logger;

// Reaches members of runtime objects by name: a wrapper of an object (or a class) and, maybe,
// the member it stands for. Reading a member gives a new wrapper that calls it on first use;
// setting calls the property's setter; calling runs a method with labelled arguments. Meant for
// the one thread that runs the interface.
class Dynamic : public std::enable_shared_from_this<Dynamic> {
  public:
    using Arguments = std::vector<std::pair<std::string, std::any>>;

    // Any value: a runtime object (or a view, wrapped as one), another wrapper's object, or a
    // plain value that TypeMapping bridges; anything else gives a wrapper without an object.
    static std::shared_ptr<Dynamic> Make(const std::any& value,
                                         std::optional<std::string> member = std::nullopt);
    // The class registered under `name` (no object when there is none).
    static std::shared_ptr<Dynamic> FromClassName(const std::string& name);
    // The wrapper returned when a lookup finds nothing.
    static const std::shared_ptr<Dynamic>& Empty();

    // Also switches Invocation's trace.
    static void SetLoggingEnabled(bool enabled);
    static bool LoggingEnabled() { return logging_; }

    std::shared_ptr<Dynamic> Member(const std::string& name);
    template <class T>
    std::optional<T> Member(const std::string& name) {
        return Member(name)->As<T>();
    }
    // An empty std::any passes an absent value.
    void SetMember(const std::string& name, const std::any& value);
    // Runs the member with labelled arguments (an empty label adds ":" alone); on a class
    // without a member it makes an instance ("init", or "initWith…" with arguments).
    std::shared_ptr<Dynamic> Call(const Arguments& arguments);
    template <class T>
    std::optional<T> Call(const Arguments& arguments) {
        return Call(arguments)->As<T>();
    }

    // What the wrapper stands for now: the class, the member's result, the error, or the object.
    rt::ObjectPtr Resolved();
    // The result in a value box: the resolved object unowned, or the raw result bytes.
    std::shared_ptr<rt::Value> AsValue();

    // Typed reads; nullopt when the result cannot be read as that type.
    rt::ObjectPtr AsObject();
    std::optional<core::Value::Array> AsArray();
    std::optional<core::Value::Dictionary> AsDictionary();
    std::optional<std::string> AsText();  // the result's description
    std::optional<rt::Selector> AsSelector();
    // A plain value (integers, floats, bool, selector, geometry structs): taken from the raw
    // result only when the result's size and alignment are the type's.
    template <class T>
    std::optional<T> As();

    bool IsError() const;
    std::string DebugDescription() const;

    const rt::ObjectPtr& Object() const { return object_; }
    const std::optional<std::string>& MemberName() const { return memberName_; }
    const std::shared_ptr<Invocation>& GetInvocation() const { return invocation_; }
    const std::optional<InvocationError>& Error() const { return error_; }

    Dynamic(rt::ObjectPtr object, std::optional<std::string> member, bool classTrace);

  private:
    Logger& Trace() const;
    void Invoke(const std::string& selector, const std::vector<std::any>& values);
    // The bytes of the raw result when it has the given size and alignment.
    std::optional<std::string> RawResult(rt::SizeAndAlignment wanted);
    // A box of bytes holding that type, as the object itself may be.
    static std::optional<std::string> BoxedBytes(const rt::ObjectPtr& object,
                                                 std::string_view encoding);

    rt::ObjectPtr object_;
    std::optional<std::string> memberName_;
    std::shared_ptr<Invocation> invocation_;
    std::optional<InvocationError> error_;

    static inline bool logging_ = false;
};

template <class T>
std::optional<T> Dynamic::As() {
    static_assert(std::is_trivially_copyable_v<T>);
    const std::string_view encoding = rt::TypeEncoding<T>::kText;
    std::optional<std::string> bytes;
    Resolved();  // runs a member not yet called
    if (invocation_ && (invocation_->ReturnType() == "@" || invocation_->ReturnType() == "^v")) {
        bytes = BoxedBytes(invocation_->ReturnedObject(), encoding);
    } else if (invocation_) {
        bytes = RawResult({sizeof(T), alignof(T)});
    } else {
        bytes = BoxedBytes(object_, encoding);
    }
    if (!bytes || bytes->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes->data(), sizeof(T));
    return value;
}

}  // namespace dynamic
