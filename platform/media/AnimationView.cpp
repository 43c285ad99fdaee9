/*
 * Shows the animation frame the clock calls for, by way of a cached bitmap. Play notes a start
 * time and CurrentFrame derives the frame from the time passed since, so late ticks skip frames
 * instead of slowing playback. Tick and Draw both work the frame out afresh and share shownFrame_,
 * so a frame already drawn is not asked for again.
 */
#include "platform/media/AnimationView.h"

#include <cairo.h>

#include <cmath>
#include <set>

#include "platform/core/BindWeak.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/media/LottieAnimation.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/ui/DisplayLink.h"

namespace media {

namespace {

double Now() {
    return core::MainQueue::Main().GetClock()->Now();
}

// One warning per missing name per process: a developer's hint, nothing the user sees.
void WarnMissing(const std::string& name) {
    static std::set<std::string> warned;
    if (warned.insert(name).second) core::Log::Warning("no animation \"" + name + "\"");
}

}  // namespace

AnimationView::AnimationView(std::string name)
    : name_(std::move(name)), animation_(LottieAnimation::Load(name_)) {
    SetContentMode(ui::ContentMode::kScaleAspectFit);
    if (!animation_) WarnMissing(name_);
}

AnimationView::~AnimationView() = default;

// Calling this while already playing restarts from frame 0 and keeps the existing link.
void AnimationView::Play() {
    playing_ = true;
    start_ = Now();
    UpdateLink();
    SetNeedsDisplay();
}

void AnimationView::Stop() {
    playing_ = false;
    UpdateLink();
}

long AnimationView::CurrentFrame() const {
    if (!animation_ || !playing_) return 0;
    long count = static_cast<long>(animation_->FrameCount());
    // A hair over: clock steps that add up to a frame's time land on that frame.
    double frames = std::floor((Now() - start_) * speed_ * animation_->FrameRate() + 1e-6);
    // Written as a negation so that NaN gives frame 0 as well, like a negative speed or a clock
    // behind start_.
    if (!(frames >= 0)) return 0;
    // With 60 frames, a computed frame of 75 shows 59 when played once and 15 when looping.
    if (loop_ == LoopMode::kPlayOnce)
        return frames >= count - 1 ? count - 1 : static_cast<long>(frames);
    return static_cast<long>(std::fmod(frames, static_cast<double>(count)));
}

void AnimationView::DidMoveToWindow() {
    UpdateLink();
    // Back in a window, the frame follows the clock from where it is now.
    if (GetWindow()) Tick();
}

// Has to run after each change of playing_ or of the window, as the link's existence depends on
// both.
void AnimationView::UpdateLink() {
    bool run = playing_ && animation_ && GetWindow();
    if (!run) {
        link_.reset();
        return;
    }
    if (!link_)
        link_ = std::make_unique<ui::DisplayLink>(
            core::BindWeak(*this, [](AnimationView& self, double) { self.Tick(); }));
}

void AnimationView::Tick() {
    long frame = CurrentFrame();
    if (frame == shownFrame_) return;
    shownFrame_ = frame;
    SetNeedsDisplay();
}

void AnimationView::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    if (!animation_) return;
    double scale = canvas.DeviceScale();
    int w = static_cast<int>(std::lround(bounds.Width() * scale));
    int h = static_cast<int>(std::lround(bounds.Height() * scale));
    if (w <= 0 || h <= 0) return;
    long frame = CurrentFrame();
    shownFrame_ = frame;
    if (!cache_ || cache_->PixelWidth() != w || cache_->PixelHeight() != h ||
        cachedFrame_ != frame) {
        // The bitmap is reused when just the frame changed; a new pixel size needs a new one.
        if (!cache_ || cache_->PixelWidth() != w || cache_->PixelHeight() != h)
            cache_ = std::make_unique<gfx::Bitmap>(w, h, scale);
        if (!cache_->IsValid()) return;
        cairo_surface_t* surface = cache_->Surface();
        // Render writes straight into the surface's memory, so cairo must finish pending drawing
        // first and be told of the change afterwards. The stride is passed along because rows may
        // be wider than w pixels.
        cairo_surface_flush(surface);
        animation_->Render(static_cast<std::size_t>(frame), w, h,
                           reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
                           static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
        cairo_surface_mark_dirty(surface);
        cachedFrame_ = frame;
    }
    cairo_t* cr = canvas.Cairo();
    cairo_save(cr);
    cairo_translate(cr, bounds.X(), bounds.Y());
    // The cache is in device pixels: at scale 2, 200 of them must cover 100 points.
    cairo_scale(cr, 1 / scale, 1 / scale);
    canvas.SetSourceSurface(cache_->Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace media
