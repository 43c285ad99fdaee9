#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace ui {

class Label;

// A pair of "−" and "+" halves, 94 × 32 pt, that step a value within [Minimum, Maximum]. A half
// at its limit is dimmed and does nothing (unless the stepper wraps); holding a half repeats
// after 0.5 s every 0.1 s. Every change by the user sends kValueChanged; setting the value or the
// range from code sends nothing. The halves are subviews named after the stepper's identifier
// with ".minus" and ".plus".
// Create with View::Make<Stepper>().
class Stepper : public Control {
  public:
    static constexpr double kWidth = 94, kHeight = 32;
    static constexpr double kRepeatDelay = 0.5, kRepeatInterval = 0.1;

    Stepper();
    ~Stepper() override;

    double Value() const { return value_; }
    void SetValue(double value);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    // Each clamps the value into the new range (and pushes the other end along when needed).
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    double StepValue() const { return step_; }
    void SetStepValue(double step);
    bool Wraps() const { return wraps_; }
    void SetWraps(bool wraps) {
        wraps_ = wraps;
        UpdateHalves();
    }
    bool AutoRepeat() const { return autoRepeat_; }
    void SetAutoRepeat(bool repeat) { autoRepeat_ = repeat; }

    // One step as a tap on that half would: nothing at a limit, else kValueChanged.
    void StepByUser(bool up);
    bool CanStep(bool up) const;

    const std::shared_ptr<Label>& MinusView() const { return minus_; }
    const std::shared_ptr<Label>& PlusView() const { return plus_; }

    gfx::Size IntrinsicContentSize() const override { return {kWidth, kHeight}; }
    void LayoutSubviews() override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

  protected:
    void DidMake() override;

  private:
    void Clamp();
    void UpdateHalves();
    void StopRepeat();
    void Repeat(unsigned generation);

    double value_ = 0, minimum_ = 0, maximum_ = 100, step_ = 1;
    bool wraps_ = false;
    bool autoRepeat_ = true;
    std::shared_ptr<Label> minus_, plus_;
    int pressed_ = 0;  // -1 minus, +1 plus, 0 none
    unsigned repeatGeneration_ = 0;
};

}  // namespace ui
