/*
 * Runs an open menu as a stack of panels, `levels_`: SetMenu fills level 0 and OpenSubmenu pushes
 * each further one, noting the row it came from. Touches and hover become a Hit (level and row)
 * through HitAt, which then drives HighlightAt, Pick or the hover timer; keys act on the deepest
 * panel. Deferred elements come back later through Reload. Close ends the interaction at once, and
 * the view itself goes when the fade is over.
 */
#include "platform/ui/MenuOverlayView.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace ui {

void MenuOverlayView::Open(Window& window) {
    window.ShowMenu(std::static_pointer_cast<MenuOverlayView>(SharedFromThis()));
    open_ = true;
    SetAlpha(0);
    Animator::Animate(kFadeDuration, 0, AnimationCurve::kEaseOut,
                      core::BindWeak(SharedFromThis(), [](View& v) { v.SetAlpha(1); }));
}

// A second call does nothing. `open_` is cleared before the fade, so keys, a late Reload and the
// hover timer find the menu closed while it is still visible.
void MenuOverlayView::Close(bool animated) {
    if (!open_) return;
    open_ = false;
    tracking_ = false;
    CancelHoverTimer();
    // Told before the view leaves its superview, while GetWindow() can still find the window.
    if (auto w = GetWindow()) w->MenuClosed(this);
    SetUserInteractionEnabled(false);
    if (!animated) {
        RemoveFromSuperview();
        return;
    }
    Animator::Animate(
        kFadeDuration, 0, AnimationCurve::kEaseOut,
        core::BindWeak(SharedFromThis(), [](View& v) { v.SetAlpha(0); }),
        core::BindWeak(SharedFromThis(), [](View& v, bool) { v.RemoveFromSuperview(); }));
}

std::shared_ptr<MenuPanelView> MenuOverlayView::Panel() const {
    return levels_.empty() ? nullptr : levels_.front().panel;
}

std::vector<std::shared_ptr<MenuPanelView>> MenuOverlayView::Panels() const {
    std::vector<std::shared_ptr<MenuPanelView>> out;
    for (const auto& l : levels_) out.push_back(l.panel);
    return out;
}

std::shared_ptr<MenuPanelView> MenuOverlayView::MakePanel(const Menu& menu) {
    auto window = GetWindow();
    auto windowPtr = window ? std::static_pointer_cast<Window>(window->SharedFromThis()) : nullptr;
    std::vector<std::shared_ptr<DeferredMenuElement>> waiting;
    auto panel = View::Make<MenuPanelView>(MenuRow::From(menu, windowPtr, &waiting));
    panel->SetUserInteractionEnabled(false);  // this view tracks the touches
    std::weak_ptr<MenuOverlayView> self =
        std::static_pointer_cast<MenuOverlayView>(SharedFromThis());
    std::weak_ptr<MenuPanelView> weakPanel = panel;
    // The callbacks hold weak references, so a slow element does not keep a closed menu or a
    // replaced panel alive.
    for (auto& element : waiting)
        element->WhenLoaded([self, weakPanel] {
            auto overlay = self.lock();
            auto p = weakPanel.lock();
            if (overlay && p) overlay->Reload(p.get());
        });
    return panel;
}

void MenuOverlayView::SetMenu(std::shared_ptr<const Menu> menu) {
    CancelHoverTimer();
    for (auto& l : levels_) l.panel->RemoveFromSuperview();
    levels_.clear();
    if (!menu) return;
    Level root;
    root.panel = MakePanel(*menu);
    // Kept with the panel because Reload builds the rows from it again.
    root.menu = std::move(menu);
    AddSubview(root.panel);
    levels_.push_back(std::move(root));
}

// Deferred elements arrived for a panel that is still open: it shows them in place of
// "Loading…"; submenus opened from it close (their rows may have moved).
void MenuOverlayView::Reload(const MenuPanelView* panel) {
    if (!open_) return;
    for (size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i].panel.get() != panel) continue;
        CloseSubmenus(i);
        auto window = GetWindow();
        std::vector<std::shared_ptr<DeferredMenuElement>> waiting;
        levels_[i].panel->SetRows(MenuRow::From(
            *levels_[i].menu,
            window ? std::static_pointer_cast<Window>(window->SharedFromThis()) : nullptr,
            &waiting));
        // Another element of the same panel may still be waiting: it has its own call.
        SetNeedsLayout();
        // New rows can change the panel's size, so frames are updated before the next hit test.
        LayoutSubviews();
        return;
    }
}

