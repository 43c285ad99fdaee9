/*
 * Turns member access by name into runtime calls and reads the results back. Call and SetMember
 * build a selector and hand it to Invoke, which prepares and runs an Invocation. Member runs
 * nothing on the new wrapper: the first read goes through Resolved, which then makes the call
 * without arguments. A wrapper keeps its object, member name, invocation and first error, so later
 * reads use the same result, and once an error is recorded Invoke does nothing more.
 */
#include "app/dynamic/Dynamic.h"

#include <cctype>

#include "app/dynamic/DummyLogger.h"
#include "app/dynamic/TypeMapping.h"
#include "app/dynamic/ViewObject.h"
#include "platform/core/Log.h"
#include "platform/runtime/Bridged.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Invocation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace dynamic {

namespace {

std::string Describe(const rt::ObjectPtr& object) {
    return object ? object->Description() : "<nil>";
}

// The object a value stands for: runtime objects as they are, views as their runtime objects,
// wrappers as what they resolve to, plain values through TypeMapping.
rt::ObjectPtr Bridge(const std::any& value) {
    // any_cast matches the exact stored type and knows no base classes, so a pointer to a Label
    // would not be found as a pointer to a View; each pointer type needs its own line.
    if (auto* o = std::any_cast<rt::ObjectPtr>(&value)) return *o;
    if (auto* v = std::any_cast<std::shared_ptr<rt::Value>>(&value)) return *v;
    if (auto* e = std::any_cast<std::shared_ptr<rt::Error>>(&value)) return *e;
    if (auto* c = std::any_cast<std::shared_ptr<rt::Class>>(&value)) return *c;
    if (auto* o = std::any_cast<std::shared_ptr<dynamic::ViewObject>>(&value)) return *o;
    if (auto* v = std::any_cast<std::shared_ptr<ui::View>>(&value))
        return dynamic::ViewObject::For(*v);
    if (auto* l = std::any_cast<std::shared_ptr<ui::Label>>(&value))
        return dynamic::ViewObject::For(*l);
    if (auto* b = std::any_cast<std::shared_ptr<ui::Button>>(&value))
        return dynamic::ViewObject::For(*b);
    // Resolving the other wrapper runs its member if that has not been called yet.
    if (auto* d = std::any_cast<std::shared_ptr<Dynamic>>(&value))
        return *d ? (*d)->Resolved() : nullptr;
    return TypeMapping::Convert(value);
}

bool IsErrorObject(const rt::ObjectPtr& object) {
    return object && object->IsKindOf(rt::Error::RuntimeClass());
}

}  // namespace

Dynamic::Dynamic(rt::ObjectPtr object, std::optional<std::string> member, bool classTrace)
    : object_(std::move(object)), memberName_(std::move(member)) {
    Logger& trace = Trace();
    trace.Close();
    trace.Open();
    trace.Log({"# Dynamic"});
    // The flag changes only what is logged; the wrapper itself is the same either way.
    if (classTrace) {
        trace.Log({"Class:", object_ ? object_->ClassName() : "<nil>"});
    } else {
        trace.Log({"Object:", Describe(object_)});
        trace.Log({"Member:", memberName_.value_or("<nil>")});
    }
}

std::shared_ptr<Dynamic> Dynamic::Make(const std::any& value, std::optional<std::string> member) {
    dynamic::ViewObject::RegisterClasses();
    return std::make_shared<Dynamic>(Bridge(value), std::move(member), false);
}

std::shared_ptr<Dynamic> Dynamic::FromClassName(const std::string& name) {
    // Registration comes first, so that the view classes can be found by name in the next line.
    dynamic::ViewObject::RegisterClasses();
    return std::make_shared<Dynamic>(rt::ClassFromString(name), std::nullopt, true);
}

const std::shared_ptr<Dynamic>& Dynamic::Empty() {
    // One shared wrapper without object or member. Member and Call on it return it unchanged, so a
    // chain can go on after a lookup that found nothing.
    static const std::shared_ptr<Dynamic> empty =
        std::make_shared<Dynamic>(nullptr, std::nullopt, false);
    return empty;
}

void Dynamic::SetLoggingEnabled(bool enabled) {
    logging_ = enabled;
    Invocation::SetLoggingEnabled(enabled);
}

Logger& Dynamic::Trace() const {
    // Chosen at every call, so switching the trace also affects wrappers that already exist.
    return logging_ ? Logger::ForObject(this) : DummyLogger::Shared();
}

