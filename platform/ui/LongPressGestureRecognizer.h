#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins once a touch has stayed down for MinimumPressDuration without moving more than
// AllowableMovement; then reports changes until the touch ends.
class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    double MinimumPressDuration() const { return duration_; }
    void SetMinimumPressDuration(double s) { duration_ = s; }
    double AllowableMovement() const { return movement_; }
    void SetAllowableMovement(double pt) { movement_ = pt; }
    bool IsContinuous() const override { return true; }

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void Tick(double now) override;

  private:
    double duration_ = 0.5;
    double movement_ = 10;
    double downTime_ = 0;
    gfx::Point downLocation_;
};

}  // namespace ui
