#pragma once

#include <memory>

#include "platform/ui/MenuOverlayView.h"

namespace ui {

class Menu;

// A menu opened at a point (a button's menu): its leading edge at the point's x, hanging below
// the point or standing above it, flipped to the other side when it does not fit, clamped into
// the window.
class PopupMenuView : public MenuOverlayView {
  public:
    PopupMenuView(gfx::Point anchor, bool below) : anchor_(anchor), below_(below) {}

    // Opens `menu` over `window` at `anchor` (window coordinates).
    static std::shared_ptr<PopupMenuView> Show(Window& window, std::shared_ptr<const Menu> menu,
                                               gfx::Point anchor, bool below);
    void LayoutSubviews() override;

  private:
    gfx::Point anchor_;
    bool below_;
};

}  // namespace ui
