/*
 * Builds error objects and registers the class that exposes their three fields as members. The
 * class is set up on the first call of RuntimeClass, which Make triggers, and each member casts
 * its target back to Error and wraps the field in a Slot.
 */
#include "platform/runtime/Error.h"

#include "platform/runtime/Bridged.h"
#include "platform/runtime/Class.h"

namespace rt {

Class& Error::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("Error", &Class::Root());
        auto self = [](const ObjectPtr& o) -> const Error& {
            // The cast is unchecked, so these members may run only on targets that are Error
            // objects.
            return static_cast<const Error&>(*o);
        };
        c.AddMethod("domain", {"@", {}}, [self](const ObjectPtr& o, const std::vector<Slot>&) {
            return Slot::Of(Bridged<std::string>::Make(self(o).Domain()));
        });
        c.AddMethod("code", {"q", {}}, [self](const ObjectPtr& o, const std::vector<Slot>&) {
            // Code() is an int64_t, whose eight raw bytes match the declared "q".
            return Slot::Of(self(o).Code());
        });
        c.AddMethod("localizedDescription", {"@", {}},
                    [self](const ObjectPtr& o, const std::vector<Slot>&) {
                        return Slot::Of(Bridged<std::string>::Make(self(o).LocalizedDescription()));
                    });
        return c;
    }();
    return cls;
}

std::shared_ptr<Error> Error::Make(std::string domain, int64_t code, std::string description) {
    auto error = std::make_shared<Error>(RuntimeClass());
    error->domain_ = std::move(domain);
    error->code_ = code;
    error->description_ = std::move(description);
    return error;
}

std::string Error::Description() const {
    // Domain "net", code 7 and text "Lost" give: Error Domain=net Code=7 "Lost".
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + description_ +
           "\"";
}

}  // namespace rt
