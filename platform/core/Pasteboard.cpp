#include "platform/core/Pasteboard.h"

#include <mutex>
#include <vector>

#include "platform/core/MemoryPasteboard.h"

namespace core {

namespace {
std::mutex& GeneralMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Pasteboard>& GeneralSlot() {
    static std::shared_ptr<Pasteboard> slot = std::make_shared<MemoryPasteboard>();
    return slot;
}
}  // namespace

Pasteboard& Pasteboard::General() {
    std::lock_guard lock(GeneralMutex());
    return *GeneralSlot();
}

void Pasteboard::SetGeneral(std::shared_ptr<Pasteboard> pasteboard) {
    std::lock_guard lock(GeneralMutex());
    // The replaced one stays alive: a caller may still hold the reference General() gave it.
    static std::vector<std::shared_ptr<Pasteboard>> retired;
    retired.push_back(GeneralSlot());
    GeneralSlot() = pasteboard ? std::move(pasteboard) : std::make_shared<MemoryPasteboard>();
}

}  // namespace core