std::shared_ptr<Dynamic> Dynamic::Member(const std::string& name) {
    Trace().Log({"Get:", object_ ? object_->DebugDescription() : "", ".", name});
    // Runs this wrapper's own pending member, because the next name is looked up on its result. In
    // a chain "a", "b", "c", naming "b" calls "a", and "c" is called only when it is read.
    rt::ObjectPtr resolved = Resolved();
    Trace().Close();
    if (!resolved) return Empty();
    // An error is passed along the chain by staying on the wrapper that has it, so the names after
    // it are not tried.
    if (IsErrorObject(resolved)) return shared_from_this();
    return std::make_shared<Dynamic>(resolved, name, false);
}

void Dynamic::SetMember(const std::string& name, const std::any& value) {
    Trace().Log({"Set:", object_ ? object_->DebugDescription() : "", ".", name});
    rt::ObjectPtr resolved = Resolved();
    Trace().Close();
    // "isHidden" is set with "setHidden"; a name of two characters never takes that rule.
    std::string setter;
    // The third letter decides: "isHidden" loses its "is", while "island" takes the other branch
    // and becomes "setIsland".
    if (name.size() > 2 && name.starts_with("is") &&
        std::isupper(static_cast<unsigned char>(name[2]))) {
        setter = "set" + name.substr(2);
    } else {
        setter = name;
        if (!setter.empty())
            setter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[0])));
        setter = "set" + setter;
    }
    // The setter runs in a wrapper of its own, so this one keeps its member and result. The empty
    // label adds just ":", which makes "setText:" from "text". Without a resolved object Invoke
    // does nothing.
    std::make_shared<Dynamic>(resolved, setter, false)->Call({{"", value}});
}

std::shared_ptr<Dynamic> Dynamic::Call(const Arguments& arguments) {
    if (object_ && object_->IsClass() && !memberName_) {
        // Storing the name also changes what Resolved gives from now on: the new instance instead
        // of the class.
        memberName_ = arguments.empty() ? "init" : "initWith";
    }
    // An object without a member has nothing to call, and the arguments are dropped.
    if (!memberName_) return shared_from_this();
    // "initWith" + "frame" → "initWithFrame:"; later labels as they are: "…:style:".
    std::string selector = *memberName_;
    std::vector<std::any> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string label = arguments[i].first;
        if (i == 0 && !label.empty())
            label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        selector += label + ":";
        values.push_back(arguments[i].second);
    }
    Invoke(selector, values);
    return shared_from_this();
}

void Dynamic::Invoke(const std::string& selectorName, const std::vector<std::any>& values) {
    if (!object_ || error_ || IsErrorObject(object_)) return;
    const std::string typeName = object_->ClassName();
    Trace().Log({"Call: [" + typeName + " " + selectorName + "]"});

    rt::ObjectPtr target = object_;
    // An initialiser needs an instance, so "alloc" runs on the class first and the initialiser is
    // then sent to what it returned. object_ stays the class.
    if (object_->IsClass() && selectorName.starts_with("init")) {
        auto alloc = Invocation::Make(object_, rt::Selector("alloc"));
        if (alloc.error) {
            error_ = alloc.error;
            return;
        }
        alloc.invocation->Invoke();
        target = alloc.invocation->ReturnedObject();
        if (!target) return;
    }

    auto prepared = Invocation::Make(target, rt::Selector(selectorName));
    if (prepared.error) {
        core::Log::Trace("WARNING: Trying to access an unrecognized member: " +
                         target->ClassName() + "." + selectorName);
        error_ = prepared.error;
        return;
    }
    invocation_ = prepared.invocation;
    // Arguments the caller left out stay absent (zero); extra ones are ignored.
    const int64_t count = invocation_->NumberOfArguments() - 2;
    for (int64_t k = 0; k < count && k < static_cast<int64_t>(values.size()); ++k) {
        std::any value = values[static_cast<size_t>(k)];
        // A wrapper passed as an argument stands for its result, so its pending member runs now.
        // If it resolves to nothing, the empty value is passed on as a null object.
        if (auto* wrapper = std::any_cast<std::shared_ptr<Dynamic>>(&value)) {
            rt::ObjectPtr resolved = *wrapper ? (*wrapper)->Resolved() : nullptr;
            Trace().Close();
            value = resolved ? std::any(resolved) : std::any();
        }
        // What TypeMapping can bridge goes on as an object; other values keep their type for
        // SetArgument to sort out.
        if (rt::ObjectPtr mapped = TypeMapping::Convert(value)) value = mapped;
        invocation_->SetArgument(value, static_cast<int>(k + 2));
    }
    invocation_->Invoke();
}