bool MenuOverlayView::OpenSubmenu(size_t level, int row) {
    if (level >= levels_.size()) return false;
    const auto& rows = levels_[level].panel->Rows();
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    const MenuRow& r = rows[static_cast<size_t>(row)];
    if (!r.submenu || r.disabled) return false;
    // Already open from this row: the panels stay, with their highlight and any deeper submenus.
    if (level + 1 < levels_.size() && levels_[level + 1].parentRow == row) return true;
    // Leaves `level` as the deepest, so the panel pushed below lands at `level` + 1.
    CloseSubmenus(level);
    auto submenu = r.submenu;
    Level child;
    child.panel = MakePanel(*submenu);
    child.menu = submenu;
    child.parentRow = row;
    AddSubview(child.panel);
    levels_.push_back(std::move(child));
    levels_[level].panel->SetHighlighted(row);
    LayoutSubviews();
    return true;
}

void MenuOverlayView::CloseSubmenus(size_t level) {
    // The first panel stays even for level 0; only SetMenu replaces it.
    while (levels_.size() > level + 1) {
        levels_.back().panel->RemoveFromSuperview();
        levels_.pop_back();
    }
}

gfx::Rect MenuOverlayView::PanelArea() const {
    gfx::Rect area = Bounds();
    if (auto window = GetWindow()) area = area.Inset(window->WindowSafeAreaInsets());
    return area.InsetBy(kMargin, kMargin);
}

void MenuOverlayView::LayoutSubviews() {
    gfx::Rect area = PanelArea();
    // Goes from the outermost submenu inwards, as each frame depends on the one before.
    for (size_t i = 1; i < levels_.size(); ++i) {
        gfx::Rect parent = levels_[i - 1].panel->Frame();
        gfx::Size s = levels_[i].panel->PreferredSize();
        double x = parent.MaxX();
        // No room on the right, so it goes to the parent's left, then is clamped to the area. With
        // an area from 8 to 392 and a parent from 150 to 300, a 200 wide submenu would end at 500;
        // the left side gives -50, which becomes 8.
        if (x + s.width > area.MaxX()) x = parent.X() - s.width;
        x = std::max(area.MinX(), std::min(x, area.MaxX() - s.width));
        // Lines the submenu's top up with the row that opened it. If it is taller than the area,
        // the outer max wins and it starts at the area's top.
        double y = parent.Y() + MenuPanelView::kRowHeight * levels_[i].parentRow;
        y = std::max(area.MinY(), std::min(y, area.MaxY() - s.height));
        levels_[i].panel->SetFrame({x, y, s.width, s.height});
    }
}

MenuOverlayView::Hit MenuOverlayView::HitAt(gfx::Point p) const {
    // Deepest first, so a submenu lying over its parent gets the point. The result can have a
    // level but row -1, when the point is in a panel but on no row.
    for (size_t i = levels_.size(); i-- > 0;) {
        const auto& panel = levels_[i].panel;
        if (!panel->Frame().Contains(p)) continue;
        return {static_cast<int>(i), panel->RowAt(panel->ConvertPointFrom(p, this))};
    }
    return {};
}

// With three panels and the pointer on row 4 of level 0, level 0 highlights row 4, level 1 the row
// that opened level 2, and level 2 stays as it was. With no hit, the deepest panel loses its
// highlight and the others show their open submenu's row.
void MenuOverlayView::HighlightAt(Hit hit) {
    for (size_t i = 0; i < levels_.size(); ++i) {
        int row = -1;
        if (static_cast<int>(i) == hit.level) {
            row = hit.row;
        } else if (i + 1 < levels_.size()) {
            row = levels_[i + 1].parentRow;
        } else if (hit.level >= 0) {
            continue;  // the pointer is over a panel above: the deepest keeps its highlight
        }
        levels_[i].panel->SetHighlighted(row);
    }
}

void MenuOverlayView::Pick(Hit hit) {
    if (hit.level < 0 || hit.row < 0) return;
    auto level = static_cast<size_t>(hit.level);
    const auto& rows = levels_[level].panel->Rows();
    if (hit.row >= static_cast<int>(rows.size())) return;
    const MenuRow& r = rows[static_cast<size_t>(hit.row)];
    if (r.disabled) return;
    if (r.submenu) {
        OpenSubmenu(level, hit.row);
        return;
    }
    // The handler is copied and the view kept alive because closing may release both the row and
    // this view. Closing first means the handler runs with the menu no longer open.
    auto run = r.run;
    auto keep = SharedFromThis();
    Close(true);
    if (run) run();
}

void MenuOverlayView::CancelHoverTimer() {
    if (hoverTimer_) core::MainQueue::Main().Cancel(hoverTimer_);
    hoverTimer_ = 0;
    // With the target cleared, coming back to the same row starts a new wait.
    hoverTarget_ = {};
}

