#include "platform/core/ScopedLocale.h"

namespace core {

ScopedLocale::ScopedLocale(const std::string& name, int category) : category_(category) {
    // The returned string may be overwritten by the next call: copy it first.
    if (const char* current = std::setlocale(category, nullptr)) previous_ = current;
    ok_ = std::setlocale(category, name.c_str()) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    if (ok_ && !previous_.empty()) std::setlocale(category_, previous_.c_str());
}

}  // namespace core
