/*
 * Centres the presented view over a dimmed container and fades it in. BuildContainer sets up the
 * views, LayoutContainer places the content by its preferred size, and AnimateIn starts from a
 * transparent, slightly enlarged state.
 */
#include "platform/ui/AlertPresentationController.h"

#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

void AlertPresentationController::BuildContainer(View& container, View& content) {
    container.SetBackgroundColor(Color::NamedOrMagenta("System/Dimming"));
    container.AddSubview(content.SharedFromThis());
}

void AlertPresentationController::LayoutContainer(const gfx::Rect& bounds) {
    auto vc = PresentedViewController();
    if (!vc) return;
    gfx::Size s = vc->PreferredContentSize();
    // In an 800 by 600 window, content of 270 by 125 lands at (265, 237.5).
    vc->GetView()->SetFrame(
        {(bounds.Width() - s.width) / 2, (bounds.Height() - s.height) / 2, s.width, s.height});
}

void AlertPresentationController::AnimateIn(std::function<void()> done) {
    auto vc = PresentedViewController();
    auto content = vc ? vc->GetView() : nullptr;
    if (content) content->SetTransform(gfx::Transform::Scale(1.05, 1.05));
    // Set ahead of the animation block, so that alpha and scale have values to run from.
    ContainerView()->SetAlpha(0);
    Animator::Animate(
        0.2, 0, AnimationCurve::kEaseOut,
        [container = ContainerView(), content] {
            container->SetAlpha(1);
            if (content) content->SetTransform(gfx::Transform());
        },
        [done = std::move(done)](bool) { done(); });
}

}  // namespace ui
