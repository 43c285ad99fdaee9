/*
 * Switches sets of constraints and their handlers on and off together. Groups share a count of
 * holders per constraint, so the platform is told only when a count rises to one or falls to zero.
 * Two marks, counted_ and told_, separate what an active group has already processed from what was
 * added later.
 */
#include "app/layout/Group.h"

#include <unordered_map>

#include "app/layout/LayoutMachine.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace layout {
namespace {

// Number of active groups holding each constraint.
std::unordered_map<const ui::LayoutConstraint*, int>& Holders() {
    return LayoutMachine::Current().holders;
}

}  // namespace

void Group::Add(Constraint constraint) {
    if (constraint) constraints_.push_back(std::move(constraint));
}

void Group::AddAll(const std::vector<Constraint>& constraints) {
    for (const auto& c : constraints) Add(c);
}

void Group::AddHandler(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
}

void Group::Activate() {
    auto& holders = Holders();
    std::vector<Constraint> on;
    // An already active group starts at counted_, so its earlier constraints are not counted
    // twice. Its handlers, however, all run again.
    for (size_t i = active_ ? counted_ : 0; i < constraints_.size(); ++i) {
        if (++holders[constraints_[i].get()] == 1) on.push_back(constraints_[i]);
    }
    active_ = true;
    counted_ = constraints_.size();
    ui::LayoutConstraint::Activate(on);
    // Copied: a handler may register further handlers on this group.
    auto handlers = handlers_;
    told_ = handlers.size();
    for (const auto& h : handlers) h(true);
}

void Group::ActivateAdded() {
    if (!active_) return;
    auto& holders = Holders();
    std::vector<Constraint> on;
    for (size_t i = counted_; i < constraints_.size(); ++i) {
        if (++holders[constraints_[i].get()] == 1) on.push_back(constraints_[i]);
    }
    counted_ = constraints_.size();
    ui::LayoutConstraint::Activate(on);
    // Only handlers past told_ are copied; the mark moves before they run, so one registered
    // meanwhile is left for the next call.
    auto handlers =
        std::vector<Handler>(handlers_.begin() + static_cast<long>(told_), handlers_.end());
    told_ = handlers_.size();
    for (const auto& h : handlers) h(true);
}

void Group::Deactivate() {
    if (!active_) return;
    auto& holders = Holders();
    std::vector<Constraint> off;
    // Entries past counted_ never raised a count, so they must not lower one. If two active groups
    // hold a constraint, the first to go takes its count from 2 to 1 and leaves it on.
    for (size_t i = 0; i < counted_; ++i) {
        auto it = holders.find(constraints_[i].get());
        if (it == holders.end()) continue;
        if (--it->second <= 0) {
            holders.erase(it);
            off.push_back(constraints_[i]);
        }
    }
    active_ = false;
    counted_ = 0;
    told_ = 0;
    ui::LayoutConstraint::Deactivate(off);
    auto handlers = handlers_;
    for (const auto& h : handlers) h(false);
}

}  // namespace layout
