#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {

class DisplayLink;
class LayoutGuide;
class PanGestureRecognizer;
class ScrollViewDelegate;

// A view whose bounds origin is the content offset. The offset ranges over
// [0, max(0, content − bounds)] on each axis; horizontal scrolling happens only when the content
// is wider than the view, vertical scrolling always (a short content still bounces).
//
// Its pan recognizer drags the content (rubber band past an edge when bouncing), a flick goes on
// with exponential deceleration and springs back at an edge; the wheel moves it without bounce.
// Drags, deceleration and the wheel set the offset immediately; SetContentOffset inside an
// animate block animates it like any layer property. The indicators show while the content moves
// by a drag, a flick, the wheel or an animated SetContentOffset, not for an offset set at once
// from code. Translation is taken in the view's own axes, so a view flipped by its transform
// scrolls the way the screen shows.
// Create with View::Make<ScrollView>(), which adds the pan recognizer and the indicators.
class ScrollView : public View {
  public:
    ScrollView();
    explicit ScrollView(const gfx::Rect& frame);
    ~ScrollView() override;

    gfx::Size ContentSize() const { return contentSize_; }
    void SetContentSize(gfx::Size size);
    gfx::Point ContentOffset() const { return Bounds().origin; }
    // Immediately, or with `animated` over 0.3 s ease-out, following every frame.
    void SetContentOffset(gfx::Point offset, bool animated = false);
    // The end of the offset range on each axis.
    gfx::Point MaxContentOffset() const;
    // Guides for content placed by constraints. Constraints to the content guide's edges place
    // content in content coordinates, and the guide's solved size becomes the content size. The
    // frame guide is the scroll view's own rectangle (at the unscrolled position): pin content
    // to its leading and trailing edges to make it exactly as wide as the view.
    LayoutGuide& ContentLayoutGuide();
    LayoutGuide& FrameLayoutGuide();

    // Moves the least that shows `rect` (content coordinates), as far as the range allows.
    void ScrollRectToVisible(const gfx::Rect& rect, bool animated);

    bool IsScrollEnabled() const { return scrollEnabled_; }
    // Disabling also disables the pan recognizer, so another one on this view gets the touch.
    void SetScrollEnabled(bool enabled);
    bool Bounces() const { return bounces_; }
    void SetBounces(bool bounces) { bounces_ = bounces; }
    bool IsDragging() const { return dragging_; }
    // Moving on its own: a flick, a spring back or an animated SetContentOffset.
    bool IsDecelerating() const { return motion_ != Motion::kNone; }
    // Exposed so other recognizers can require it to fail.
    std::shared_ptr<PanGestureRecognizer> PanRecognizer() const { return pan_; }

    void SetDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ScrollViewDelegate> Delegate() const { return delegate_.lock(); }

    // Wheel points in window axes: moves this view when it can, else passes them on.
    void ScrollWheel(double dx, double dy) override;

    // Speed kept per millisecond of a flick.
    static constexpr double kDecelerationRate = 0.998;
    static constexpr double kAnimatedScrollDuration = 0.3;
    static constexpr double kIndicatorFadeDelay = 0.5;

  protected:
    void DidMake() override;
    // Every change of the content offset, before the delegate hears it.
    virtual void ContentOffsetDidChange() {}

  private:
    enum class Motion { kNone, kDecelerate, kAnimate };

    void HandlePan();
    // Sets the offset now (outside any animation) and reports it: the content moves under the
    // user's hand or on its own, so the indicators show.
    void SetOffsetImmediately(gfx::Point offset);
    void OffsetChanged(bool showIndicators);
    bool ScrollsHorizontally() const;
    void StartMotion(Motion motion);
    void StopMotion(bool finished);
    void Step(double now);
    // Places the indicators; `show` makes them visible until they fade.
    void UpdateIndicators(bool show);
    void ScheduleIndicatorFade();

    gfx::Size contentSize_;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool dragging_ = false;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    gfx::Point dragStart_;  // unbounded offset where the drag began
    Motion motion_ = Motion::kNone;
    std::unique_ptr<DisplayLink> link_;
    double lastStep_ = 0;
    gfx::Point velocity_;  // offset points per second
    gfx::Point animFrom_, animTo_;
    double animStart_ = 0;
    std::shared_ptr<Layer> indicators_[2];  // horizontal, vertical
    std::shared_ptr<LayoutGuide> contentGuide_, frameGuide_;
    unsigned fadeGeneration_ = 0;
};

}  // namespace ui
