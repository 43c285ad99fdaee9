/*
 * Runs a menu provider once at most, keeps the first result and then calls whoever waits for it.
 */
#include "platform/ui/DeferredMenuElement.h"

namespace ui {

std::shared_ptr<DeferredMenuElement> DeferredMenuElement::Make(Provider provider) {
    return std::make_shared<DeferredMenuElement>(std::move(provider));
}

void DeferredMenuElement::Load() {
    if (started_) return;
    started_ = true;
    if (!provider_) {
        Complete({});
        return;
    }
    std::weak_ptr<DeferredMenuElement> weak = weak_from_this();
    // The local copy keeps the callable alive even if the element goes away during the call.
    auto provider = provider_;
    provider([weak](std::vector<Menu::Child> elements) {
        if (auto self = weak.lock()) self->Complete(std::move(elements));
    });
}

void DeferredMenuElement::Complete(std::vector<Menu::Child> elements) {
    if (loaded_) return;  // a second call changes nothing
    loaded_ = true;
    elements_ = std::move(elements);
    // Moved out first, so the loop walks a list no waiter can change.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& w : waiters) w();
}

void DeferredMenuElement::WhenLoaded(std::function<void()> fn) {
    if (!loaded_ && fn) waiters_.push_back(std::move(fn));
}

}  // namespace ui
