#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutAnchor.h"

namespace ui {
class ImageView;
}  // namespace ui

namespace scribble {

// The picture that lies over the scribble pad on its first use. It takes every touch that falls
// on it, so the pad under it cannot be used; the first touch offers the tutorial, which fades it
// out. Made with View::Make<SPTutorialOverlayView>() by the pad (ShowTutorialOverlay).
class SPTutorialOverlayView : public ui::View {
  public:
    static constexpr double kFadeDuration = 0.5;

    // A clear view with the picture "ScribblePadOnboarding", aspect fit, as large as its edges
    // allow around its centre.
    virtual void Setup();
    // Keeps the picture's top at or below `top` (the pad's tool buttons), shrinking it around the
    // same centre; the view itself still covers the pad.
    void KeepPictureBelow(const ui::LayoutAnchor& top);
    // Fades to transparent, then leaves its superview (also when the fade is cut short); the pad
    // forgets it at once.
    virtual void FadeOut();

    void TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    // The rest of a touch stays here too: the pad under the picture never sees half a touch.
    void TouchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void TouchesEnded(const ui::TouchSet&, const ui::Event&) override {}
    void TouchesCancelled(const ui::TouchSet&, const ui::Event&) override {}

  protected:
    void DidMake() override { Setup(); }

  private:
    std::shared_ptr<ui::ImageView> picture_;
};

}  // namespace scribble
