/*
 * Turns touches on two label halves into steps of a clamped value. A touch sets pressed_ and goes
 * through StepByUser, which changes the value, refreshes the halves and then sends the action;
 * while the touch is held, Repeat queues itself again on the main queue. A queued call cannot be
 * withdrawn, so each carries the generation it was made for and does nothing once
 * repeatGeneration_ has moved on.
 */
#include "platform/ui/Stepper.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr double kDimmedAlpha = 0.3;
}

Stepper::Stepper() : Control() {
    SetFrame({0, 0, kWidth, kHeight});
}

Stepper::~Stepper() = default;

void Stepper::DidMake() {
    Control::DidMake();
    GetLayer().SetCornerRadius(8);
    SetBackgroundColor(Color::NamedOrMagenta("System/StepperBackground"));
    for (auto* half : {&minus_, &plus_}) {
        *half = std::make_shared<Label>(half == &minus_ ? "\u2212" : "+");
        (*half)->SetFont(gfx::Font::System(24));
        (*half)->SetAlignment(TextAlignment::kCenter);
        AddSubview(*half);
    }
    UpdateHalves();
}

void Stepper::SetValue(double value) {
    value_ = value;
    Clamp();
    UpdateHalves();
}

void Stepper::SetMinimum(double minimum) {
    minimum_ = minimum;
    // Keeps minimum_ <= maximum_, which std::clamp requires: with a range of 0 to 100, a minimum
    // of 150 makes the maximum and the value 150 too.
    maximum_ = std::max(maximum_, minimum_);
    Clamp();
    UpdateHalves();
}

void Stepper::SetMaximum(double maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    Clamp();
    UpdateHalves();
}

void Stepper::SetStepValue(double step) {
    // A zero or negative step is ignored and the old one stays; direction comes only from the half
    // pressed.
    if (step > 0) step_ = step;
}

void Stepper::Clamp() {
    value_ = std::clamp(value_, minimum_, maximum_);
}

bool Stepper::CanStep(bool up) const {
    if (!IsEnabled()) return false;
    // When wrapping, both halves work at either limit, unless the range is a single value.
    if (wraps_) return maximum_ > minimum_;
    return up ? value_ < maximum_ : value_ > minimum_;
}

void Stepper::StepByUser(bool up) {
    if (!CanStep(up)) return;
    double next = value_ + (up ? step_ : -step_);
    // Wrapping lands on the opposite end and drops the remainder: in 0 to 10 with a step of 3,
    // going up from 9 gives 0. Without wrapping, the clamp below gives 10.
    if (wraps_) {
        if (next > maximum_) next = minimum_;
        if (next < minimum_) next = maximum_;
    }
    value_ = std::clamp(next, minimum_, maximum_);
    UpdateHalves();
    auto self = SharedFromThis();  // an action may drop the last owner
    SendActions(kValueChanged);
}

void Stepper::UpdateHalves() {
    // The labels exist only from DidMake on, and setters may run earlier.
    if (!minus_) return;
    const std::string& id = AccessibilityIdentifier();
    if (!id.empty()) {
        minus_->SetAccessibilityIdentifier(id + ".minus");
        plus_->SetAccessibilityIdentifier(id + ".plus");
    }
    minus_->SetAlpha(CanStep(false) ? 1 : kDimmedAlpha);
    plus_->SetAlpha(CanStep(true) ? 1 : kDimmedAlpha);
}

void Stepper::LayoutSubviews() {
    Control::LayoutSubviews();
    double w = Bounds().Width() / 2, h = Bounds().Height();
    minus_->SetFrame({0, 0, w, h});
    plus_->SetFrame({w, 0, w, h});
    // Picks up an identifier or enabled state that changed since the last refresh.
    UpdateHalves();
}

void Stepper::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    InterfaceStyle style = Traits().style;
    double x = bounds.Width() / 2;
    // One point wide and centred: at 94 × 32 it starts at x = 46.5 and runs from y = 8 to 24.
    canvas.FillRect({x - 0.5, 8, 1, bounds.Height() - 16},
                    Color::NamedOrMagenta("System/StepperDivider").Resolved(style));
}

void Stepper::TouchesBegan(const TouchSet& touches, const Event& event) {
    Control::TouchesBegan(touches, event);
    // While one press is held, further touches do not step.
    if (touches.empty() || pressed_ != 0) return;
    bool up = touches.front()->LocationIn(this).x >= Bounds().Width() / 2;
    if (!CanStep(up)) return;
    pressed_ = up ? 1 : -1;
    (up ? plus_ : minus_)->SetAlpha(0.5);
    StepByUser(up);
    // The action just sent may have ended the press through StopRepeat, so pressed_ is read again.
    if (!autoRepeat_ || pressed_ == 0) return;
    unsigned generation = ++repeatGeneration_;
    core::MainQueue::Main().AsyncAfter(
        kRepeatDelay, core::BindWeak(std::static_pointer_cast<Stepper>(SharedFromThis()),
                                     [generation](Stepper& s) { s.Repeat(generation); }));
}

void Stepper::Repeat(unsigned generation) {
    if (generation != repeatGeneration_ || pressed_ == 0) return;
    bool up = pressed_ > 0;
    // At a limit nothing more is queued, so the repeat ends even if the finger stays down.
    if (!CanStep(up)) return;
    StepByUser(up);
    core::MainQueue::Main().AsyncAfter(
        kRepeatInterval, core::BindWeak(std::static_pointer_cast<Stepper>(SharedFromThis()),
                                        [generation](Stepper& s) { s.Repeat(generation); }));
}

void Stepper::StopRepeat() {
    // Makes any call still in the queue stale, even if a new press starts before it runs.
    ++repeatGeneration_;
    pressed_ = 0;
    UpdateHalves();
}

void Stepper::TouchesMoved(const TouchSet& touches, const Event& event) {
    Control::TouchesMoved(touches, event);
    // Leaving the control stops the repeat, as lifting the finger does.
    if (pressed_ != 0 && !IsTouchInside()) StopRepeat();
}

void Stepper::TouchesEnded(const TouchSet& touches, const Event& event) {
    StopRepeat();
    Control::TouchesEnded(touches, event);
}

void Stepper::TouchesCancelled(const TouchSet& touches, const Event& event) {
    StopRepeat();
    Control::TouchesCancelled(touches, event);
}

}  // namespace ui
