#pragma once

// Usage:
//   auto call = rt::Invocation::WithMethodSignature(*target->MethodSignature(selector));
//   call->SetSelector(selector);
//   call->RetainArguments();
//   call->SetArgument(&frame, sizeof frame, 2);   // raw bytes, sized by the signature
//   call->InvokeWithTarget(target);
//   call->GetReturnValue(&result);         // ReturnLength() bytes

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Signature.h"
#include "platform/runtime/Slot.h"

namespace rt {

// One call of a member, prepared argument by argument and run once or more. Index 0 is the
// target and 1 the selector, as the signature counts them; listed arguments start at 2. A slot
// never set is passed as zero bytes or an absent object.
class Invocation {
  public:
    // nullptr when a type of the signature cannot be sized.
    static std::shared_ptr<Invocation> WithMethodSignature(const Signature& signature);

    const Signature& MethodSignature() const { return signature_; }
    void SetSelector(Selector selector) { selector_ = std::move(selector); }
    const Selector& GetSelector() const { return selector_; }
    // Objects set from now on are held strongly until the invocation goes away (they always
    // are here; the call is kept for the callers that expect to make it).
    void RetainArguments() { retained_ = true; }
    bool ArgumentsRetained() const { return retained_; }

    // Copies the argument's bytes: as many as its type takes, from the `length` given (a shorter
    // value is zero-filled). Out-of-range indexes are ignored.
    void SetArgument(const void* bytes, std::size_t length, std::size_t index);
    void SetArgument(ObjectPtr object, std::size_t index);
    void SetArgument(Selector selector, std::size_t index);

    // Looks the selector up on `target` and runs it with the arguments set. A target that does
    // not answer the selector leaves the result zero.
    void InvokeWithTarget(const ObjectPtr& target);

    // Copies the raw result (ReturnLength() bytes) into `buffer`; an object result as an
    // ObjectPtr* slot is read with ReturnedObject() instead.
    void GetReturnValue(void* buffer) const;
    ObjectPtr ReturnedObject() const { return result_.object; }
    const Slot& Result() const { return result_; }

  private:
    explicit Invocation(Signature signature);

    Signature signature_;
    Selector selector_;
    std::vector<Slot> arguments_;
    std::vector<std::size_t> sizes_;
    Slot result_;
    bool retained_ = false;
};

}  // namespace rt
