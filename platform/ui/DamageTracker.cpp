#include "platform/ui/DamageTracker.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Layer.h"

namespace ui {
namespace {

// Layers with an animation started, in any window or none; each window's Fold() takes care of
// its own.
std::vector<std::weak_ptr<Layer>>& AnimatingLayers() {
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

}  // namespace

DamageTracker::DamageTracker(Layer& root) : root_(&root) {
    root.rootTracker_ = this;
}

DamageTracker::~DamageTracker() {
    if (root_->rootTracker_ == this) root_->rootTracker_ = nullptr;
    for (auto& w : pending_)
        if (auto l = w.lock(); l && l->pendingIn_ == this) l->pendingIn_ = nullptr;
}

gfx::Rect DamageTracker::RootBounds() const {
    return {{0, 0}, root_->Frame().size};
}

void DamageTracker::AddAll() {
    region_.Add(RootBounds());
}

bool DamageTracker::HasDrawnExtentOf(const Layer& layer) const {
    // A changed layer's extent holds its subtree's: the first change on the way to the root
    // since the last fold took the layer as it was drawn, and Fold takes the subtree as it ends.
    for (const Layer* l = &layer; l; l = l->Parent())
        if (l->pendingIn_ == this) return true;
    return false;
}

void DamageTracker::LayerWillChange(Layer& layer) {
    if (HasDrawnExtentOf(layer)) return;
    region_.Add(layer.ExtentInRoot());
    layer.pendingIn_ = this;
    pending_.push_back(layer.weak_from_this());
    // A window nobody draws (a test, a hidden window) still churns layers: drop the dead.
    if (pending_.size() >= compactAt_) {
        std::erase_if(pending_, [](const std::weak_ptr<Layer>& w) { return w.expired(); });
        compactAt_ = std::max<size_t>(256, pending_.size() * 2);
    }
}

void DamageTracker::LayerStartedAnimating(Layer& layer) {
    if (layer.animationListed_) return;
    layer.animationListed_ = true;
    AnimatingLayers().push_back(layer.weak_from_this());
}

void DamageTracker::Fold() {
    std::vector<std::weak_ptr<Layer>> pending = std::move(pending_);
    pending_.clear();
    for (auto& w : pending) {
        auto layer = w.lock();
        if (!layer || layer->pendingIn_ != this) continue;
        layer->pendingIn_ = nullptr;
        if (layer->Tracker() == this) region_.Add(layer->ExtentInRoot());
    }
    auto& animating = AnimatingLayers();
    for (size_t i = 0; i < animating.size();) {
        auto layer = animating[i].lock();
        DamageTracker* tracker = layer ? layer->Tracker() : nullptr;
        bool running = layer && layer->IsAnimating();
        if (layer && tracker != this) {
            // Another window's, or waiting outside any window with its animation running.
            if (!tracker) layer->animatedExtent_.reset();
            if (tracker || running) {
                ++i;
                continue;
            }
        }
        if (layer && tracker == this) {
            gfx::Rect now = layer->ExtentInRoot();
            if (layer->animatedExtent_) region_.Add(*layer->animatedExtent_);
            region_.Add(now);
            // The last frame settles every property at its model value.
            layer->TouchLook(running && !layer->LookIsAnimating());
            if (running) {
                layer->animatedExtent_ = now;
                ++i;
                continue;
            }
        }
        if (layer) {
            layer->animatedExtent_.reset();
            layer->animationListed_ = false;
        }
        animating.erase(animating.begin() + static_cast<long>(i));
    }
}

DamageRegion DamageTracker::Take() {
    Fold();
    DamageRegion taken = region_;
    taken.ClipTo(RootBounds());
    region_.Clear();
    return taken;
}

bool DamageTracker::HasDamage() {
    Fold();
    DamageRegion clipped = region_;
    clipped.ClipTo(RootBounds());
    return !clipped.IsEmpty() || std::any_of(scrolls_.begin(), scrolls_.end(),
                                             [](const Scroll& s) { return !s.layer.expired(); });
}

void DamageTracker::LayerScrolled(Layer& layer, gfx::Point from) {
    // The first scroll since the last frame says where the drawn pixels are.
    for (const Scroll& s : scrolls_)
        if (s.layer.lock().get() == &layer) return;
    std::erase_if(scrolls_, [](const Scroll& s) { return s.layer.expired(); });
    scrolls_.push_back({layer.weak_from_this(), from});
}

bool DamageTracker::IsScrolled(const Layer* layer) const {
    return std::any_of(scrolls_.begin(), scrolls_.end(),
                       [&](const Scroll& s) { return s.layer.lock().get() == layer; });
}

DamageRegion DamageTracker::ApplyScrolls(gfx::Canvas& frame, DamageRegion& render) {
    DamageRegion moved(render.Scale());
    for (const Scroll& s : scrolls_) {
        auto layer = s.layer.lock();
        if (!layer || layer->Tracker() != this) continue;  // gone: its removal was damaged
        if (!MoveScrolled(frame, *layer, s.from, render, moved)) render.Add(layer->ExtentInRoot());
    }
    scrolls_.clear();
    render.ClipTo(RootBounds());
    moved.ClipTo(RootBounds());
    return moved;
}

std::vector<gfx::Rect> DamageTracker::CornersIn(const Layer& layer, const gfx::Rect& area) {
    std::vector<gfx::Rect> out;
    gfx::Rect f = layer.frame_.Presented();
    double r = std::min({layer.cornerRadius_, f.Width() / 2, f.Height() / 2});
    if (r <= 0) return out;
    double w = f.Width(), h = f.Height();
    for (const gfx::Rect& c : {gfx::Rect{0, 0, r, r}, gfx::Rect{w - r, 0, r, r},
                               gfx::Rect{0, h - r, r, r}, gfx::Rect{w - r, h - r, r, r}}) {
        gfx::Rect in = layer.RectInRoot(c).Intersection(area);
        if (in.Width() > 1e-9 && in.Height() > 1e-9) out.push_back(in);
    }
    return out;
}

bool DamageTracker::HasPlainBackdrop(const Layer& layer, const gfx::Rect& area) {
    const Layer* child = &layer;
    for (const Layer* parent = layer.Parent(); parent; child = parent, parent = parent->Parent()) {
        for (const Layer* s : parent->SublayersInDrawingOrder()) {
            if (s == child) break;
            if (!s->hidden_ && s->ExtentInRoot().Intersects(area)) return false;
        }
        // Backgrounds only: no content of its own, no shadow, nothing changing.
        if (!parent->drewNoContent_ || parent->shadowOpacity_.Presented() > 0 ||
            parent->IsAnimating())
            return false;
        gfx::Color bg = parent->background_.Presented();
        if (bg.a > 0 && !CornersIn(*parent, area).empty()) return false;
        if (bg.a >= 1) return true;
    }
    return true;  // the window's own opaque background, laid first
}

bool DamageTracker::MoveScrolled(gfx::Canvas& frame, const Layer& layer, gfx::Point from,
                                 DamageRegion& render, DamageRegion& moved) const {
    // Only a clipping, square layer shows nothing but its own moving content, over its own
    // opaque background or a plain backdrop (one colour that stays put: checked below).
    bool opaque = layer.background_.Presented().a >= 1;
    if (!layer.masksToBounds_ || layer.mask_ || layer.cornerRadius_ != 0 ||
        layer.borderWidth_ > 0 || layer.IsAnimating() ||
        (!opaque && layer.shadowOpacity_.Presented() > 0))
        return false;
    gfx::Rect area = layer.ExtentInRoot().Intersection(RootBounds());
    // Up to the window only flips, whole opacity and no masks, borders or rounded clips over the
    // area: the content then moves by whole pixels, mirrored or not, and nothing behind it
    // shows through.
    // A rounded clip above cuts the corners of the area: they are drawn again, where they are
    // and where the move took them.
    double signX = 1, signY = 1;
    std::vector<gfx::Rect> corners;
    for (const Layer* l = &layer; l; l = l->Parent()) {
        if (l->hidden_ || l->opacity_.Presented() < 1 || l->maskOf_ || (l != &layer && l->mask_))
            return false;
        if (l != &layer && (l->borderWidth_ > 0 || IsScrolled(l))) return false;
        if (l != &layer && l->masksToBounds_)
            for (const gfx::Rect& c : CornersIn(*l, area)) corners.push_back(c);
        gfx::Transform t = l->transform_.Presented();
        double sy = t.EffectiveScaleY();
        if (std::abs(std::abs(t.scaleX) - 1) > 1e-9 || std::abs(std::abs(sy) - 1) > 1e-9)
            return false;
        signX *= t.scaleX < 0 ? -1 : 1;
        signY *= sy < 0 ? -1 : 1;
    }
    if (!opaque && !HasPlainBackdrop(layer, area)) return false;
    cairo_t* cr = frame.Cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    // Window points map to pixels by the scale alone.
    double scale = frame.DeviceScale();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (m.xx != scale || m.yy != scale || m.xy != 0 || m.yx != 0 || m.x0 + offsetX != 0 ||
        m.y0 + offsetY != 0)
        return false;

    // Drawing puts the origin on whole pixels (Layer::RenderBody); the content moved by as many.
    gfx::Point to = layer.boundsOrigin_.Presented();
    int dx = static_cast<int>(signX * (std::round(from.x * scale) - std::round(to.x * scale)));
    int dy = static_cast<int>(signY * (std::round(from.y * scale) - std::round(to.y * scale)));
    if (dx == 0 && dy == 0) return true;
    if (area.IsEmpty()) return true;
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    double ax0 = area.MinX() * scale, ay0 = area.MinY() * scale;
    double ax1 = area.MaxX() * scale, ay1 = area.MaxY() * scale;
    if (!whole(ax0) || !whole(ay0) || !whole(ax1) || !whole(ay1)) return false;
    int x0 = static_cast<int>(std::round(ax0)), y0 = static_cast<int>(std::round(ay0));
    int x1 = std::min(static_cast<int>(std::round(ax1)), cairo_image_surface_get_width(target));
    int y1 = std::min(static_cast<int>(std::round(ay1)), cairo_image_surface_get_height(target));
    if (x1 <= x0 || y1 <= y0) return true;

    std::vector<gfx::Rect> before = render.Rects();
    int w = x1 - x0 - std::abs(dx), h = y1 - y0 - std::abs(dy);
    if (w <= 0 || h <= 0) {
        render.Add(area);  // nothing drawn stays in view
        return true;
    }
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    int stride = cairo_image_surface_get_stride(target);
    int srcX = x0 + std::max(0, -dx), dstX = x0 + std::max(0, dx);
    int srcY = y0 + std::max(0, -dy), dstY = y0 + std::max(0, dy);
    auto row = [&](int r) {
        std::memmove(data + static_cast<size_t>(dstY + r) * stride + static_cast<size_t>(dstX) * 4,
                     data + static_cast<size_t>(srcY + r) * stride + static_cast<size_t>(srcX) * 4,
                     static_cast<size_t>(w) * 4);
    };
    if (dy > 0) {
        for (int r = h - 1; r >= 0; --r) row(r);
    } else {
        for (int r = 0; r < h; ++r) row(r);
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);

    gfx::Rect kept{x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale};
    moved.Add(kept);
    gfx::Point d{dx / scale, dy / scale};
    // The strips the move uncovered.
    if (dy > 0) render.Add({kept.X(), kept.Y(), kept.Width(), d.y});
    if (dy < 0) render.Add({kept.X(), kept.MaxY() + d.y, kept.Width(), -d.y});
    if (dx > 0) render.Add({kept.X(), kept.Y(), d.x, kept.Height()});
    if (dx < 0) render.Add({kept.MaxX() + d.x, kept.Y(), -d.x, kept.Height()});
    // Damage inside may have been taken before or after the scroll: both places are redrawn.
    auto both = [&](const gfx::Rect& r) {
        gfx::Rect in = r.Intersection(kept);
        if (in.IsEmpty()) return;
        render.Add(in);
        gfx::Rect there = in.Offset(d.x, d.y).Intersection(kept);
        if (!there.IsEmpty()) render.Add(there);
    };
    for (const gfx::Rect& r : before) both(r);
    for (const gfx::Rect& r : corners) both(r);
    // What is drawn over the layer was moved with it: redrawn where it is and where it went.
    const Layer* child = &layer;
    for (const Layer* parent = child->Parent(); parent; child = parent, parent = parent->Parent()) {
        std::vector<const Layer*> order = parent->SublayersInDrawingOrder();
        auto it = std::find(order.begin(), order.end(), child);
        if (it == order.end()) return false;  // a mask: not reached above
        for (++it; it != order.end(); ++it)
            if (!(*it)->hidden_) both((*it)->ExtentInRoot());
    }
    return true;
}

}  // namespace ui
