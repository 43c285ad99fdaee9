#pragma once

// Usage (a table next to the type it describes, written once):
//   rt::Class& cls = rt::Class::Define("View", &rt::Class::Root(), MakeViewObject);
//   cls.AddMethod("isHidden", {"B", {}}, [](const rt::ObjectPtr& self, const auto&) { ... });
//   auto found = rt::ClassFromString("View");   // nullptr when no class has that name

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Method.h"
#include "platform/runtime/Object.h"

namespace rt {

// A class of the runtime: a name, a superclass, instance members, and class members ("alloc"
// when the class can make instances). A class is itself an object, so it can be a target.
// Classes live as long as the process.
class Class : public Object {
  public:
    // Makes an instance of the given class (the class may be a subclass of the one that
    // registered the allocator); its "init…" members then set it up.
    using Allocator = std::function<ObjectPtr(const Class&)>;

    // Registers a class, or returns the one already registered under `name`. A subclass without
    // an allocator of its own allocates with its superclass's.
    static Class& Define(const std::string& name, const Class* superclass, Allocator alloc = {});
    // "Object": the root every class descends from; answers "description" and "debugDescription".
    static Class& Root();

    const std::string& Name() const { return name_; }
    const Class* Superclass() const { return superclass_; }
    bool IsSubclassOf(const Class& other) const;

    Class& AddMethod(const std::string& selector, Signature signature,
                     Method::Implementation implementation);
    Class& AddClassMethod(const std::string& selector, Signature signature,
                          Method::Implementation implementation);

    // The instance member for `selector`, looked up through the superclasses.
    const Method* InstanceMethod(const Selector& selector) const;

    std::string ClassName() const override { return name_; }
    bool IsClass() const override { return true; }
    const Method* FindMethod(const Selector& selector) const override;
    std::string Description() const override { return name_; }

    Class(std::string name, const Class* superclass, Allocator alloc);

  private:
    std::string name_;
    const Class* superclass_;
    std::map<Selector, Method> methods_;
    std::map<Selector, Method> classMethods_;
};

// The class registered under `name`, or nullptr.
std::shared_ptr<Class> ClassFromString(std::string_view name);

}  // namespace rt
