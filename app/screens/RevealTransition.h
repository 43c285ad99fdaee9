#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/render/Rect.h"

namespace ui {
class View;
}

namespace layout {

// Shows and hides a view that comes or goes with a layout switch (a keypad, a key). Inside the
// switch's animation the view is cut to a rectangle (a mask) that moves on the animation's curve:
// the view that comes takes its new frames at once and is uncovered from a flat rectangle to the
// whole of it; the one that goes keeps its frames and look (LayoutItem::SetFramesFrozen) and is
// covered down to a flat rectangle, then hides. The flat rectangles lie on the edge of a neighbour
// whose frame moves in the same animation, so the two touch in every frame without overlapping,
// and the first frame is the last still one. Outside an animation the view shows or hides at once.
//
// The layout handlers call Show while the switch applies its groups, before the new frames are
// solved; the animation starts after the layout (LayoutSwitcher::AfterLayout), from the solved
// frames. A switch that lays out without it shows or hides the view at once.
class RevealTransition : public std::enable_shared_from_this<RevealTransition> {
  public:
    // The flat rectangle, in the superview, from the neighbour's frame while the view shows (after
    // the switch for a view that comes, before it for one that goes) and while it is hidden.
    using Flat = std::function<gfx::Rect(const gfx::Rect& shown, const gfx::Rect& hidden)>;

    static std::shared_ptr<RevealTransition> Make(std::weak_ptr<ui::View> view,
                                                  std::weak_ptr<ui::View> neighbour, Flat flat);

    // A second call with the same value changes nothing.
    void Show(bool shown);

  private:
    RevealTransition(std::weak_ptr<ui::View> view, std::weak_ptr<ui::View> neighbour, Flat flat);
    // Starts the animation asked for since the last layout.
    void Finish();
    gfx::Rect Neighbour() const;
    void ShowAtOnce(ui::View& view, bool shown);

    struct Pending {
        bool shown;
        // Coming: the neighbour before the switch; going: the same, while the view shows.
        gfx::Rect before;
        // Asked back on its way out: it is uncovered from where it is cut now.
        bool fromShown = false;
    };

    std::weak_ptr<ui::View> view_;
    std::weak_ptr<ui::View> neighbour_;
    Flat flat_;
    std::optional<bool> shown_;
    std::optional<Pending> pending_;
    uint64_t change_ = 0;  // an animation that ends after a newer change leaves the view alone
};

}  // namespace layout
