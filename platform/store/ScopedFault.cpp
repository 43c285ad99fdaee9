/*
 * Keeps the live faults as a linked stack, newest first, which Check walks under one mutex.
 */
#include "platform/store/ScopedFault.h"

#include <mutex>

namespace store {

namespace {
// Saves also run on a thread of their own.
std::mutex gMutex;
ScopedFault* gActive = nullptr;
}  // namespace

ScopedFault::ScopedFault(Kind kind, int passes, int failures, std::string error)
    : previous_(nullptr),
      kind_(kind),
      passes_(passes),
      failures_(failures),
      error_(std::move(error)) {
    std::lock_guard lock(gMutex);
    previous_ = gActive;
    gActive = this;
}

ScopedFault::~ScopedFault() {
    std::lock_guard lock(gMutex);
    // Scopes must end in reverse order of creation, or this would restore the wrong top.
    gActive = previous_;
}

std::optional<std::string> ScopedFault::Check(Kind kind) {
    std::lock_guard lock(gMutex);
    for (ScopedFault* f = gActive; f; f = f->previous_) {
        if (f->kind_ != kind || f->failures_ <= 0) continue;
        if (f->passes_ > 0) {
            // An older fault of the same kind still sees this call. Alone, passes 2 and failures 1
            // fail only the third call.
            --f->passes_;
            continue;
        }
        --f->failures_;
        return f->error_;
    }
    return std::nullopt;
}

}  // namespace store
