/*
 * Wraps one runtime call from signature to result. Make looks up the method and returns either a
 * prepared call or an error; the caller then fills the slots with SetArgument, runs the call with
 * Invoke and reads the result as an object, a selector or raw bytes. The signature's return type
 * and length, stored by Make, decide whether ReturnedObject has anything to read.
 */
#include "app/dynamic/Invocation.h"

#include <cstring>

#include "app/dynamic/DummyLogger.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Invocation.h"
#include "platform/runtime/TypeEncoding.h"
#include "platform/runtime/Value.h"

namespace dynamic {

namespace {

// A plain value of a type the runtime knows, as raw bytes; nullopt for anything else.
template <class T>
bool TakeBytes(const std::any& value, std::string& bytes) {
    const T* v = std::any_cast<T>(&value);
    if (!v) return false;
    bytes.assign(reinterpret_cast<const char*>(v), sizeof(T));
    return true;
}

template <class... T>
std::optional<std::string> RawBytes(const std::any& value) {
    std::string bytes;
    // The fold stops at the first type that matches, and bytes is written only by that one.
    if ((TakeBytes<T>(value, bytes) || ...)) return bytes;
    return std::nullopt;
}

// Two kinds of nothing: nullopt means the value is no object, while a contained null pointer means
// a null object, which is a valid argument.
std::optional<rt::ObjectPtr> AsObject(const std::any& value) {
    if (auto* o = std::any_cast<rt::ObjectPtr>(&value)) return *o;
    if (auto* v = std::any_cast<std::shared_ptr<rt::Value>>(&value)) return *v;
    if (auto* e = std::any_cast<std::shared_ptr<rt::Error>>(&value)) return *e;
    if (std::any_cast<std::nullptr_t>(&value)) return rt::ObjectPtr{};
    return std::nullopt;
}

std::string Describe(const std::any& value) {
    if (!value.has_value()) return "<nil>";
    if (auto object = AsObject(value)) return *object ? (*object)->Description() : "<nil>";
    if (auto* s = std::any_cast<rt::Selector>(&value)) return s->Name();
    if (auto* b = std::any_cast<bool>(&value)) return *b ? "true" : "false";
    if (auto* d = std::any_cast<double>(&value)) return std::to_string(*d);
    if (auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
    if (auto* l = std::any_cast<long>(&value)) return std::to_string(*l);
    return std::string("<") + value.type().name() + ">";
}

}  // namespace

Invocation::Invocation(rt::ObjectPtr target, rt::Selector selector)
    : target_(std::move(target)), selector_(std::move(selector)) {}

Logger& Invocation::Trace() const {
    return logging_ ? Logger::ForObject(this) : DummyLogger::Shared();
}

Invocation::Prepared Invocation::Make(rt::ObjectPtr target, rt::Selector selector) {
    auto call = std::make_shared<Invocation>(target, selector);
    const std::string typeName = target ? target->ClassName() : "nil";
    Logger& trace = call->Trace();
    trace.Open();
    trace.Log({"# Invocation"});
    trace.Log({"[" + typeName + " " + selector.Name() + "]"});
    trace.Log({"Selector:", selector.Name()});
    const InvocationError unrecognized{typeName, selector.Name()};

    // A null target has no signature, so it ends in the same error as an unknown selector. With an
    // error set there is no invocation, so callers check the error first.
    auto signature = target ? target->MethodSignature(selector) : std::nullopt;
    if (!signature) {
        trace.Log({"ERROR:", unrecognized.LocalizedDescription()});
        return {nullptr, unrecognized};
    }
    call->numberOfArguments_ = static_cast<int64_t>(signature->NumberOfArguments());
    trace.Log({"NumberOfArguments:", std::to_string(call->numberOfArguments_)});
    call->returnLength_ = static_cast<int64_t>(signature->ReturnLength());
    trace.Log({"ReturnLength:", std::to_string(call->returnLength_)});
    call->returnType_ = signature->returnType;
    trace.Log({"ReturnType:", call->returnType_.empty() ? "?" : call->returnType_});

    call->invocation_ = rt::Invocation::WithMethodSignature(*signature);
    if (!call->invocation_) {
        trace.Log({"ERROR:", unrecognized.LocalizedDescription()});
        return {nullptr, unrecognized};
    }
    call->invocation_->SetSelector(selector);
    // Asked for before any argument is set, since a caller may let go of an argument object before
    // Invoke, as the loop in Dynamic::Invoke does.
    call->invocation_->RetainArguments();
    return {call, std::nullopt};
}

void Invocation::SetArgument(const std::any& value, int index) {
    // Arguments are numbered from 1 in the trace, so slot 2 shows as "#1".
    Trace().Log({"Argument #" + std::to_string(index - 1) + ":", Describe(value)});
    // Slots 0 and 1 belong to the target and the selector and are not set here.
    if (!invocation_ || index < 2) return;
    const auto slot = static_cast<std::size_t>(index);
    if (auto object = AsObject(value)) {
        auto box = std::dynamic_pointer_cast<rt::Value>(*object);
        if (!box) {
            invocation_->SetArgument(*object, slot);
        } else if (box->ObjCType() == "@") {
            invocation_->SetArgument(box->NonretainedObjectValue(), slot);
        } else {
            // A box passes what it holds, in a buffer as long as its encoding says.
            auto size = rt::GetSizeAndAlignment(box->ObjCType());
            // Starts as zeros, so a box with fewer bytes than its encoding asks for leaves the
            // rest zero, and one with more is cut off.
            std::string buffer(size ? size->size : 0, '\0');
            std::memcpy(buffer.data(), box->Bytes().data(),
                        std::min(buffer.size(), box->Bytes().size()));
            invocation_->SetArgument(buffer.data(), buffer.size(), slot);
        }
        return;
    }
    if (auto* selector = std::any_cast<rt::Selector>(&value)) {
        invocation_->SetArgument(*selector, slot);
        return;
    }
    // Types are matched exactly, without conversion. That is why long long stands beside int64_t,
    // which is plain long on some platforms.
    auto bytes =
        RawBytes<bool, int8_t, int16_t, int32_t, int64_t, long long, uint8_t, uint16_t, uint32_t,
                 uint64_t, unsigned long long, float, double, gfx::Point, gfx::Size, gfx::Rect,
                 gfx::Insets, rt::Vector, rt::Offset, rt::AffineTransform, rt::Transform3D>(value);
    if (bytes) {
        invocation_->SetArgument(bytes->data(), bytes->size(), slot);
    } else {
        // An empty value or a type not listed above fills the slot with a null object.
        invocation_->SetArgument(rt::ObjectPtr{}, slot);
    }
}

void Invocation::Invoke() {
    if (!invocation_ || isInvoked_) return;
    Logger& trace = Trace();
    trace.Log({"Invoking..."});
    // Set before the call, so that a method which gets back to this invocation while running
    // cannot start it again.
    isInvoked_ = true;
    invocation_->InvokeWithTarget(target_);
    trace.Close();
}

void Invocation::GetReturnValue(void* buffer) const {
    // The buffer must have room for ReturnLength bytes; without an invocation it is left as it
    // was.
    if (invocation_) invocation_->GetReturnValue(buffer);
}

rt::ObjectPtr Invocation::ReturnedObject() {
    // The first reading is kept, even when it was null, so this must not be called before Invoke.
    if (returnedObject_) return *returnedObject_;
    if (returnType_ != "@" || returnLength_ <= 0 || !invocation_) return nullptr;
    rt::ObjectPtr object = invocation_->ReturnedObject();
    // An object fresh from "alloc" has not been initialised yet, so it is not asked for its
    // description.
    if (selector_.Name() == "alloc") {
        Trace().Log({"getReturnValue() -> <alloc>"});
    } else {
        Trace().Log({"getReturnValue() ->", object ? object->Description() : "<nil>"});
    }
    // Results of "alloc", "new…", "copy…" and "mutableCopy…" already belong to the caller, so
    // the extra count taken by reading them is given up once. Shared ownership counts for us:
    // the returned pointer is the caller's only count, and nothing is to be given up.
    returnedObject_ = object;
    return object;
}

std::optional<rt::Selector> Invocation::ResultSelector() const {
    if (!invocation_) return std::nullopt;
    // Does not look at the return type; AsSelector in Dynamic checks for ":" and a finished call
    // first.
    return invocation_->Result().selector;
}

std::shared_ptr<rt::Error> InvocationError::Bridged() const {
    // Makes a new error object at each call, so compare such errors by content and not by pointer.
    return rt::Error::Make(kDomain, kCode, LocalizedDescription());
}

}  // namespace dynamic
