#pragma once

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognizes a quick straight stroke: at least MinimumDistance along an allowed direction within
// MaximumDuration, staying within half as much across. It fails as soon as the stroke is too
// slow, goes the wrong way or drifts off the axis, so that a slower drag (a pan) can start.
class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    enum Direction : uint32_t { kRight = 1, kLeft = 2, kUp = 4, kDown = 8 };
    using GestureRecognizer::GestureRecognizer;

    static constexpr double kMinimumDistance = 40;
    static constexpr double kMaximumDuration = 0.3;
    static constexpr double kDecisionDistance = 10;

    uint32_t GetDirection() const { return direction_; }
    void SetDirection(uint32_t d) { direction_ = d; }

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void Tick(double now) override;

  private:
    uint32_t direction_ = kRight;
    double downTime_ = 0;
    gfx::Point downLocation_;
};

}  // namespace ui
