/*
 * Delivers named notifications synchronously to handlers registered for a name and, optionally,
 * for one sender. Subscribe adds a shared Observer to the list in State and returns a token whose
 * closure takes it out again. Post picks the matching observers under the mutex and calls them
 * after releasing it, so a handler may itself post, subscribe or end a subscription without
 * deadlock.
 */
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace core {

namespace {
struct Observer {
    std::string name;
    const void* object;
    NotificationCenter::Handler handler;
    // Post calls from a copied list, so erasing an observer from State would not stop a call
    // already lined up; Post tests this flag just before each call.
    std::atomic<bool> alive{true};
};
}  // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() {
    std::lock_guard lock(state_->mutex);
    for (auto& o : state_->observers) o->alive = false;
}

NotificationCenter& NotificationCenter::Default() {
    static NotificationCenter center;
    return center;
}

Subscription NotificationCenter::Subscribe(std::string name, Handler handler, const void* object) {
    auto observer = std::make_shared<Observer>();
    observer->name = std::move(name);
    observer->object = object;
    observer->handler = std::move(handler);
    {
        std::lock_guard lock(state_->mutex);
        state_->observers.push_back(observer);
    }
    // The token holds the centre weakly: it may outlive it.
    std::weak_ptr<State> weakState = state_;
    // Weak as well: if the observer is already gone there is nothing to undo.
    std::weak_ptr<Observer> weakObserver = observer;
    return Subscription([weakState, weakObserver] {
        auto obs = weakObserver.lock();
        if (!obs) return;
        obs->alive = false;
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            std::erase(state->observers, obs);
        }
    });
}

void NotificationCenter::Post(const std::string& name, const void* object, UserInfo userInfo) {
    Post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::Post(const Notification& notification) {
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& o : state_->observers) {
            if (o->name == notification.name && (!o->object || o->object == notification.object))
                matching.push_back(o);
        }
    }
    for (const auto& o : matching) {
        if (o->alive) o->handler(notification);
    }
}

}  // namespace core
