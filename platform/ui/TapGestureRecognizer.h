#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognizes after the required number of taps: each tap moves less than AllowableMovement, the
// next one starts within MaximumTapInterval of the last and within MaximumTapDistance of the first.
class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    int NumberOfTapsRequired() const { return tapsRequired_; }
    void SetNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kMaximumTapDistance = 40;

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void Tick(double now) override;
    void Reset() override;

  private:
    int tapsRequired_ = 1;
    int taps_ = 0;
    double lastUp_ = 0;
    gfx::Point firstLocation_;
    gfx::Point downLocation_;
};

}  // namespace ui
