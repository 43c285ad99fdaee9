#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class LayoutConstraint;
}

namespace layout {

// The constraints and handlers registered under one condition. The group owns its constraints
// (the platform keeps only active ones alive). Handlers must capture weak references.
//
// A constraint may sit in several groups: it is active while at least one group that holds it
// is active, so switching one group off never pulls a constraint from under another.
class Group {
  public:
    using Constraint = std::shared_ptr<ui::LayoutConstraint>;
    using Handler = std::function<void(bool active)>;

    void Add(Constraint constraint);
    void AddAll(const std::vector<Constraint>& constraints);
    void AddHandler(Handler handler);

    // Constraints on in one call, then every handler with true, in registration order. A
    // constraint added while the group was active joins only now.
    void Activate();
    // Constraints that no other active group holds off in one call, then handlers with false.
    void Deactivate();
    // An active group's constraints and handlers added since it became active (a view built
    // later): those constraints on, those handlers with true.
    void ActivateAdded();

    bool IsActive() const { return active_; }
    const std::vector<Constraint>& Constraints() const { return constraints_; }
    const std::vector<Handler>& Handlers() const { return handlers_; }

  private:
    std::vector<Constraint> constraints_;
    std::vector<Handler> handlers_;
    bool active_ = false;
    size_t counted_ = 0;  // constraints_[0, counted_) were counted by the last Activate
    size_t told_ = 0;     // handlers_[0, told_) ran with true
};

}  // namespace layout
