#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Rect.h"

namespace ui {

class MenuHost;
class View;

// The shared edit menu: a dark callout with its items in one row, pointing at a rectangle of a
// view from above (or from below when there is no room above). Only items whose action some
// responder of the chain can perform are shown. Tapping an item sends its action and hides the
// menu; a touch anywhere else hides it (unless the view under it keeps it) and is delivered as
// usual. Every hide posts kDidHideNotification once; showing again while visible only moves it.
class EditMenu {
  public:
    static constexpr const char* kDidHideNotification = "EditMenuDidHide";
    static constexpr double kHeight = 36;
    static constexpr double kArrowDepth = 8;
    static constexpr double kItemPadding = 12;
    static constexpr double kCornerRadius = 8;
    static constexpr double kGap = 2;  // between the arrow tip and the rectangle

    struct Item {
        std::string title;
        std::string action;
    };

    static EditMenu& Shared();

    void SetItems(std::vector<Item> items) { items_ = std::move(items); }
    const std::vector<Item>& Items() const { return items_; }
    // Points at `rect` (in `view`'s coordinates, converted through every transform).
    void ShowFrom(View& view, const gfx::Rect& rect);
    void Hide();
    bool IsVisible() const;
    bool IsVisibleIn(const MenuHost& window) const;
    // What the callout shows now (empty when hidden).
    std::vector<Item> VisibleItems() const;
    // Window coordinates of the callout (with its arrow) and of the arrow's tip.
    gfx::Rect CalloutFrame() const;
    gfx::Point ArrowTip() const;
    bool ArrowOnTop() const { return arrowOnTop_; }

    // The window saw a touch begin (window coordinates): outside the callout it hides the menu,
    // unless a view under the touch keeps it (View::KeepsEditMenuForTouch).
    void TouchBeganInWindow(MenuHost& window, gfx::Point p);
    // An item was tapped.
    void Perform(size_t index);

  private:
    EditMenu() = default;

    std::vector<Item> items_;
    std::vector<Item> shown_;
    std::shared_ptr<View> callout_;
    std::weak_ptr<MenuHost> window_;
    gfx::Point tip_;
    bool arrowOnTop_ = false;
};

}  // namespace ui
