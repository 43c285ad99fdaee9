/*
 * Places a menu panel at an anchor point inside a full-window overlay, choosing the side again at
 * each layout.
 */
#include "platform/ui/PopupMenuView.h"

#include <algorithm>

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<PopupMenuView> PopupMenuView::Show(Window& window, std::shared_ptr<const Menu> menu,
                                                   gfx::Point anchor, bool below) {
    auto view = View::Make<PopupMenuView>(anchor, below);
    view->SetAccessibilityIdentifier("PopupMenu");
    view->Open(window);
    view->SetMenu(std::move(menu));
    view->SetFrame(window.Bounds());
    // Comes last because layout returns early without a panel or window.
    view->LayoutSubviews();
    return view;
}

void PopupMenuView::LayoutSubviews() {
    auto panel = Panel();
    if (!panel || !GetWindow()) return;
    gfx::Size s = panel->PreferredSize();
    gfx::Rect area = PanelArea();
    double x = std::max(area.MinX(), std::min(anchor_.x, area.MaxX() - s.width));
    double y = below_ ? anchor_.y : anchor_.y - s.height;
    bool fits = y >= area.MinY() && y + s.height <= area.MaxY();
    // Flips once: with the area ending at 600, a 150-point menu below y 500 would reach 650, so it
    // moves to 350. The clamp then handles menus that fit neither side.
    if (!fits) y = below_ ? anchor_.y - s.height : anchor_.y;
    y = std::max(area.MinY(), std::min(y, area.MaxY() - s.height));
    panel->SetFrame({x, y, s.width, s.height});
    MenuOverlayView::LayoutSubviews();
}

}  // namespace ui
