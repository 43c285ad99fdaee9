/*
 * Draws a tile's picture and blends a new one in over the old when asked to fade. SetPicture keeps
 * both pictures and the start time and runs a display link; each tick asks for a redraw, and Draw
 * takes the two weights from the clock. Once the fade is over, the tick drops the old picture and
 * pauses the link.
 */
#include "widgets/TileView.h"

#include <cairo.h>

#include <algorithm>

#include "platform/core/MainQueue.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Touch.h"

namespace widgets {
namespace {

double ClockNow() {
    return core::MainQueue::Main().GetClock()->Now();
}

void Paint(gfx::Canvas& canvas, const gfx::Bitmap& bitmap, double alpha) {
    cairo_t* cr = canvas.Cairo();
    cairo_save(cr);
    // The bitmap is in device pixels, so it is shrunk by its scale to view units.
    cairo_scale(cr, 1 / bitmap.Scale(), 1 / bitmap.Scale());
    canvas.SetSourceSurface(bitmap.Surface(), 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace

void TileView::SetPicture(std::shared_ptr<gfx::Bitmap> picture, bool fade) {
    // Must come before picture_ is replaced. Without an old picture there is no fade.
    previous_ = fade ? picture_ : nullptr;
    picture_ = std::move(picture);
    fadeStart_ = ClockNow();
    if (previous_) {
        if (!link_) {
            // The view owns the link, so a strong pointer in its callback would keep the view
            // alive forever.
            std::weak_ptr<ui::View> weak = SharedFromThis();
            link_ = std::make_unique<ui::DisplayLink>([weak](double) {
                auto self = std::static_pointer_cast<TileView>(weak.lock());
                if (!self) return;
                self->SetNeedsDisplay();
                if (self->FadeProgress() >= 1) {
                    self->previous_.reset();
                    self->link_->SetPaused(true);
                }
            });
        }
        link_->SetPaused(false);
    }
    SetNeedsDisplay();
}

double TileView::FadeProgress() const {
    return std::clamp((ClockNow() - fadeStart_) / kFadeSeconds, 0.0, 1.0);
}

void TileView::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    const double t = previous_ ? FadeProgress() : 1;
    if (previous_ && t < 1) Paint(canvas, *previous_, 1 - t);
    if (picture_) Paint(canvas, *picture_, t);
}

void TileView::TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    View::TouchesEnded(touches, event);
    if (touches.empty() || !onTap_) return;
    if (Bounds().Contains(touches.front()->LocationIn(this))) onTap_();
}

}  // namespace widgets
