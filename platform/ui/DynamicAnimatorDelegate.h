#pragma once

namespace ui {

class DynamicAnimator;

class DynamicAnimatorDelegate {
  public:
    virtual ~DynamicAnimatorDelegate() = default;
    // Running → paused: no behaviours left, or every item at rest.
    virtual void DynamicAnimatorDidPause(DynamicAnimator& /*animator*/) {}
    // Paused → running: a behaviour was added.
    virtual void DynamicAnimatorWillResume(DynamicAnimator& /*animator*/) {}
};

}  // namespace ui
