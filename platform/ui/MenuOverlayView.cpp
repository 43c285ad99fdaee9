#include "platform/ui/MenuOverlayView.h"

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Window.h"

namespace ui {

void MenuOverlayView::Open(Window& window) {
    window.ShowMenu(std::static_pointer_cast<MenuOverlayView>(SharedFromThis()));
    open_ = true;
    SetAlpha(0);
    Animator::Animate(kFadeDuration, 0, AnimationCurve::kEaseOut,
                      core::BindWeak(SharedFromThis(), [](View& v) { v.SetAlpha(1); }));
}

void MenuOverlayView::Close(bool animated) {
    if (!open_) return;
    open_ = false;
    tracking_ = false;
    if (auto w = GetWindow()) w->MenuClosed(this);
    SetUserInteractionEnabled(false);
    if (!animated) {
        RemoveFromSuperview();
        return;
    }
    Animator::Animate(kFadeDuration, 0, AnimationCurve::kEaseOut,
                      core::BindWeak(SharedFromThis(), [](View& v) { v.SetAlpha(0); }),
                      core::BindWeak(SharedFromThis(),
                                     [](View& v, bool) { v.RemoveFromSuperview(); }));
}

void MenuOverlayView::SetPanel(std::shared_ptr<MenuPanelView> panel) {
    if (panel_) panel_->RemoveFromSuperview();
    panel_ = std::move(panel);
    if (panel_) {
        panel_->SetUserInteractionEnabled(false);  // this view tracks the touches
        AddSubview(panel_);
    }
}

int MenuOverlayView::PanelRowAt(gfx::Point p) const {
    if (!panel_) return -1;
    return panel_->RowAt(panel_->ConvertPointFrom(p, this));
}

void MenuOverlayView::Pick(int row) {
    if (!panel_ || row < 0 || row >= static_cast<int>(panel_->Rows().size())) return;
    const MenuRow& r = panel_->Rows()[static_cast<size_t>(row)];
    if (r.disabled) return;
    auto run = r.run;
    auto keep = SharedFromThis();
    Close(true);
    if (run) run();
}

bool MenuOverlayView::HandleMenuKey(const Press& press) {
    if (!open_ || !panel_) return false;
    const std::string& k = press.charactersIgnoringModifiers;
    if (k == KeyCommand::kUpArrow) {
        panel_->MoveHighlight(-1);
    } else if (k == KeyCommand::kDownArrow) {
        panel_->MoveHighlight(1);
    } else if (k == "\r") {
        Pick(panel_->Highlighted());
    } else if (k == KeyCommand::kEscape) {
        Close(true);
    } else {
        return false;
    }
    return true;
}

void MenuOverlayView::HoverAt(gfx::Point p) {
    if (panel_) panel_->SetHighlighted(PanelRowAt(ConvertPointFrom(p, nullptr)));
}

void MenuOverlayView::TouchesBegan(const TouchSet& touches, const Event&) {
    gfx::Point p = touches.back()->LocationIn(this);
    if (panel_ && panel_->Frame().Contains(p)) {
        tracking_ = true;
        panel_->SetHighlighted(PanelRowAt(p));
        return;
    }
    if (!TouchBeganOffPanel(p)) Close(true);
}

void MenuOverlayView::TouchesMoved(const TouchSet& touches, const Event&) {
    if (tracking_ && panel_) panel_->SetHighlighted(PanelRowAt(touches.back()->LocationIn(this)));
}

void MenuOverlayView::TouchesEnded(const TouchSet& touches, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    Pick(PanelRowAt(touches.back()->LocationIn(this)));
}

void MenuOverlayView::TouchesCancelled(const TouchSet&, const Event&) {
    tracking_ = false;
    if (panel_) panel_->SetHighlighted(-1);
}

}  // namespace ui
