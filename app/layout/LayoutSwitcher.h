#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/layout/SwitcherHooks.h"
#include "platform/render/Size.h"

namespace layout {

// Derives the target layout state from the window, the device idiom and the user's settings,
// and drives the relayout that shows it.
//
// Size class: tablet layouts when the idiom is the tablet one and the window is at least 507 pt
// wide and 600 pt tall (a shorter window cannot hold the tablet column). At phone size the
// window is portrait only when it is tall enough for the keypad, display and bottom spacer under
// the tape; squares and anything wider are landscape.
class LayoutSwitcher {
  public:
    // The switcher reaches the screen only through these (held weakly).
    static void SetHooks(std::weak_ptr<SwitcherHooks> hooks);

    static void Start();
    static void Switch(double width, double height);
    // No size: the window's. The layout step runs once the root view has the requested size
    // (queued on the main queue when the window has not taken it yet). An animated relayout
    // that changes no layout property lays out at once, without animation.
    static void Relayout(std::optional<gfx::Size> size, bool animated, bool layoutNow);
    static void AfterLayout();
    // A step AfterLayout runs last, in the order added (a keypad that comes or goes sets its
    // animation from the laid-out frames). It must hold its views weakly.
    static void AddAfterLayout(std::function<void()> step);
    static void UpdateTopBarButtons();

    // At phone size, whether a window of that size counts as portrait.
    static bool IsPortrait(double width, double height);

    static constexpr double kAnimationDuration = 0.3;
};

}  // namespace layout
