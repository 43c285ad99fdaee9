#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/ControlEvent.h"
#include "platform/ui/ControlState.h"
#include "platform/ui/View.h"

namespace ui {

// A view that tracks a touch and sends actions: highlighted while the touch is on it (the touch
// may stray TrackingMargin points outside before it counts as gone), touch-up-inside on release.
// Actions run in the order they were added.
class Control : public View {
  public:
    using Handler = std::function<void(Control& sender)>;
    static constexpr double kTrackingMargin = 70;

    Control();

    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool IsSelected() const { return selected_; }
    virtual void SetSelected(bool selected);
    bool IsHighlighted() const { return highlighted_; }
    virtual void SetHighlighted(bool highlighted);
    uint32_t State() const;
    bool IsTracking() const { return tracking_; }
    bool IsTouchInside() const { return touchInside_; }

    // Returns an id for RemoveAction.
    int AddAction(uint32_t events, Handler handler);
    void RemoveAction(int id);
    void RemoveAllActions() { actions_.clear(); }
    size_t ActionCount() const { return actions_.size(); }
    // Runs every action registered for any of `events`, once each, in registration order.
    virtual void SendActions(uint32_t events);

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

  protected:
    bool InTrackingArea(gfx::Point p) const;
    // Called when the state flags changed.
    virtual void StateDidChange() {}

  private:
    struct Registration {
        int id;
        uint32_t events;
        Handler handler;
    };
    std::vector<Registration> actions_;
    int nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    long trackedTouch_ = -1;
};

}  // namespace ui
