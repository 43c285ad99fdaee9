#pragma once

#include <deque>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins once the touch has moved Hysteresis points from where it went down; reports the
// translation from there and a velocity smoothed over the last VelocityWindow seconds.
class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    static constexpr double kHysteresis = 10;
    static constexpr double kVelocityWindow = 0.1;
    bool IsContinuous() const override { return true; }

    // Translation and velocity in `view`'s coordinate axes (window axes for null).
    gfx::Point TranslationIn(const View* view) const;
    void SetTranslation(gfx::Point translation, const View* view);
    gfx::Point VelocityIn(const View* view) const;

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void Reset() override;

  private:
    void Sample(double t, gfx::Point p);
    gfx::Point AxesIn(gfx::Point v, const View* view) const;

    gfx::Point start_;    // window coordinates
    gfx::Point current_;  // window coordinates
    struct SampleAt {
        double t;
        gfx::Point p;
    };
    std::deque<SampleAt> samples_;
    gfx::Point velocity_;
};

}  // namespace ui
