#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class Error;
}

namespace dynamic {

// A member that the target does not answer (or whose call cannot be prepared).
struct InvocationError {
    static constexpr const char* kDomain = "Invocation";
    static constexpr int64_t kCode = 404;

    std::string typeName;
    std::string selector;

    std::string LocalizedDescription() const {
        return "'" + typeName + "' doesn't recognize selector '" + selector + "'";
    }
    // The error as an object of the runtime.
    std::shared_ptr<rt::Error> Bridged() const;
};

}  // namespace dynamic
