/*
 * Draws a centred row of dots and turns a tap into a step of one page. The page count and current
 * index are the shared state: the page setters keep the index in range and ask for a redraw, Draw
 * reads both, and a finished touch goes back through the same setter. Value-changed is sent from
 * that touch path alone, so setting the page from code is silent.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/render/Path.h"
#include "platform/ui/Touch.h"

namespace ui {

PageControl::PageControl() {
    SetBackgroundColor(Color::Clear());
}

void PageControl::SetNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Fewer pages pull the index back to the last one: at index 4, a count of 3 gives 2. With no
    // pages it is 0.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    UpdateHidden();
    InvalidateIntrinsicContentSize();
    SetNeedsDisplay();
}

void PageControl::SetCurrentPage(int page) {
    page = std::clamp(page, 0, std::max(0, pages_ - 1));
    if (page == current_) return;
    current_ = page;
    SetNeedsDisplay();
}

void PageControl::SetPageIndicatorTintColor(std::optional<Color> color) {
    tint_ = std::move(color);
    SetNeedsDisplay();
}

void PageControl::SetCurrentPageIndicatorTintColor(std::optional<Color> color) {
    currentTint_ = std::move(color);
    SetNeedsDisplay();
}

void PageControl::SetHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    UpdateHidden();
}

void PageControl::UpdateHidden() {
    if (hidesForSinglePage_) SetHidden(pages_ <= 1);
}

gfx::Size PageControl::IntrinsicContentSize() const {
    double w = pages_ > 0 ? pages_ * kDotSize + (pages_ - 1) * kDotSpacing : 0;
    return {w + 2 * kDotSpacing, kHeight};
}

double PageControl::DotCenterX(int page) const {
    // With 3 pages the row is 3*7 + 2*9 = 39 wide. In bounds 57 wide from x 0 it starts at 9, with
    // centres at 12.5, 28.5 and 44.5.
    double row = pages_ * kDotSize + std::max(0, pages_ - 1) * kDotSpacing;
    double left = Bounds().MidX() - row / 2;
    return left + page * (kDotSize + kDotSpacing) + kDotSize / 2;
}

void PageControl::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    auto style = Traits().style;
    gfx::Color current = currentTint_.value_or(Color::Label()).Resolved(style);
    gfx::Color other = tint_.value_or(Color::SecondaryLabel()).Resolved(style);
    double y = bounds.MidY() - kDotSize / 2;
    for (int i = 0; i < pages_; ++i) {
        gfx::Rect dot{DotCenterX(i) - kDotSize / 2, y, kDotSize, kDotSize};
        canvas.FillPath(gfx::Path::FromOval(dot), i == current_ ? current : other);
    }
}

void PageControl::TouchesEnded(const TouchSet& touches, const Event& event) {
    bool inside = IsTracking() && IsTouchInside() && IsEnabled();
    double x = touches.empty() ? 0 : (*touches.begin())->LocationIn(this).x;
    Control::TouchesEnded(touches, event);
    if (!inside || pages_ == 0) return;
    // A tap exactly on the current dot's centre counts as forward. At either end the clamp gives
    // back the current page, so nothing is sent.
    int page = x < DotCenterX(current_) ? current_ - 1 : current_ + 1;
    page = std::clamp(page, 0, pages_ - 1);
    if (page == current_) return;
    SetCurrentPage(page);
    SendActions(kValueChanged);
}

}  // namespace ui
