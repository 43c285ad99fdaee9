/*
 * Keeps one process-wide table of classes by name and answers member lookups by walking from a
 * class up its superclass links. Define fills the table, AddMethod and AddClassMethod fill a
 * class, and the lookups return the nearest match. Root must be able to run first, since
 * class-side lookup falls back on its instance members.
 */
#include "platform/runtime/Class.h"

#include <mutex>

#include "platform/runtime/Bridged.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Value.h"

namespace rt {

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent comparator lets ClassFromString search with a string_view without building a
    // string.
    std::map<std::string, std::shared_ptr<Class>, std::less<>> classes;
};

Registry& Classes() {
    static Registry registry;
    return registry;
}

}  // namespace

// Object stores only the address of its class, so passing the unfinished *this is enough; each
// class is thus its own class.
Class::Class(std::string name, const Class* superclass, Allocator alloc)
    : Object(*this), name_(std::move(name)), superclass_(superclass) {
    if (alloc) {
        classMethods_[Selector("alloc")] =
            Method{Signature{"@", {}}, [alloc](const ObjectPtr& self, const std::vector<Slot>&) {
                       // `self` is the class that received "alloc", so a subclass that inherits
                       // this member still gets instances of itself.
                       return Slot::Of(alloc(static_cast<const Class&>(*self)));
                   }};
    }
}

Class& Class::Define(const std::string& name, const Class* superclass, Allocator alloc) {
    Registry& registry = Classes();
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.classes[name];
    // The first definition wins: for a name already present, the superclass and allocator given
    // now are ignored.
    if (!slot) slot = std::make_shared<Class>(name, superclass, std::move(alloc));
    return *slot;
}

Class& Class::Root() {
    static Class& root = []() -> Class& {
        // The null superclass is what ends every walk up the chain.
        Class& cls = Define("Object", nullptr);
        cls.AddMethod("description", Signature{"@", {}},
                      [](const ObjectPtr& self, const std::vector<Slot>&) {
                          return Slot::Of(Bridged<std::string>::Make(self->Description()));
                      });
        cls.AddMethod("debugDescription", Signature{"@", {}},
                      [](const ObjectPtr& self, const std::vector<Slot>&) {
                          return Slot::Of(Bridged<std::string>::Make(self->DebugDescription()));
                      });
        return cls;
    }();
    return root;
}

bool Class::IsSubclassOf(const Class& other) const {
    for (const Class* c = this; c; c = c->superclass_)
        if (c == &other) return true;
    return false;
}

Class& Class::AddMethod(const std::string& selector, Signature signature,
                        Method::Implementation implementation) {
    // Adding a selector again replaces this class's own entry; a superclass's entry stays and is
    // merely hidden.
    methods_[Selector(selector)] = Method{std::move(signature), std::move(implementation)};
    return *this;
}

Class& Class::AddClassMethod(const std::string& selector, Signature signature,
                             Method::Implementation implementation) {
    classMethods_[Selector(selector)] = Method{std::move(signature), std::move(implementation)};
    return *this;
}

const Method* Class::InstanceMethod(const Selector& selector) const {
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->methods_.find(selector);
        // The pointer leads into a map node, so it stays valid while other members are added.
        if (it != c->methods_.end()) return &it->second;
    }
    return nullptr;
}

const Method* Class::FindMethod(const Selector& selector) const {
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->classMethods_.find(selector);
        if (it != c->classMethods_.end()) return &it->second;
    }
    // A class also answers what every object answers ("description", …).
    return Root().InstanceMethod(selector);
}

std::shared_ptr<Class> ClassFromString(std::string_view name) {
    // The runtime's own classes exist before anyone asks.
    Class::Root();
    // These calls come before the lock because they reach Define, which takes the same
    // non-recursive mutex; under the lock they would deadlock.
    Value::RuntimeClass();
    Error::RuntimeClass();
    BridgedClasses();
    Registry& registry = Classes();
    std::lock_guard lock(registry.mutex);
    auto it = registry.classes.find(name);
    return it == registry.classes.end() ? nullptr : it->second;
}

}  // namespace rt
