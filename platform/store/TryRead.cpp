/*
 * Counts open scopes in the context and gives each a fresh gave-up flag.
 */
#include "platform/store/TryRead.h"

#include "platform/store/Context.h"

namespace store {

TryRead::TryRead(Context& context) : context_(context), before_(context.gaveUp_) {
    context_.AssertMainThread();
    ++context_.tries_;
    context_.gaveUp_ = false;
}

TryRead::~TryRead() {
    --context_.tries_;
    // An inner scope's give-up also reaches the outer one.
    context_.gaveUp_ = before_ || context_.gaveUp_;
}

bool TryRead::GaveUp() const {
    return context_.gaveUp_;
}

}  // namespace store
