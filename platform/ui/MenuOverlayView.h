#pragma once

#include <memory>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/MenuPanelView.h"
#include "platform/ui/Press.h"
#include "platform/ui/View.h"

namespace ui {

class Menu;
class Window;

// An open menu over the whole window (a popup menu or the menu bar): it gets keys and hover
// first, a touch outside its panels closes it and goes no further, and picking a row closes it
// and then runs the row. A submenu row opens a panel of its own beside it (by a tap, Right or
// Return, or the pointer resting on it for 0.3 s); Left and Escape close only the deepest one.
// Opens and closes with a 0.15 s fade. One is open at a time.
class MenuOverlayView : public View {
  public:
    static constexpr double kFadeDuration = 0.15;
    static constexpr double kMargin = 8;
    static constexpr double kSubmenuDelay = 0.3;

    // Shows it over `window`, closing the menu open there before.
    void Open(Window& window);
    void Close(bool animated);
    bool IsOpen() const { return open_; }
    // The panel of the menu opened (null before it is set).
    std::shared_ptr<MenuPanelView> Panel() const;
    // Every open panel: the menu's own first, then each open submenu's, deepest last.
    std::vector<std::shared_ptr<MenuPanelView>> Panels() const;
    // Opens the submenu of `row` of the panel at `level` beside it, closing deeper panels
    // opened from other rows. False when the row has no submenu or is disabled.
    bool OpenSubmenu(size_t level, int row);
    // Closes the panels deeper than `level`.
    void CloseSubmenus(size_t level);

    // Up/Down move the highlight, Right and Return open a submenu, Return picks, Left closes the
    // deepest submenu, Escape closes it or the menu. True when the key was used.
    virtual bool HandleMenuKey(const Press& press);
    // The mouse moved without a button (window coordinates).
    virtual void HoverAt(gfx::Point p);

    // Places the submenu panels beside their rows; subclasses place the first panel, then call it.
    void LayoutSubviews() override;
    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

  protected:
    // Shows `menu` as the first panel, closing every panel open before (the menu bar switches
    // menus).
    void SetMenu(std::shared_ptr<const Menu> menu);
    // A touch began outside the panels (this view's coordinates): true when the subclass used it.
    virtual bool TouchBeganOffPanel(gfx::Point /*p*/) { return false; }
    // The area panels stay in (this view's coordinates).
    gfx::Rect PanelArea() const;

  private:
    struct Level {
        std::shared_ptr<MenuPanelView> panel;
        std::shared_ptr<const Menu> menu;
        int parentRow = -1;  // the row of the panel before that opened this one
    };
    struct Hit {
        int level = -1;
        int row = -1;
    };

    std::shared_ptr<MenuPanelView> MakePanel(const Menu& menu);
    void Reload(const MenuPanelView* panel);
    Hit HitAt(gfx::Point p) const;
    // Highlights `row` of `level`; the panels above keep their open submenu's row highlighted.
    void HighlightAt(Hit hit);
    void Pick(Hit hit);
    void CancelHoverTimer();

    std::vector<Level> levels_;
    bool open_ = false;
    bool tracking_ = false;
    core::MainQueue::TimerId hoverTimer_ = 0;
    Hit hoverTarget_;
};

}  // namespace ui
