/*
 * Holds the pen's state behind one lock: whether it is enabled, the registered shortcuts, each
 * button's shortcut and the connected pen's facts. Getters hand out copies, so callers work on
 * them after the lock is released. The shared pointer is a separate atomic, which the destructor
 * withdraws. SetPen only stores the facts; it posts no notice.
 */
#include "platform/stylus/StylusManager.h"

#include "platform/core/Log.h"
#include "platform/stylus/PressToConnectViewController.h"
#include "platform/stylus/StylusDriver.h"

namespace stylus {

std::atomic<StylusManager*> StylusManager::shared_{nullptr};

StylusManager::~StylusManager() {
    StylusManager* self = this;
    // Withdraws the pointer only if it still names this manager, so destroying an old one leaves a
    // newer shared manager in place.
    shared_.compare_exchange_strong(self, nullptr);
    // Comes in the destructor's body, while the mutex and shortcuts still exist for the button's
    // thread.
    StylusDriver::StopButtonThread();
}

StylusManager* StylusManager::Shared() {
    // The atomic covers the pointer alone and gives no ownership; the manager's owner must outlast
    // its users.
    return shared_.load();
}

void StylusManager::SetShared(StylusManager* manager) {
    shared_.store(manager);
}

void StylusManager::Enable() {
    {
        std::lock_guard lock(mutex_);
        enabled_ = true;
    }
    // Nothing to pair with on this system: the pen's side only ever comes from StylusDriver.
    core::Log::Trace("stylus: enabled, no pen driver on this system");
}

bool StylusManager::IsEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void StylusManager::AddShortcutOption(std::shared_ptr<Shortcut> shortcut) {
    if (!shortcut) return;
    std::lock_guard lock(mutex_);
    // No check for duplicates: a shortcut added twice is listed twice.
    shortcuts_.push_back(std::move(shortcut));
}

std::vector<std::shared_ptr<Shortcut>> StylusManager::Shortcuts() const {
    std::lock_guard lock(mutex_);
    return shortcuts_;
}

void StylusManager::SetButton1Shortcut(std::shared_ptr<Shortcut> shortcut) {
    std::lock_guard lock(mutex_);
    button1_ = std::move(shortcut);
}

void StylusManager::SetButton2Shortcut(std::shared_ptr<Shortcut> shortcut) {
    std::lock_guard lock(mutex_);
    button2_ = std::move(shortcut);
}

std::shared_ptr<Shortcut> StylusManager::Button1Shortcut() const {
    std::lock_guard lock(mutex_);
    return button1_;
}

std::shared_ptr<Shortcut> StylusManager::Button2Shortcut() const {
    std::lock_guard lock(mutex_);
    return button2_;
}

bool StylusManager::IsStylusConnected() const {
    std::lock_guard lock(mutex_);
    return pen_.has_value();
}

std::optional<PenFacts> StylusManager::ConnectedPen() const {
    std::lock_guard lock(mutex_);
    return pen_;
}

void StylusManager::SetPen(std::optional<PenFacts> pen) {
    std::lock_guard lock(mutex_);
    pen_ = std::move(pen);
}

std::shared_ptr<PressToConnectViewController> StylusManager::MakePressToConnectViewController() {
    return std::make_shared<PressToConnectViewController>();
}

}  // namespace stylus