// The order of the checks matters. A returned object comes before the error and the object itself,
// and the pending member runs only when nothing has been invoked, so a call whose result is no
// object is not made a second time. Null therefore also covers methods that return nothing or a
// plain value; AsValue and As read the latter from the invocation.
rt::ObjectPtr Dynamic::Resolved() {
    if (!object_) return nullptr;
    if (object_->IsClass() && !memberName_) return object_;
    if (invocation_) {
        if (rt::ObjectPtr returned = invocation_->ReturnedObject()) return returned;
    }
    if (IsErrorObject(object_)) return object_;
    if (error_) return error_->Bridged();
    if (!memberName_) return object_;
    if (!invocation_) Invoke(*memberName_, {});
    if (invocation_) {
        if (rt::ObjectPtr returned = invocation_->ReturnedObject()) return returned;
    }
    if (error_) return error_->Bridged();
    return nullptr;
}

std::shared_ptr<rt::Value> Dynamic::AsValue() {
    rt::ObjectPtr resolved = Resolved();
    Trace().Close();
    // The box does not keep the object alive; the caller must make sure that something else does.
    if (resolved) return rt::Value::WithNonretainedObject(resolved);
    if (invocation_ && invocation_->ReturnType() != "v") {
        // The length is signed, and a negative one would turn into a huge size when cast, so it is
        // raised to 0 first.
        std::string bytes(static_cast<size_t>(std::max<int64_t>(invocation_->ReturnLength(), 0)),
                          '\0');
        if (!bytes.empty()) invocation_->GetReturnValue(bytes.data());
        return rt::Value::WithBytes(std::move(bytes), invocation_->ReturnType());
    }
    return nullptr;
}

rt::ObjectPtr Dynamic::AsObject() {
    rt::ObjectPtr resolved = Resolved();
    Trace().Close();
    return resolved;
}

std::optional<core::Value::Array> Dynamic::AsArray() {
    rt::ObjectPtr resolved = AsObject();
    using Array = rt::Bridged<core::Value::Array>;
    // The class check is what makes the static_cast below valid; a null or other object ends here.
    if (!resolved || !resolved->IsKindOf(Array::RuntimeClass())) return std::nullopt;
    return static_cast<const Array&>(*resolved).Get();
}

std::optional<core::Value::Dictionary> Dynamic::AsDictionary() {
    rt::ObjectPtr resolved = AsObject();
    using Dictionary = rt::Bridged<core::Value::Dictionary>;
    if (!resolved || !resolved->IsKindOf(Dictionary::RuntimeClass())) return std::nullopt;
    return static_cast<const Dictionary&>(*resolved).Get();
}

std::optional<std::string> Dynamic::AsText() {
    // A failed call resolves to its error object, so the text may be the error's description.
    // IsError tells the two apart.
    rt::ObjectPtr resolved = AsObject();
    if (!resolved || !resolved->RespondsTo(rt::Selector("description"))) return std::nullopt;
    return resolved->Description();
}

std::optional<rt::Selector> Dynamic::AsSelector() {
    // Called only to run a pending member: a selector is not an object, so the result is taken
    // from the invocation.
    Resolved();
    if (!invocation_ || invocation_->ReturnType() != ":" || !invocation_->IsInvoked())
        return std::nullopt;
    return invocation_->ResultSelector();
}

std::optional<std::string> Dynamic::RawResult(rt::SizeAndAlignment wanted) {
    // Needs an invocation, which As checks before calling. Nothing is converted: an 8-byte double
    // asked for as a float gives nullopt.
    auto size = rt::GetSizeAndAlignment(invocation_->ReturnType());
    if (!size || *size != wanted) return std::nullopt;
    std::string bytes(size->size, '\0');
    invocation_->GetReturnValue(bytes.data());
    return bytes;
}

std::optional<std::string> Dynamic::BoxedBytes(const rt::ObjectPtr& object,
                                               std::string_view encoding) {
    auto box = std::dynamic_pointer_cast<rt::Value>(object);
    // The encodings must be equal, so a box holding an int is not read as a double.
    if (!box || box->ObjCType() != encoding) return std::nullopt;
    return box->Bytes();
}

bool Dynamic::IsError() const {
    // Runs nothing, so a member that has not been called yet reports no error of its own.
    return error_.has_value() || IsErrorObject(object_);
}

std::string Dynamic::DebugDescription() const {
    if (!object_ || !object_->RespondsTo(rt::Selector("debugDescription"))) return "<nil>";
    return object_->DebugDescription();
}

}  // namespace dynamic
