#pragma once

namespace ui {

class ScrollView;

// What a scroll view tells its delegate. Every hook has an empty default.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset (drag, deceleration, wheel, code).
    virtual void ScrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void ScrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    // The finger lifted; `willDecelerate` when the content goes on moving (flick or spring back).
    virtual void ScrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void ScrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
};

}  // namespace ui
