/*
 * Builds a dimming view with a rounded panel above it, centres the panel in the safe area and
 * animates the whole container. BuildContainer has to run first, since layout and the panel's part
 * of the animation go through the weak references it stores. The container owns both views.
 */
#include "platform/ui/FormSheetPresentationController.h"

#include <algorithm>

#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kGrowFrom = 0.95;
}  // namespace

gfx::Rect FormSheetPresentationController::PanelFrame() const {
    auto panel = panel_.lock();
    // Empty before the panel is built and after it is gone.
    return panel ? panel->ConvertRectTo(panel->Bounds(), nullptr) : gfx::Rect{};
}

void FormSheetPresentationController::BuildContainer(View& container, View& content) {
    auto dim = View::Make<View>();
    dim->SetAccessibilityIdentifier("FormSheetDimming");
    dim->SetBackgroundColor(Color::NamedOrMagenta("System/Dimming"));
    container.AddSubview(dim);
    auto panel = View::Make<View>();
    panel->SetAccessibilityIdentifier("FormSheet");
    panel->GetLayer().SetCornerRadius(kCornerRadius);
    panel->SetClipsToBounds(true);
    // The content sits inside the panel so that the panel's rounded corners clip it.
    panel->AddSubview(content.SharedFromThis());
    container.AddSubview(panel);
    dim_ = dim;
    panel_ = panel;
}

void FormSheetPresentationController::LayoutContainer(const gfx::Rect& bounds) {
    auto vc = PresentedViewController();
    auto panel = panel_.lock();
    auto dim = dim_.lock();
    auto window = GetWindow();
    // Does nothing until the views exist and a window can supply the safe area.
    if (!vc || !panel || !dim || !window) return;
    dim->SetFrame({0, 0, bounds.Width(), bounds.Height()});
    gfx::Insets safe = window->WindowSafeAreaInsets();
    gfx::Size wanted = vc->PreferredContentSize();
    double w = wanted.width > 0 ? wanted.width : kDefaultWidth;
    double h = wanted.height > 0 ? wanted.height : kDefaultHeight;
    // Space left for the panel after safe area and margins. Bounds of 1024 by 768 without insets
    // leave 984 by 728, so the default 540 by 620 panel lands at x = 20 + 222 = 242 and y = 20 +
    // 54 = 74.
    double areaW = bounds.Width() - safe.left - safe.right - 2 * kMargin;
    double areaH = bounds.Height() - safe.top - safe.bottom - 2 * kMargin;
    // In a very small window the area can be negative; the size then stops at zero.
    w = std::max(0.0, std::min(w, areaW));
    h = std::max(0.0, std::min(h, areaH));
    double x = safe.left + kMargin + (areaW - w) / 2;
    double y = safe.top + kMargin + (areaH - h) / 2;
    panel->SetFrame({x, y, w, h});
    // Relative to the panel, hence the zero origin.
    vc->GetView()->SetFrame({0, 0, w, h});
}

void FormSheetPresentationController::AnimateIn(std::function<void()> done) {
    auto panel = panel_.lock();
    auto container = ContainerView();
    // The starting scale and alpha are set outside the animation block, so they apply at once and
    // the block animates away from them.
    if (panel) panel->SetTransform(gfx::Transform::Scale(kGrowFrom, kGrowFrom));
    container->SetAlpha(0);
    Animator::Animate(
        kInDuration, 0, AnimationCurve::kEaseOut,
        [container, panel] {
            container->SetAlpha(1);
            if (panel) panel->SetTransform(gfx::Transform());
        },
        [done = std::move(done)](bool) { done(); });
}

void FormSheetPresentationController::AnimateOut(std::function<void()> done) {
    // Only the container fades; its children fade with it and the panel keeps its scale.
    Animator::Animate(
        kOutDuration, 0, AnimationCurve::kEaseOut,
        [container = ContainerView()] { container->SetAlpha(0); },
        [done = std::move(done)](bool) { done(); });
}

}  // namespace ui
