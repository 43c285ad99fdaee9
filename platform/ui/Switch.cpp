/*
 * Keeps an on/off value and shows it by the thumb's place and the track's colour. Code and user
 * changes both go through SetOn, which stores the value and then lets ApplyState redraw, animated
 * or not; SetOnByUser adds the action. DidMake builds the thumb, and until then ApplyState does
 * nothing.
 */
#include "platform/ui/Switch.h"

#include <cmath>

#include "platform/ui/Animator.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr double kThumbInset = 2;
constexpr double kTapSlop = 4;  // a touch that moved less is a tap
}  // namespace

Switch::Switch() : Control() {
    SetFrame({0, 0, kWidth, kHeight});
}

Switch::~Switch() = default;

void Switch::DidMake() {
    Control::DidMake();
    GetLayer().SetCornerRadius(kHeight / 2);
    thumb_ = std::make_shared<View>();
    thumb_->SetBackgroundColor(Color::WhiteColor());
    thumb_->SetUserInteractionEnabled(false);
    Layer& t = thumb_->GetLayer();
    t.SetCornerRadius((kHeight - 2 * kThumbInset) / 2);
    t.SetShadowColor(gfx::Color::Black());
    t.SetShadowOpacity(0.2);
    t.SetShadowRadius(2.5);
    t.SetShadowOffset({0, 2});
    AddSubview(thumb_);
    ApplyState();
}

Color Switch::OnTintColor() const {
    return onTint_ ? *onTint_ : Color(gfx::Color::Rgb(52, 199, 89), gfx::Color::Rgb(48, 209, 88));
}

void Switch::SetOnTintColor(std::optional<Color> color) {
    onTint_ = std::move(color);
    ApplyState();
}

// At 51 × 31 the thumb is 31 - 2 * 2 = 27 across, so x is 2 when off and 51 - 2 - 27 = 22 when on.
gfx::Rect Switch::ThumbFrame(bool on) const {
    double d = Bounds().Height() - 2 * kThumbInset;
    double x = on ? Bounds().Width() - kThumbInset - d : kThumbInset;
    return {x, kThumbInset, d, d};
}

void Switch::ApplyState() {
    if (!thumb_) return;
    thumb_->SetFrame(ThumbFrame(on_));
    SetBackgroundColor(on_ ? OnTintColor() : Color::NamedOrMagenta("System/SwitchOff"));
}

void Switch::SetOn(bool on, bool animated) {
    if (on == on_) return;
    on_ = on;
    if (animated) {
        Animator::Animate(kAnimationDuration, [this] { ApplyState(); });
    } else {
        Animator::PerformWithoutAnimation([this] { ApplyState(); });
    }
}

void Switch::SetOnByUser(bool on) {
    // Tested here as well as in SetOn, because after SetOn nothing tells whether the value
    // changed, and an unchanged one must send no action.
    if (on == on_) return;
    SetOn(on, true);
    SendActions(kValueChanged);
}

void Switch::LayoutSubviews() {
    Control::LayoutSubviews();
    if (thumb_) thumb_->SetFrame(ThumbFrame(on_));
}

void Switch::TraitCollectionDidChange(const TraitCollection& previous) {
    Control::TraitCollectionDidChange(previous);
    ApplyState();
}

void Switch::TouchesBegan(const TouchSet& touches, const Event& event) {
    if (!touches.empty()) touchStart_ = touches.front()->LocationIn(this);
    Control::TouchesBegan(touches, event);
}

void Switch::TouchesEnded(const TouchSet& touches, const Event& event) {
    if (IsTracking() && !touches.empty() && IsEnabled()) {
        gfx::Point p = touches.front()->LocationIn(this);
        // A tap flips the value wherever it lands; a longer move takes the half where the finger
        // lifts, so a drag back to the starting half changes nothing.
        bool tap = std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) < kTapSlop;
        bool on = tap ? !on_ : p.x >= Bounds().Width() / 2;
        // Keep this control alive through its own action (a table may reload around it).
        auto self = SharedFromThis();
        // The base class finishes its own touch handling before the value changes and its action
        // runs.
        Control::TouchesEnded(touches, event);
        SetOnByUser(on);
        return;
    }
    Control::TouchesEnded(touches, event);
}

}  // namespace ui
