#include "platform/stylus/StylusManager.h"

#include "platform/stylus/PressToConnectViewController.h"
#include "platform/stylus/StylusDriver.h"

namespace stylus {

StylusManager& StylusManager::Shared() {
    static StylusManager manager;
    return manager;
}

void StylusManager::AddShortcutOption(std::shared_ptr<Shortcut> shortcut) {
    if (shortcut) shortcuts_.push_back(std::move(shortcut));
}

std::shared_ptr<PressToConnectViewController> StylusManager::MakePressToConnectViewController() const {
    return std::make_shared<PressToConnectViewController>();
}

void StylusManager::Reset() {
    StylusDriver::StopButtonThread();
    *this = StylusManager();
}

}  // namespace stylus
