#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/dynamic/InvocationError.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Selector.h"

namespace rt {
class Invocation;
}

namespace dynamic {

class Logger;

// One call of a member by name on a runtime object or class, prepared from the member's
// signature, run at most once.
class Invocation {
  public:
    // Also switched by Dynamic::SetLoggingEnabled.
    static bool LoggingEnabled() { return logging_; }
    static void SetLoggingEnabled(bool enabled) { logging_ = enabled; }

    // The prepared call, or the error when the target does not answer the selector.
    struct Prepared {
        std::shared_ptr<Invocation> invocation;
        std::optional<InvocationError> error;
    };
    static Prepared Make(rt::ObjectPtr target, rt::Selector selector);

    // Stores one argument at `index` (2 for the first listed one). An absent value (an empty
    // std::any or a null object) is passed as absent; a value box as its raw bytes; an object
    // as itself; a plain value (number, bool, selector, geometry struct) as its bytes.
    void SetArgument(const std::any& value, int index);
    // Runs the call once; later calls do nothing.
    void Invoke();
    // Copies the raw result (ReturnLength() bytes) into `buffer`.
    void GetReturnValue(void* buffer) const;
    // The result as an object, for a call whose result is one (computed once, then kept).
    rt::ObjectPtr ReturnedObject();
    // The result of a call whose result is a selector.
    std::optional<rt::Selector> ResultSelector() const;

    const rt::ObjectPtr& Target() const { return target_; }
    const rt::Selector& GetSelector() const { return selector_; }
    int64_t NumberOfArguments() const { return numberOfArguments_; }
    int64_t ReturnLength() const { return returnLength_; }
    const std::string& ReturnType() const { return returnType_; }
    bool IsInvoked() const { return isInvoked_; }

    Invocation(rt::ObjectPtr target, rt::Selector selector);

  private:
    Logger& Trace() const;

    rt::ObjectPtr target_;
    rt::Selector selector_;
    std::shared_ptr<rt::Invocation> invocation_;
    int64_t numberOfArguments_ = 0;
    int64_t returnLength_ = 0;
    std::string returnType_;
    std::optional<rt::ObjectPtr> returnedObject_;
    bool isInvoked_ = false;

    static inline bool logging_ = false;
};

}  // namespace dynamic