bool MenuOverlayView::HandleMenuKey(const Press& press) {
    if (!open_ || levels_.empty()) return false;
    size_t deepest = levels_.size() - 1;
    auto& panel = levels_[deepest].panel;
    const std::string& k = press.charactersIgnoringModifiers;
    auto openHighlighted = [&] {
        int row = panel->Highlighted();
        if (!OpenSubmenu(deepest, row)) return false;
        // `panel` refers into `levels_`, which has just grown, so the new panel is reached through
        // back(). Its highlight starts at none, and one step down selects its first enabled row.
        levels_.back().panel->MoveHighlight(1);
        return true;
    };
    if (k == KeyCommand::kUpArrow) {
        panel->MoveHighlight(-1);
    } else if (k == KeyCommand::kDownArrow) {
        panel->MoveHighlight(1);
    } else if (k == KeyCommand::kRightArrow) {
        // False when the highlighted row opens nothing, which lets the menu bar use Right to go to
        // the next menu. Left on the first panel is passed on in the same way.
        return openHighlighted();
    } else if (k == KeyCommand::kLeftArrow) {
        if (deepest == 0) return false;
        CloseSubmenus(deepest - 1);
    } else if (k == "\r") {
        if (!openHighlighted()) Pick({static_cast<int>(deepest), panel->Highlighted()});
    } else if (k == KeyCommand::kEscape) {
        if (deepest > 0) {
            CloseSubmenus(deepest - 1);
        } else {
            Close(true);
        }
    } else {
        return false;
    }
    return true;
}

void MenuOverlayView::HoverAt(gfx::Point p) {
    Hit hit = HitAt(ConvertPointFrom(p, nullptr));
    HighlightAt(hit);
    // Still on the row being waited for: the timer runs on instead of restarting with every small
    // move.
    if (hit.level == hoverTarget_.level && hit.row == hoverTarget_.row) return;
    CancelHoverTimer();
    if (hit.level < 0 || hit.row < 0) return;
    auto level = static_cast<size_t>(hit.level);
    bool opens = levels_[level].panel->Rows()[static_cast<size_t>(hit.row)].submenu != nullptr;
    bool openHere = level + 1 < levels_.size() && levels_[level + 1].parentRow == hit.row;
    bool otherOpen = level + 1 < levels_.size() && !openHere;
    // Nothing would change: this row's submenu is already open, or there is none to open or close.
    if (openHere || (!opens && !otherOpen)) return;
    // Resting on a submenu row opens it; resting on another row closes the one opened.
    hoverTarget_ = hit;
    std::weak_ptr<MenuOverlayView> self =
        std::static_pointer_cast<MenuOverlayView>(SharedFromThis());
    // Because closing waits too, the pointer can cross other rows on its way to an open submenu;
    // reaching it within the delay cancels the timer.
    hoverTimer_ = core::MainQueue::Main().AsyncAfter(kSubmenuDelay, [self, hit] {
        auto overlay = self.lock();
        if (!overlay || !overlay->open_) return;
        overlay->hoverTimer_ = 0;
        overlay->hoverTarget_ = {};
        auto level = static_cast<size_t>(hit.level);
        // Panels may have closed during the wait, so the level is checked again; OpenSubmenu
        // checks the row.
        if (level >= overlay->levels_.size()) return;
        if (!overlay->OpenSubmenu(level, hit.row)) overlay->CloseSubmenus(level);
        overlay->HighlightAt(hit);
    });
}

void MenuOverlayView::TouchesBegan(const TouchSet& touches, const Event&) {
    gfx::Point p = touches.back()->LocationIn(this);
    Hit hit = HitAt(p);
    if (hit.level >= 0) {
        // Only a touch that begins in a panel is tracked; one that begins elsewhere can't pick a
        // row by sliding onto it.
        tracking_ = true;
        HighlightAt(hit);
        return;
    }
    if (!TouchBeganOffPanel(p)) Close(true);
}

void MenuOverlayView::TouchesMoved(const TouchSet& touches, const Event&) {
    if (tracking_) HighlightAt(HitAt(touches.back()->LocationIn(this)));
}

void MenuOverlayView::TouchesEnded(const TouchSet& touches, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    Hit hit = HitAt(touches.back()->LocationIn(this));
    Pick(hit);
    // The menu is still open after a release on a submenu row, a disabled row or no row at all.
    if (open_) HighlightAt(hit);
}

void MenuOverlayView::TouchesCancelled(const TouchSet&, const Event&) {
    tracking_ = false;
    HighlightAt({});
}

}  // namespace ui
