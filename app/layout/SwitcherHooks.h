#pragma once

#include <memory>
#include <string>

#include "platform/render/Size.h"

namespace ui {
class View;
}

namespace layout {

// What the layout switcher asks of the main screen. The switcher decides; these only carry it
// out. The main screen controller installs its implementation when its view loads.
class SwitcherHooks {
  public:
    enum class TapeState { kFull, kShort };

    virtual ~SwitcherHooks() = default;

    // The window's size in points.
    virtual gfx::Size WindowSize() = 0;
    // The main view: laid out by a relayout, its safe area read after it.
    virtual std::shared_ptr<ui::View> RootView() = 0;
    // Hands the size to the root view and marks it for a constraint update; its next
    // constraint pass applies the target state and recomputes the sizes.
    virtual void SetPendingWindowSize(gfx::Size size) = 0;
    // Not forced.
    virtual void SetTapeState(TapeState state) = 0;
    virtual void ReloadTape() = 0;
    // Row 0 of section 0 at the top, not animated, when there is a row.
    virtual void ScrollTapeToTop() = 0;
    // The display pan, swipe-to-delete and tape drag gestures, each when present.
    virtual void SetDisplayGesturesEnabled(bool enabled) = 0;
    // Only acts while a memory popover is shown.
    virtual void ReanchorMemoryPopover(const std::shared_ptr<ui::View>& anchor) = 0;
    // The science toggle's highlight, then the layout menu button's symbol.
    virtual void UpdateTopBar(bool scienceOn, const std::string& symbol) = 0;
};

}  // namespace layout
