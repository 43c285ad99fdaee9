#pragma once

#include <memory>
#include <vector>

#include "platform/ui/MenuOverlayView.h"

namespace ui {

class Label;
class Menu;

// The main menu on the desktop: a bar of top-level menu titles overlaid at the top of the
// window (not part of the layout) with one menu open below its title. Left/Right move between
// menus; a click on a title opens it, the pointer over a title opens it too.
class MenuBarView : public MenuOverlayView {
  public:
    static constexpr double kBarHeight = 32;
    static constexpr double kTitlePadding = 12;

    explicit MenuBarView(std::vector<std::shared_ptr<Menu>> menus) : menus_(std::move(menus)) {}

    // Opens the bar over `window` with the first menu open.
    static std::shared_ptr<MenuBarView> Show(Window& window,
                                             std::vector<std::shared_ptr<Menu>> menus);
    size_t OpenIndex() const { return open_; }
    void OpenMenuAt(size_t index);
    std::vector<std::string> Titles() const;

    bool HandleMenuKey(const Press& press) override;
    void HoverAt(gfx::Point p) override;
    void LayoutSubviews() override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;

  protected:
    void DidMake() override;
    bool TouchBeganOffPanel(gfx::Point p) override;

  private:
    gfx::Rect BarRect() const;
    int TitleAt(gfx::Point p) const;

    std::vector<std::shared_ptr<Menu>> menus_;
    std::vector<std::shared_ptr<Label>> titles_;
    size_t open_ = 0;
};

}  // namespace ui
