#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class DynamicAnimator;
class View;

// Something a dynamic animator applies to its items (views, held weakly) every sub-step. The
// optional action runs once per displayed frame in which a sub-step ran.
class DynamicBehavior {
  public:
    using Action = std::function<void()>;

    explicit DynamicBehavior(const std::vector<std::shared_ptr<View>>& items = {});
    virtual ~DynamicBehavior();
    DynamicBehavior(const DynamicBehavior&) = delete;
    DynamicBehavior& operator=(const DynamicBehavior&) = delete;

    const std::vector<std::weak_ptr<View>>& Items() const { return items_; }
    bool HasItem(const View& item) const;
    void SetAction(Action action);
    const Action& GetAction() const;
    // The animator this behaviour was added to, if any.
    DynamicAnimator* GetDynamicAnimator() const { return animator_; }

  private:
    friend class DynamicAnimator;
    std::vector<std::weak_ptr<View>> items_;
    // Shared, so that a frame keeps the action it runs without copying it: the action may
    // replace itself.
    std::shared_ptr<const Action> action_;
    DynamicAnimator* animator_ = nullptr;
};

}  // namespace ui
