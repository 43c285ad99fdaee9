#include "platform/store/ScopedFault.h"

namespace store {

namespace {
ScopedFault* gActive = nullptr;
}

ScopedFault::ScopedFault(Kind kind, int passes, int failures, std::string error)
    : previous_(gActive),
      kind_(kind),
      passes_(passes),
      failures_(failures),
      error_(std::move(error)) {
    gActive = this;
}

ScopedFault::~ScopedFault() {
    gActive = previous_;
}

std::optional<std::string> ScopedFault::Check(Kind kind) {
    for (ScopedFault* f = gActive; f; f = f->previous_) {
        if (f->kind_ != kind || f->failures_ <= 0) continue;
        if (f->passes_ > 0) {
            --f->passes_;
            continue;
        }
        --f->failures_;
        return f->error_;
    }
    return std::nullopt;
}

}  // namespace store
