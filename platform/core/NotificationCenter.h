#pragma once

// Usage:
//   sizeToken_ = core::NotificationCenter::Default().Subscribe(
//       "DisplaySizeChanged", [weak = weak_from_this()](const core::Notification&) {
//           if (auto self = weak.lock()) self->Relayout();
//       });
//   core::NotificationCenter::Default().Post("DisplaySizeChanged");
// Posting is synchronous: every matching observer runs, in subscription order, before Post returns,
// on the posting thread (the application posts from the main thread only).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Notification.h"
#include "platform/core/Subscription.h"

namespace core {

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& Default();

    // Observes `name`; with a non-null `object`, only posts from that sender. An observer added
    // while a post runs is not called by that post; one removed while it runs is not called after.
    [[nodiscard]] Subscription Subscribe(std::string name, Handler handler,
                                         const void* object = nullptr);

    void Post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});
    void Post(const Notification& notification);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace core
