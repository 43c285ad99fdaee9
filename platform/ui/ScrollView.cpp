/*
 * Scrolls by moving the bounds origin of the view's own layer. Drags, wheel turns, animated
 * scrolls and deceleration all set it through SetOffsetImmediately(), which tells subclass,
 * indicators and delegate by way of OffsetChanged(). HandlePan() follows the finger, with a rubber
 * band past the edges, and leaves the lift-off velocity to Step(), which the display link calls
 * until StopMotion() pauses it. One motion runs at a time: a drag, a wheel turn that scrolls or
 * SetContentOffset() stops the current one first.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BindWeak.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace ui {

namespace {

// How far past an edge the content may be pulled compared with the finger: the constant of the
// usual 1 − 1/(x·c/d + 1) curve over the view's length d.
constexpr double kRubberBand = 0.55;
// Stiffness of the critically damped spring that brings an overscrolled offset back (1/s).
constexpr double kSpring = 15;
// Below these the motion has ended.
constexpr double kRestSpeed = 8;       // points per second
constexpr double kRestDistance = 0.5;  // points
constexpr double kIndicatorWidth = 3;
constexpr double kIndicatorInset = 3;
constexpr double kIndicatorMinLength = 36;

double& Axis(gfx::Point& p, int axis) {
    return axis == 0 ? p.x : p.y;
}
double AxisOf(gfx::Point p, int axis) {
    return axis == 0 ? p.x : p.y;
}
double Length(gfx::Size s, int axis) {
    return axis == 0 ? s.width : s.height;
}

// Pulling 100 points past the edge of a 400-point view shows 400 · (1 − 1/1.1375), about 48
// points. The result approaches the view's length but never reaches it, and keeps the sign of the
// pull.
double RubberBand(double overshoot, double length) {
    if (length <= 0) return 0;
    double a = std::abs(overshoot);
    double r = (1 - 1 / (a * kRubberBand / length + 1)) * length;
    return overshoot < 0 ? -r : r;
}

// The pull that gives a rubber-banded overshoot (so a drag that begins overscrolled does not jump).
double InverseRubberBand(double shown, double length) {
    if (length <= 0) return 0;
    // The curve has no inverse at the full length, where the divisor below would be zero, so the
    // shown distance is capped just short of it.
    double a = std::min(std::abs(shown), length * 0.99);
    double r = (1 / (1 - a / length) - 1) * length / kRubberBand;
    return shown < 0 ? -r : r;
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) {}

ScrollView::~ScrollView() = default;

void ScrollView::DidMake() {
    View::DidMake();
    // Content outside the bounds is scrolled out of view, not drawn over the neighbours.
    SetClipsToBounds(true);
    GetLayer().SetScrollsByCopy(true);
    pan_ = std::make_shared<PanGestureRecognizer>(
        core::BindWeak(*this, [](ScrollView& v, GestureRecognizer&) { v.HandlePan(); }));
    AddGestureRecognizer(pan_);
    // The indicators belong to the scrolled layer itself and start invisible; UpdateIndicators()
    // has to move them along with the offset.
    for (auto& indicator : indicators_) {
        indicator = std::make_shared<Layer>();
        indicator->SetCornerRadius(kIndicatorWidth / 2);
        indicator->SetOpacity(0);
        indicator->SetZPosition(1e6);  // above every row or subview added later
        GetLayer().AddSublayer(indicator);
    }
}

void ScrollView::SetContentSize(gfx::Size size) {
    // An unchanged size ends here, so repeated layout passes cost nothing. The offset itself isn't
    // adjusted to a new size.
    if (size == contentSize_) return;
    contentSize_ = size;
    UpdateIndicators(false);
}

gfx::Point ScrollView::MaxContentOffset() const {
    gfx::Size b = Bounds().size;
    // Content of 1000 in a view of 400 gives 600; content smaller than the view gives 0, not a
    // negative limit.
    return {std::max(0.0, contentSize_.width - b.width),
            std::max(0.0, contentSize_.height - b.height)};
}

// Sideways movement needs content wider than the view. There is no such test for the vertical
// axis, so content that fits can still be pulled up and down when bouncing is on.
bool ScrollView::ScrollsHorizontally() const {
    return contentSize_.width > Bounds().Width();
}

void ScrollView::SetScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // pan_ is null until DidMake() has run.
    if (pan_) pan_->SetEnabled(enabled);
}

namespace {

// The content guide: its solved size is the content size.
class ContentGuide : public LayoutGuide {
  public:
    explicit ContentGuide(ScrollView& owner) : owner_(owner) {}
    void ApplyLayoutFrame(const gfx::Rect& frame) override {
        LayoutGuide::ApplyLayoutFrame(frame);
        owner_.SetContentSize(frame.size);
    }

  private:
    ScrollView& owner_;
};

}  // namespace

LayoutGuide& ScrollView::ContentLayoutGuide() {
    if (!contentGuide_) {
        contentGuide_ = std::make_shared<ContentGuide>(*this);
        contentGuide_->SetIdentifier("content");
        AddLayoutGuide(contentGuide_);
        // Only the corner is pinned. Width and height must come from the constraints the caller
        // adds, and the solved size then arrives in SetContentSize().
        LayoutConstraint::Activate({contentGuide_->LeftAnchor().ConstraintEqualTo(LeftAnchor()),
                                    contentGuide_->TopAnchor().ConstraintEqualTo(TopAnchor())});
    }
    return *contentGuide_;
}

LayoutGuide& ScrollView::FrameLayoutGuide() {
    if (!frameGuide_) {
        frameGuide_ = std::make_shared<LayoutGuide>();
        frameGuide_->SetIdentifier("frame");
        AddLayoutGuide(frameGuide_);
        LayoutConstraint::Activate({frameGuide_->LeftAnchor().ConstraintEqualTo(LeftAnchor()),
                                    frameGuide_->TopAnchor().ConstraintEqualTo(TopAnchor()),
                                    frameGuide_->WidthAnchor().ConstraintEqualTo(WidthAnchor()),
                                    frameGuide_->HeightAnchor().ConstraintEqualTo(HeightAnchor())});
    }
    return *frameGuide_;
}

void ScrollView::ScrollRectToVisible(const gfx::Rect& rect, bool animated) {
    gfx::Point o = ContentOffset();
    gfx::Size size = Bounds().size;
    // Moves as little as needed. At offset 100 with extent 200, a span of 250 to 350 gives 150,
    // which puts its end at the view's end. A span of 250 to 600 doesn't fit, so the minimum picks
    // 250 and its start is shown.
    auto nearest = [](double offset, double lo, double hi, double extent) {
        if (lo < offset) return lo;
        if (hi > offset + extent) return std::min(lo, hi - extent);
        return offset;
    };
    gfx::Point max = MaxContentOffset();
    gfx::Point to{std::clamp(nearest(o.x, rect.MinX(), rect.MaxX(), size.width), 0.0, max.x),
                  std::clamp(nearest(o.y, rect.MinY(), rect.MaxY(), size.height), 0.0, max.y)};
    if (to != o) SetContentOffset(to, animated);
}

void ScrollView::SetContentOffset(gfx::Point offset, bool animated) {
    // Passing false means that a deceleration cut short here isn't reported to the delegate as
    // ended.
    StopMotion(false);
    if (!animated || Animator::Shared().Innermost()) {
        // Inside an animate block the layer animates the change with the block.
        GetLayer().SetBoundsOrigin(offset);
        OffsetChanged(false);
        return;
    }
    animFrom_ = ContentOffset();
    animTo_ = offset;
    animStart_ = Animator::Shared().Now();
    StartMotion(Motion::kAnimate);
}

void ScrollView::SetOffsetImmediately(gfx::Point offset) {
    // Without a change nobody is notified, so the delegate hears only of real movement.
    if (offset == ContentOffset()) return;
    // This sets one frame of a movement; an enclosing animate block must not animate it again.
    Animator::PerformWithoutAnimation([&] { GetLayer().SetBoundsOrigin(offset); });
    OffsetChanged(true);
}

void ScrollView::OffsetChanged(bool showIndicators) {
    // The subclass goes first and the delegate last, so the delegate finds subclass and indicators
    // already up to date.
    ContentOffsetDidChange();
    UpdateIndicators(showIndicators);
    if (auto d = Delegate()) d->ScrollViewDidScroll(*this);
}

// ---- Dragging ----

void ScrollView::HandlePan() {
    using State = GestureRecognizer::State;
    gfx::Point max = MaxContentOffset();
    gfx::Size size = Bounds().size;
    bool horizontal = ScrollsHorizontally();
    switch (pan_->GetState()) {
        case State::kBegan: {
            StopMotion(false);
            dragging_ = true;
            // Where the finger would have had to start for the current (maybe rubber-banded)
            // offset; the translation already includes the recognizer's hysteresis.
            gfx::Point o = ContentOffset();
            // Turns a shown overshoot back into the pull behind it: in a 400-point view an offset
            // of about −48 becomes −100. The rubber band applied below then yields −48 again and
            // the content stays put.
            for (int a = 0; a < 2; ++a) {
                double& v = Axis(o, a);
                double hi = AxisOf(max, a);
                if (v < 0) v = InverseRubberBand(v, Length(size, a));
                if (v > hi) v = hi + InverseRubberBand(v - hi, Length(size, a));
            }
            // Adding the translation here cancels the one subtracted below, so the first pass
            // through kChanged starts from the current offset.
            dragStart_ = o + pan_->TranslationIn(this);
            if (auto d = Delegate()) d->ScrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case State::kChanged: {
            // Subtracted because the content follows the finger: moving the finger down lowers the
            // offset.
            gfx::Point raw = dragStart_ - pan_->TranslationIn(this);
            gfx::Point o = ContentOffset();
            for (int a = 0; a < 2; ++a) {
                // Keeps the current horizontal offset when the content is no wider than the view.
                if (a == 0 && !horizontal) continue;
                double v = AxisOf(raw, a), hi = AxisOf(max, a);
                double len = Length(size, a);
                if (v < 0) v = bounces_ ? RubberBand(v, len) : 0;
                if (v > hi) v = bounces_ ? hi + RubberBand(v - hi, len) : hi;
                Axis(o, a) = v;
            }
            SetOffsetImmediately(o);
            break;
        }
        case State::kEnded:
        case State::kCancelled: {
            dragging_ = false;
            // The offset runs against the finger, hence the −1. A cancelled drag keeps no speed.
            velocity_ =
                pan_->GetState() == State::kEnded ? pan_->VelocityIn(this) * -1.0 : gfx::Point{};
            if (!horizontal) velocity_.x = 0;
            gfx::Point o = ContentOffset();
            // Even with no speed, an overscrolled offset needs a motion, since the spring in
            // Step() is what brings it back.
            bool outside = o.x < 0 || o.y < 0 || o.x > max.x || o.y > max.y;
            bool decelerate = outside || std::hypot(velocity_.x, velocity_.y) >= kRestSpeed;
            if (auto d = Delegate()) d->ScrollViewDidEndDragging(*this, decelerate);
            if (decelerate) {
                StartMotion(Motion::kDecelerate);
            } else {
                ScheduleIndicatorFade();
            }
            break;
        }
        default:
            break;
    }
}

// ---- Motion after the finger lifted ----

void ScrollView::StartMotion(Motion motion) {
    motion_ = motion;
    // Without this the first step would count all the time since the previous motion.
    lastStep_ = Animator::Shared().Now();
    if (!link_) {
        link_ = std::make_unique<DisplayLink>(
            core::BindWeak(*this, [](ScrollView& v, double now) { v.Step(now); }));
    }
    link_->SetPaused(false);
}

void ScrollView::StopMotion(bool finished) {
    // With nothing running there is nothing to report or to fade, so callers needn't check first.
    if (motion_ == Motion::kNone) return;
    Motion was = motion_;
    // Cleared before the delegate is called at the end, so a motion the delegate starts from there
    // isn't wiped out.
    motion_ = Motion::kNone;
    velocity_ = {};
    if (link_) link_->SetPaused(true);
    ScheduleIndicatorFade();
    // Only a deceleration that ran to its end is reported; an animated scroll ends silently.
    if (finished && was == Motion::kDecelerate)
        if (auto d = Delegate()) d->ScrollViewDidEndDecelerating(*this);
}

void ScrollView::Step(double now) {
    double dt = now - lastStep_;
    if (dt <= 0) return;
    lastStep_ = now;
    if (motion_ == Motion::kAnimate) {
        // Capped at 1, so a late frame doesn't carry the scroll past its target.
        double t = std::min(1.0, (now - animStart_) / kAnimatedScrollDuration);
        SetOffsetImmediately(animFrom_ +
                             (animTo_ - animFrom_) * ApplyCurve(AnimationCurve::kEaseOut, t));
        if (t >= 1) StopMotion(true);
        return;
    }
    gfx::Point o = ContentOffset();
    gfx::Point max = MaxContentOffset();
    bool moving = false;
    for (int a = 0; a < 2; ++a) {
        double& x = Axis(o, a);
        double& v = Axis(velocity_, a);
        double hi = AxisOf(max, a);
        if (x < 0 || x > hi) {
            // Overscrolled: a critically damped spring to the edge, solved exactly over dt.
            double edge = x < 0 ? 0 : hi;
            double d = x - edge;
            // Exact solution for distance d and velocity v, so the step length doesn't alter the
            // path. For d = 40, v = 0 and dt = 1/60, e is about 0.78 and c is 600, which gives a
            // distance of about 38.9 and a velocity of about −117.
            double e = std::exp(-kSpring * dt);
            double c = v + kSpring * d;
            double nd = (d + c * dt) * e;
            double nv = (v - kSpring * c * dt) * e;
            // Ends when close and slow, or when the sign of the distance flips. The latter means
            // the spring crossed the edge, and stopping there keeps it from running on into the
            // content.
            if ((std::abs(nd) < kRestDistance && std::abs(nv) < kRestSpeed) || nd * d < 0) {
                x = edge;
                v = 0;
            } else {
                x = edge + nd;
                v = nv;
                moving = true;
            }
        } else if (v != 0) {
            // The rate is a factor per millisecond, so the exponent is about 16.7 for a frame of
            // 1/60 s and the speed lost doesn't depend on the frame rate.
            v *= std::pow(kDecelerationRate, dt * 1000);
            x += v * dt;
            if (x < 0 || x > hi) {
                if (bounces_) {
                    moving = true;  // the spring takes over at the next frame
                } else {
                    x = std::clamp(x, 0.0, hi);
                    v = 0;
                }
            } else if (std::abs(v) < kRestSpeed) {
                v = 0;
            } else {
                moving = true;
            }
        }
    }
    // Both axes are set together, so the delegate hears at most once per frame, and the motion
    // ends only when neither axis moves.
    SetOffsetImmediately(o);
    if (!moving) StopMotion(true);
}

// ---- Wheel ----

void ScrollView::ScrollWheel(double dx, double dy) {
    // Converting two points and subtracting them drops the view's position and leaves the distance
    // in the view's own axes.
    gfx::Point d = ConvertPointFrom({dx, dy}, nullptr) - ConvertPointFrom({0, 0}, nullptr);
    if (!ScrollsHorizontally()) d.x = 0;
    gfx::Point max = MaxContentOffset();
    gfx::Point o = ContentOffset();
    // The wheel stops dead at the edges; there is no rubber band here.
    gfx::Point to{std::clamp(o.x + d.x, 0.0, max.x), std::clamp(o.y + d.y, 0.0, max.y)};
    // A turn that moves nothing, as at an edge, goes to the base class and leaves a running motion
    // alone.
    if (!scrollEnabled_ || to == o) {
        View::ScrollWheel(dx, dy);
        return;
    }
    StopMotion(false);
    SetOffsetImmediately(to);
    ScheduleIndicatorFade();
}

// ---- Indicators ----

void ScrollView::UpdateIndicators(bool show) {
    // The layers are made in DidMake(); a size set earlier has nothing to update.
    if (!indicators_[0]) return;
    gfx::Rect b = Bounds();
    gfx::Point max = MaxContentOffset();
    gfx::Color color = Color::NamedOrMagenta("System/ScrollIndicator").Resolved(Traits().style);
    for (int a = 0; a < 2; ++a) {
        Layer& l = *indicators_[a];
        double content = Length(contentSize_, a), len = Length(b.size, a);
        // Hides the indicator when the content fits, and keeps a view without length out of the
        // divisions below.
        if (content <= len || len <= 0) {
            l.SetOpacity(0);
            continue;
        }
        // The thumb shows the visible share; it shrinks while overscrolled.
        double offset = AxisOf(b.origin, a), hi = AxisOf(max, a);
        double over = offset < 0 ? -offset : offset > hi ? offset - hi : 0;
        double track = len - 2 * kIndicatorInset;
        // For a view of 400 and content of 1000 the track is 394 and the thumb 157.6.
        // Overscrolling by 50 leaves 107.6, and the next line stops the shrinking at 6.
        double thumb = std::max(kIndicatorMinLength, track * len / content) - over;
        thumb = std::max(kIndicatorWidth * 2, std::min(thumb, track));
        double pos = hi > 0 ? std::clamp(offset / hi, 0.0, 1.0) * (track - thumb) : 0;
        // The offset is added because the layer scrolls with the content; it holds the thumb still
        // against the view. Halfway through the example above, at offset 300, this is 300 + 3 +
        // 118.2.
        double along = offset + kIndicatorInset + pos;
        // The coordinates are swapped on purpose: the horizontal indicator lies along the bottom
        // edge, the vertical one along the right edge.
        double across =
            AxisOf(gfx::Point{b.MaxY(), b.MaxX()}, a) - kIndicatorInset - kIndicatorWidth;
        l.SetBackgroundColor(color);
        l.SetFrame(a == 0 ? gfx::Rect{along, across, thumb, kIndicatorWidth}
                          : gfx::Rect{across, along, kIndicatorWidth, thumb});
        if (show) l.SetOpacity(1);
    }
    if (show) ScheduleIndicatorFade();
}

void ScrollView::ScheduleIndicatorFade() {
    // Each call outdates the timers before it, so the delay counts from the latest one.
    unsigned generation = ++fadeGeneration_;
    core::MainQueue::Main().AsyncAfter(
        kIndicatorFadeDelay, core::BindWeak(*this, [generation](ScrollView& v) {
            // Nothing is rescheduled here, because the end of a drag or of a motion schedules a
            // fade of its own.
            if (generation != v.fadeGeneration_ || v.dragging_ || v.motion_ != Motion::kNone)
                return;
            Animator::Animate(0.25, [&] {
                for (auto& l : v.indicators_) l->SetOpacity(0);
            });
        }));
}

}  // namespace ui
