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
    // Scroll events less than this apart are one sequence; the pan ends this long after the last.
    static constexpr double kScrollSequenceGap = 0.15;
    bool IsContinuous() const override { return true; }

    // A desktop stands in for a two-finger pan with touchpad or wheel scrolling: a pan that
    // accepts scroll input can be driven by a whole scroll sequence (see Window::HandleScroll).
    // Touch counts do not apply to it.
    bool AcceptsScrollInput() const { return acceptsScroll_; }
    void SetAcceptsScrollInput(bool accepts) { acceptsScroll_ = accepts; }
    bool IsScrolling() const { return scrolling_; }
    // The first event of a sequence at `location` (window coordinates), moving the content by
    // `translation` (window axes): begins when the delegate agrees, asked with that translation
    // and the velocity it gives over one 60 Hz frame.
    bool BeginScroll(gfx::Point location, gfx::Point translation, double timestamp);
    void ContinueScroll(gfx::Point translation, double timestamp);
    // A touch came down during the sequence.
    void CancelScroll();
    void Tick(double now) override;
    // How many touches it takes (default 1 … any): it begins only while that many are down and
    // fails when more land before it began.
    int MinimumNumberOfTouches() const { return minTouches_; }
    void SetMinimumNumberOfTouches(int n) { minTouches_ = std::max(1, n); }
    int MaximumNumberOfTouches() const { return maxTouches_; }
    void SetMaximumNumberOfTouches(int n) { maxTouches_ = std::max(1, n); }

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

    int minTouches_ = 1;
    int maxTouches_ = 1 << 20;
    gfx::Point start_;    // window coordinates
    gfx::Point current_;  // window coordinates
    struct SampleAt {
        double t;
        gfx::Point p;
    };
    std::deque<SampleAt> samples_;
    gfx::Point velocity_;
    bool acceptsScroll_ = false;
    bool scrolling_ = false;
    double lastScroll_ = 0;
};

}  // namespace ui
