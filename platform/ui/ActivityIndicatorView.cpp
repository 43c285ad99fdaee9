/*
 * Draws a ring of spokes and, while a display link exists, moves the brightest one round by
 * elapsed time. The link's callback turns the time into step_ and asks for a redraw; Draw derives
 * each spoke's alpha from step_.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/Canvas.h"
#include "platform/render/Path.h"
#include "platform/ui/DisplayLink.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView() {
    SetBackgroundColor(Color::Clear());
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

void ActivityIndicatorView::StartAnimating() {
    if (link_) return;
    // Marks that no frame has come yet; the first frame's time becomes the zero of the rotation.
    started_ = -1;
    link_ = std::make_unique<DisplayLink>([this](double now) {
        if (started_ < 0) started_ = now;
        // At 0.5 s this gives spoke 6; at 1.25 s, floor(15) % 12 = 3. Frames that stay on the same
        // spoke redraw nothing.
        int step = static_cast<int>(std::floor((now - started_) * kSpokes)) % kSpokes;
        if (step == step_) return;
        step_ = step;
        SetNeedsDisplay();
    });
}

void ActivityIndicatorView::StopAnimating() {
    // step_ stays, so the ring freezes where it was.
    link_.reset();
}

void ActivityIndicatorView::SetColor(Color color) {
    color_ = std::move(color);
    SetNeedsDisplay();
}

void ActivityIndicatorView::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    const double radius = std::min(bounds.Width(), bounds.Height()) / 2;
    if (radius <= 0) return;
    const gfx::Point c = bounds.Center();
    const gfx::Color base = color_.Resolved(Traits().style);
    const double width = radius * 0.16;
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke at full strength, the ones behind it fading.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        const double angle = 2 * std::numbers::pi * i / kSpokes;
        // Sine for x and minus cosine for y put spoke 0 at the top and run clockwise, as y grows
        // downwards.
        const double sx = std::sin(angle), sy = -std::cos(angle);
        gfx::Path spoke;
        spoke.MoveTo({c.x + sx * radius * 0.45, c.y + sy * radius * 0.45});
        // Stops half a line width short so that the round cap ends on the radius.
        spoke.LineTo({c.x + sx * (radius - width / 2), c.y + sy * (radius - width / 2)});
        gfx::StrokeStyle style;
        style.cap = gfx::StrokeStyle::LineCap::kRound;
        // With step_ 2, spoke 11 is (2 - 11 + 12) % 12 = 3 behind and gets 0.79 of the alpha; the
        // faintest, 11 behind, gets 0.23.
        canvas.StrokePath(spoke, base.WithAlpha(base.a * (1.0 - 0.07 * behind)), width, style);
    }
}

}  // namespace ui
