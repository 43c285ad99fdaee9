#include "platform/ui/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/ui/DamageTracker.h"
#include "platform/ui/LayerCache.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// A subtree of this many layers or more is worth a cached bitmap even without shadows.
constexpr int kCostlyLayerCount = 4;
// A cached bitmap this large is made only in a frame that redraws all of it.
constexpr size_t kLargeBitmapBytes = size_t{4} << 20;
// An opaque cover is looked for this many levels down (a page in a strip in a panel), and used
// to leave out what lies under it from this many device pixels up: cutting it out of the clip
// costs more than filling a small one.
constexpr int kCoverDepth = 3;
constexpr double kCoverPixels = 256.0 * 256.0;
// Bitmaps of resizing subtrees made in one frame: past this, the rest are made in the next
// frames, so that the frame after a relayout does not draw everything twice.
constexpr size_t kRestBytesPerFrame = size_t{3} << 20;

// The open ExtentScope's stamp (0: none, or a layer changed in it): kept extents carry it.
uint64_t extentStamp = 0;
uint64_t lastExtentStamp = 0;

// A shadow path and a mask's path are set for the layer's size at rest. While an animation runs
// its size they are stretched with it, as its content is: the factors from that size to now,
// none when it is at that size.
std::optional<gfx::Point> RestToNow(const Layer& layer) {
    gfx::Size rest = layer.Frame().size, now = layer.PresentedFrame().size;
    if (rest.IsEmpty() || now.IsEmpty() || rest == now) return std::nullopt;
    return gfx::Point{now.width / rest.width, now.height / rest.height};
}

bool SubtreeAnimates(const Layer& layer) {
    if (layer.IsAnimating()) return true;
    if (layer.Mask() && SubtreeAnimates(*layer.Mask())) return true;
    return std::any_of(layer.Sublayers().begin(), layer.Sublayers().end(),
                       [](const auto& l) { return SubtreeAnimates(*l); });
}

}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
    for (auto& s : sublayers_) {
        s->superlayer_.reset();
        s->parent_ = nullptr;
    }
    if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
    LayerCache::Shared().Drop(this);
}

// ---- Changes and damage ----

Layer* Layer::Parent() const {
    return parent_ ? parent_ : maskOf_;
}

DamageTracker* Layer::Tracker() const {
    const Layer* l = this;
    while (Layer* p = l->Parent()) l = p;
    return l->rootTracker_;
}

void Layer::TouchLook(bool moveOnly, bool progress, bool geometry) {
    if (!moveOnly) {
        ++lookVersion_;
        if (!progress) ++restVersion_;
        if (!geometry) ++paintVersion_;
    }
    for (Layer* p = Parent(); p; p = p->Parent()) {
        ++p->lookVersion_;
        if (!progress) ++p->restVersion_;
        if (!geometry) ++p->paintVersion_;
    }
}

Layer::ExtentScope::ExtentScope() : outer_(extentStamp) {
    extentStamp = ++lastExtentStamp;
}

Layer::ExtentScope::~ExtentScope() {
    extentStamp = outer_ ? ++lastExtentStamp : 0;
}

void Layer::WillChange(bool moveOnly, bool geometry) {
    // The change takes effect after this: no extent is kept for the rest of the scope.
    extentStamp = 0;
    TouchLook(moveOnly, false, geometry && Animator::Shared().AnimatingContext());
    if (DamageTracker* t = Tracker()) t->LayerWillChange(*this);
}

void Layer::WillReshape() {
    WillChange(false, true);
}

template <typename T>
void Layer::Change(Animatable<T>& property, const T& value, bool moveOnly, bool geometry) {
    if (value == property.Model()) return;
    WillChange(moveOnly, geometry);
    property.Set(value);
    if (property.IsAnimating()) DamageTracker::LayerStartedAnimating(*this);
}

bool Layer::IsAnimating() const {
    return frame_.IsAnimating() || boundsOrigin_.IsAnimating() || opacity_.IsAnimating() ||
           background_.IsAnimating() || shadowOffset_.IsAnimating() ||
           shadowRadius_.IsAnimating() || shadowOpacity_.IsAnimating() ||
           shadowColor_.IsAnimating() || transform_.IsAnimating();
}

bool Layer::LookIsAnimating() const {
    if (boundsOrigin_.IsAnimating() || background_.IsAnimating() || shadowOffset_.IsAnimating() ||
        shadowRadius_.IsAnimating() || shadowOpacity_.IsAnimating() || shadowColor_.IsAnimating())
        return true;
    if (frame_.IsAnimating() && !(frame_.Presented().size == frame_.Model().size)) return true;
    // A scale is composited from the unscaled bitmap (Render); a turn about an axis is drawn.
    return transform_.IsAnimating() &&
           transform_.Presented().rotationX != transform_.Model().rotationX;
}

bool Layer::OnlyGeometryAnimates() const {
    return !(boundsOrigin_.IsAnimating() || opacity_.IsAnimating() || background_.IsAnimating() ||
             shadowOpacity_.IsAnimating() || shadowColor_.IsAnimating() ||
             transform_.IsAnimating());
}

// ---- Properties ----

void Layer::SetFrame(const gfx::Rect& frame) {
    Change(frame_, frame, frame.size == frame_.Model().size, true);
}

void Layer::SetBoundsOrigin(gfx::Point origin) {
    DamageTracker* t = scrollsByCopy_ ? Tracker() : nullptr;
    if (!t || t->HasDrawnExtentOf(*this) || boundsOrigin_.IsAnimating()) {
        Change(boundsOrigin_, origin, false);
        return;
    }
    if (origin == boundsOrigin_.Model()) return;
    gfx::Point from = boundsOrigin_.Presented();
    extentStamp = 0;
    TouchLook(false);
    boundsOrigin_.Set(origin);
    if (boundsOrigin_.IsAnimating()) {
        // An animated scroll is redrawn as any other animation.
        t->LayerWillChange(*this);
        DamageTracker::LayerStartedAnimating(*this);
    } else {
        t->LayerScrolled(*this, from);
    }
}

void Layer::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    WillChange(true);
    hidden_ = hidden;
}

void Layer::SetOpacity(double opacity) {
    Change(opacity_, std::clamp(opacity, 0.0, 1.0), true);
}

void Layer::SetBackgroundColor(const gfx::Color& color) {
    Change(background_, color, false);
}

void Layer::SetCornerRadius(double radius) {
    radius = std::max(0.0, radius);
    if (radius == cornerRadius_) return;
    WillReshape();
    cornerRadius_ = radius;
}

void Layer::SetMasksToBounds(bool masks) {
    if (masks == masksToBounds_) return;
    WillChange();
    masksToBounds_ = masks;
}

void Layer::SetMask(std::shared_ptr<Layer> mask) {
    if (mask == mask_) return;
    WillChange();
    if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) mask_->maskOf_ = this;
}

void Layer::SetBorderWidth(double width) {
    width = std::max(0.0, width);
    if (width == borderWidth_) return;
    WillChange();
    borderWidth_ = width;
}

void Layer::SetBorderColor(const gfx::Color& color) {
    if (color == borderColor_) return;
    WillChange();
    borderColor_ = color;
}

void Layer::SetShadowPath(std::optional<gfx::Path> path) {
    if (path == shadowPath_) return;
    WillReshape();
    shadowPath_ = std::move(path);
}

void Layer::SetShadowOffset(gfx::Point offset) {
    Change(shadowOffset_, offset, false, true);
}

void Layer::SetShadowRadius(double radius) {
    Change(shadowRadius_, std::max(0.0, radius), false, true);
}

void Layer::SetShadowOpacity(double opacity) {
    Change(shadowOpacity_, std::clamp(opacity, 0.0, 1.0), false);
}

void Layer::SetShadowColor(const gfx::Color& color) {
    Change(shadowColor_, color, false);
}

void Layer::SetTransform(const gfx::Transform& transform) {
    gfx::Transform now = transform_.Model();
    bool moveOnly = transform.scaleX == now.scaleX && transform.scaleY == now.scaleY &&
                    transform.rotationX == now.rotationX;
    Change(transform_, transform, moveOnly);
}

void Layer::SetDragged(bool dragged) {
    if (dragged == dragged_) return;
    if (!dragged) WillChange(true);
    dragged_ = dragged;
}

void Layer::SetZPosition(double z) {
    if (z == zPosition_) return;
    WillChange(true);
    zPosition_ = z;
}

// ---- Tree ----

void Layer::AddSublayer(std::shared_ptr<Layer> layer) {
    InsertSublayer(std::move(layer), sublayers_.size());
}

void Layer::InsertSublayer(std::shared_ptr<Layer> layer, size_t index) {
    if (!layer || layer.get() == this) return;
    if (layer->superlayer_.lock().get() == this) {
        // Moving within this layer: index counts the list without the moved layer.
        layer->WillChange(true);
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        sublayers_.erase(it);
    } else {
        layer->RemoveFromSuperlayer();
    }
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    layer->superlayer_ = weak_from_this();
    layer->parent_ = layer->superlayer_.expired() ? nullptr : this;
    // Its extent in its new place is damaged with the next frame.
    layer->WillChange(true);
}

// Without the sibling among the sublayers: at the bottom when below, on top when above.
void Layer::InsertSublayerNextTo(std::shared_ptr<Layer> layer, const Layer* sibling, bool above) {
    if (layer.get() == sibling) return;
    if (layer && layer->superlayer_.lock().get() == this) {
        layer->WillChange(true);
        sublayers_.erase(std::find(sublayers_.begin(), sublayers_.end(), layer));
        layer->superlayer_.reset();
        layer->parent_ = nullptr;
    }
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const auto& l) { return l.get() == sibling; });
    size_t index = it == sublayers_.end() ? (above ? sublayers_.size() : 0)
                                          : (it - sublayers_.begin()) + (above ? 1 : 0);
    InsertSublayer(std::move(layer), index);
}

void Layer::InsertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling) {
    InsertSublayerNextTo(std::move(layer), sibling, false);
}

void Layer::InsertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
    InsertSublayerNextTo(std::move(layer), sibling, true);
}

void Layer::RemoveFromSuperlayer() {
    auto super = superlayer_.lock();
    if (!super) return;
    WillChange(true);
    // What it covers now goes too, not only what was drawn before this frame's changes.
    if (DamageTracker* t = Tracker()) t->Add(ExtentInRoot());
    auto self = shared_from_this();
    auto& list = super->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superlayer_.reset();
    parent_ = nullptr;
}

void Layer::SetNeedsDisplay() {
    WillChange();
}

void Layer::SetNeedsDisplayForSize() {
    WillReshape();
}

void Layer::SetNeedsDisplay(const gfx::Rect& rect) {
    TouchLook(false);
    if (DamageTracker* t = Tracker()) {
        gfx::Rect f = frame_.Presented();
        gfx::Rect r = RectInRoot(rect.Intersection({0, 0, f.Width(), f.Height()}));
        if (!r.IsEmpty()) t->Add(r);
    }
}

void Layer::RemoveAllAnimations() {
    if (!IsAnimating()) return;
    WillChange();
    frame_.RemoveAnimation();
    boundsOrigin_.RemoveAnimation();
    opacity_.RemoveAnimation();
    background_.RemoveAnimation();
    shadowOffset_.RemoveAnimation();
    shadowRadius_.RemoveAnimation();
    shadowOpacity_.RemoveAnimation();
    shadowColor_.RemoveAnimation();
    transform_.RemoveAnimation();
}

// ---- Extents ----

gfx::Rect Layer::ContentExtent() const {
    if (owner_) return owner_->ContentExtent();
    return {};
}

gfx::Rect Layer::ToParent(const gfx::Rect& r) const {
    gfx::Rect f = frame_.Presented();
    gfx::Transform t = transform_.Presented();
    gfx::Point shift{};
    if (auto super = superlayer_.lock()) shift = super->boundsOrigin_.Presented();
    // The four corners through the transform about the centre.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (gfx::Point c : {r.origin, gfx::Point{r.MaxX(), r.MinY()}, gfx::Point{r.MinX(), r.MaxY()},
                         gfx::Point{r.MaxX(), r.MaxY()}}) {
        gfx::Point p = t.Apply({c.x - f.Width() / 2, c.y - f.Height() / 2});
        p = {p.x + f.MidX() - shift.x, p.y + f.MidY() - shift.y};
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

gfx::Rect Layer::VisualExtent() const {
    uint64_t stamp = extentStamp;
    // Kept extents are of presented values, not of the look at rest.
    if (!stamp || Animator::Shared().IsPresentingModel()) return WorkOutVisualExtent();
    if (extentOf_ != stamp) {
        extent_ = WorkOutVisualExtent();
        extentOf_ = stamp;
    }
    return extent_;
}

gfx::Rect Layer::WorkOutVisualExtent() const {
    gfx::Rect frame = frame_.Presented();
    gfx::Rect local{0, 0, frame.Width(), frame.Height()};
    if (masksToBounds_) return local;
    // The bounds count only where something fills or strokes them.
    gfx::Rect extent;
    if (background_.Presented().a > 0 || borderWidth_ > 0) extent = local;
    if (shadowOpacity_.Presented() > 0) {
        gfx::Rect s = shadowPath_ ? shadowPath_->Bounds() : local;
        if (auto k = shadowPath_ ? RestToNow(*this) : std::nullopt)
            s = {s.X() * k->x, s.Y() * k->y, s.Width() * k->x, s.Height() * k->y};
        double r = shadowRadius_.Presented() * 3 + 2;
        gfx::Point o = shadowOffset_.Presented();
        extent = extent.Union(s.Offset(o.x, o.y).InsetBy(-r, -r));
    }
    gfx::Point origin = boundsOrigin_.Presented();
    extent = extent.Union(ContentExtent().Offset(-origin.x, -origin.y));
    for (const auto& l : sublayers_) {
        if (l->hidden_) continue;
        extent = extent.Union(l->ToParent(l->VisualExtent()));
    }
    return extent;
}

gfx::Rect Layer::ExtentInRoot() const {
    return RectInRoot(VisualExtent());
}

gfx::Rect Layer::RectInRoot(gfx::Rect r) const {
    for (const Layer* l = this; l; l = l->Parent()) {
        if (l->hidden_ || l->opacity_.Presented() <= 0.001) return {};
        Layer* parent = l->Parent();
        if (!parent) break;
        if (l->maskOf_ == parent && !l->superlayer_.lock()) {
            // A mask draws nowhere but inside what it masks.
            r = parent->VisualExtent();
            continue;
        }
        r = l->ToParent(r);
        if (parent->masksToBounds_) {
            gfx::Rect f = parent->frame_.Presented();
            r = r.Intersection({0, 0, f.Width(), f.Height()});
            if (r.IsEmpty()) return {};
        }
    }
    return r;
}

// ---- Drawing ----

void Layer::DrawContent(gfx::Canvas& canvas) const {
    drewNoContent_ = !owner_ || !owner_->DrawLayerContent(canvas);
}

void Layer::RenderBody(gfx::Canvas& canvas, const gfx::Rect& local,
                       const RenderOptions& options) const {
    // The outline is made at most once per frame: the clip, the shadow and the fill share it.
    std::optional<gfx::Path> outline;
    auto rounded = [&]() -> const gfx::Path& {
        if (!outline) outline = gfx::Path::FromRoundedRect(local, cornerRadius_);
        return *outline;
    };
    if (masksToBounds_) canvas.ClipPath(rounded());

    // Large opaque panels drawn over this layer's shadow and background (a page over its
    // strip's shadow and the window's background) leave them out: a full-size fill a frame.
    auto worthCutting = [](const gfx::Rect& device) {
        return device.Width() * device.Height() >= kCoverPixels;
    };
    gfx::Rect above = options.coveredOn == canvas.Cairo() && worthCutting(options.coveredAbove)
                          ? options.coveredAbove
                          : gfx::Rect{};
    double shadowOpacity = shadowOpacity_.Presented();
    gfx::Color shadowColor = shadowColor_.Presented();
    if (shadowOpacity > 0 && shadowColor.a > 0) {
        bool cut = !above.IsEmpty();
        if (cut) {
            canvas.Save();
            canvas.ClipOutDevicePixels(above);
        }
        gfx::Point offset = shadowOffset_.Presented();
        auto k = shadowPath_ ? RestToNow(*this) : std::nullopt;
        if (k) {
            // The mask made for the path at rest, stretched: one mask for the whole animation.
            canvas.Save();
            canvas.Scale(k->x, k->y);
            offset = {offset.x / k->x, offset.y / k->y};
        }
        canvas.DrawShadow(shadowPath_ ? *shadowPath_ : rounded(), offset, shadowRadius_.Presented(),
                          shadowColor.WithAlpha(shadowColor.a * shadowOpacity));
        if (k) canvas.Restore();
        if (cut) canvas.Restore();
    }
    // Scrolled content lands on whole device pixels: its subtrees keep their cached bitmaps (made
    // at one sub-pixel phase) and a scroll can move the pixels already drawn.
    gfx::Point origin = boundsOrigin_.Presented();
    double scale = canvas.DeviceScale();
    gfx::Point scroll{std::round(origin.x * scale) / scale, std::round(origin.y * scale) / scale};
    // What the sublayers drawn after each one cover (in this layer's content coordinates): asked
    // for only in a layer large enough to cut, that fills a background or holds a shadow.
    bool shadowBelow = std::any_of(sublayers_.begin(), sublayers_.end(), [](const auto& l) {
        return !l->hidden_ && l->shadowOpacity_.Presented() > 0;
    });
    gfx::Color bg = background_.Presented();
    bool fill =
        bg.a > 0 && options.skipBackgroundOf != this && !CoveredBySublayer(local, scroll, options);
    bool anyZ = std::any_of(sublayers_.begin(), sublayers_.end(),
                            [](const auto& l) { return l->zPosition_ != 0; });
    std::vector<const Layer*> order;
    if (anyZ) order = SublayersInDrawingOrder();
    auto sublayer = [&](size_t i) { return anyZ ? order[i] : sublayers_[i].get(); };
    // coverAfter[i]: the largest cover of the sublayers drawn after the i-th.
    std::vector<gfx::Rect> coverAfter;
    bool large = local.Width() * local.Height() * scale * scale >= kCoverPixels;
    // Covers are worked out at the canvas's scale: under a scaled parent a sublayer's bitmaps
    // are at another.
    cairo_matrix_t ctm;
    cairo_get_matrix(canvas.Cairo(), &ctm);
    bool atScale = ctm.xx == scale && ctm.yy == scale && ctm.xy == 0 && ctm.yx == 0;
    if ((fill || shadowBelow) && large && atScale && options.outerOpacity >= 1) {
        coverAfter.assign(sublayers_.size() + 1, gfx::Rect{});
        auto area = [](const gfx::Rect& r) { return r.Width() * r.Height(); };
        for (size_t i = sublayers_.size(); i-- > 0;) {
            const Layer* l = sublayer(i);
            gfx::Rect c;
            if (l->transform_.Presented().IsIdentity()) {
                c = l->OpaqueCover(options, scale, kCoverDepth - 1);
                gfx::Point at = l->frame_.Presented().origin;
                c = c.IsEmpty() ? c : c.Offset(at.x, at.y);
            }
            coverAfter[i] = area(c) > area(coverAfter[i + 1]) ? c : coverAfter[i + 1];
        }
    }
    if (fill) {
        gfx::Rect below =
            coverAfter.empty()
                ? gfx::Rect{}
                : canvas.InnerDevicePixels(coverAfter[0].Offset(-scroll.x, -scroll.y));
        gfx::Rect hole =
            below.Width() * below.Height() > above.Width() * above.Height() ? below : above;
        bool cut = worthCutting(hole);
        if (cut) {
            canvas.Save();
            canvas.ClipOutDevicePixels(hole);
        }
        if (cornerRadius_ > 0) {
            canvas.FillPath(rounded(), bg);
        } else {
            canvas.FillRect(local, bg);
        }
        if (cut) canvas.Restore();
    }

    canvas.Save();
    canvas.Translate(-scroll.x, -scroll.y);
    drewNoContent_ = false;  // an override of DrawContent draws content
    DrawContent(canvas);
    // What is drawn above reaches this layer only.
    RenderOptions inner = options;
    inner.coveredAbove = gfx::Rect{};
    inner.coveredOn = nullptr;
    for (size_t i = 0; i < sublayers_.size(); ++i) {
        const Layer* l = sublayer(i);
        if (!coverAfter.empty() && !l->hidden_ && l->shadowOpacity_.Presented() > 0) {
            RenderOptions shaded = inner;
            shaded.coveredAbove = canvas.InnerDevicePixels(coverAfter[i + 1]);
            shaded.coveredOn = canvas.Cairo();
            l->Render(canvas, shaded);
        } else {
            l->Render(canvas, inner);
        }
    }
    canvas.Restore();

    if (borderWidth_ > 0 && borderColor_.a > 0) {
        gfx::Rect r = local.InsetBy(borderWidth_ / 2, borderWidth_ / 2);
        canvas.StrokePath(
            gfx::Path::FromRoundedRect(r, std::max(0.0, cornerRadius_ - borderWidth_ / 2)),
            borderColor_, borderWidth_);
    }
}

bool Layer::CoveredBySublayer(const gfx::Rect& local, gfx::Point scroll,
                              const RenderOptions& options) const {
    return std::any_of(sublayers_.begin(), sublayers_.end(), [&](const auto& l) {
        if (l->hidden_ || l.get() == options.skipBackgroundOf || l->opacity_.Presented() < 1 ||
            l->background_.Presented().a < 1 || l->cornerRadius_ > 0 || l->mask_ ||
            !l->transform_.Presented().IsIdentity())
            return false;
        gfx::Rect f = l->frame_.Presented().Offset(-scroll.x, -scroll.y);
        return f.MinX() <= local.MinX() && f.MinY() <= local.MinY() && f.MaxX() >= local.MaxX() &&
               f.MaxY() >= local.MaxY();
    });
}

namespace {

// The path of a mask that is one opaque filled shape and nothing else, in the coordinates of
// the layer it masks, stretched with that layer's size (empty when it shows nothing): such a
// mask cuts as a clip does, without the two layer-sized groups a mask needs.
std::optional<gfx::Path> ClipOfMask(const Layer& mask, const Layer& masked) {
    const auto* shape = dynamic_cast<const ShapeLayer*>(&mask);
    if (!shape || shape->IsHidden() || shape->PresentedOpacity() < 1 ||
        !shape->PresentedTransform().IsIdentity() || !shape->Sublayers().empty() || shape->Mask() ||
        shape->MasksToBounds() || shape->BorderWidth() > 0 ||
        shape->PresentedBackgroundColor().a > 0 || shape->PresentedShadowOpacity() > 0 ||
        shape->StrokeColor() || shape->PresentedBoundsOrigin().x != 0 ||
        shape->PresentedBoundsOrigin().y != 0)
        return std::nullopt;
    auto fill = shape->FillColor();
    if (!fill || fill->a < 1) return std::nullopt;
    if (!shape->GetPath().HasArea()) return gfx::Path();
    gfx::Rect frame = shape->PresentedFrame();
    gfx::Path clip = shape->GetPath().Translated(frame.X(), frame.Y());
    if (auto k = RestToNow(masked)) return clip.Scaled(k->x, k->y);
    return clip;
}

// The largest upright rectangle inside `r` rounded by `radius`.
gfx::Rect InsideRounded(const gfx::Rect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.Width(), r.Height()) / 2);
    if (radius <= 0) return r;
    gfx::Rect wide = r.InsetBy(0, radius), tall = r.InsetBy(radius, 0);
    return wide.Width() * wide.Height() >= tall.Width() * tall.Height() ? wide : tall;
}

}  // namespace

gfx::Rect Layer::OpaqueCover(const RenderOptions& options, double scale, int depth) const {
    if (hidden_ || opacity_.Presented() < 1) return gfx::Rect{};
    gfx::Rect frame = frame_.Presented();
    gfx::Rect local{0, 0, frame.Width(), frame.Height()};
    gfx::Rect cover;
    if (background_.Presented().a >= 1 && this != options.skipBackgroundOf)
        cover = InsideRounded(local, cornerRadius_);
    auto area = [](const gfx::Rect& r) { return r.Width() * r.Height(); };
    // A resizing layer may show its look at rest stretched, and one whose size has come to rest
    // that look while its parts still move: its sublayers where that puts them. Only its own
    // background is sure to cover its bounds. A resizing layer with no bitmap kept, too large
    // for one to be made while it resizes (a whole panel), is drawn as it is now.
    auto drawnAsItIs = [&] {
        const LayerCache::Entry* kept = LayerCache::Shared().Peek(this, scale);
        if (!IsResizing()) return !kept || !kept->rest;
        gfx::Rect e = VisualExtent();
        return !kept && e.Width() * scale * e.Height() * scale * 4 >= kLargeBitmapBytes;
    };
    if (depth > 0 && drawnAsItIs()) {
        gfx::Point origin = boundsOrigin_.Presented();
        double sx = std::round(origin.x * scale) / scale, sy = std::round(origin.y * scale) / scale;
        for (const auto& l : sublayers_) {
            if (!l->transform_.Presented().IsIdentity()) continue;
            gfx::Rect c = l->OpaqueCover(options, scale, depth - 1);
            if (c.IsEmpty()) continue;
            gfx::Point at = l->frame_.Presented().origin;
            c = c.Offset(at.x - sx, at.y - sy);
            if (masksToBounds_) c = c.Intersection(InsideRounded(local, cornerRadius_));
            if (area(c) > area(cover)) cover = c;
        }
    }
    if (mask_ && !cover.IsEmpty()) {
        std::optional<gfx::Path> clip = ClipOfMask(*mask_, *this);
        cover = clip ? clip->InnerRect(cover) : gfx::Rect{};
    }
    return cover;
}

namespace {

// What `draw` draws on a group as big as the clip, as a pattern to paint where it was drawn.
// The group's bitmap comes from the layer cache's pool: cairo_push_group takes fresh memory
// each time, whose first touch costs more than a popover's whole drawing.
template <typename F>
cairo_pattern_t* DrawGroup(gfx::Canvas& canvas, F&& draw) {
    cairo_t* cr = canvas.Cairo();
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (auto [x, y] : {std::pair{cx0, cy0}, {cx1, cy0}, {cx0, cy1}, {cx1, cy1}}) {
        cairo_user_to_device(cr, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    x0 = std::floor(x0), y0 = std::floor(y0);
    cairo_surface_t* surface =
        x1 > x0 && y1 > y0 && x1 - x0 < 1 << 15 && y1 - y0 < 1 << 15
            ? LayerCache::Shared().NewSurface(static_cast<int>(std::ceil(x1) - x0),
                                              static_cast<int>(std::ceil(y1) - y0))
            : nullptr;
    if (!surface) {
        cairo_push_group(cr);
        draw(canvas);
        return cairo_pop_group(cr);
    }
    // The group's pixels are the target's device pixels from (x0, y0).
    cairo_surface_set_device_offset(surface, -x0, -y0);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_t* c = cairo_create(surface);
    cairo_set_matrix(c, &ctm);
    {
        gfx::Canvas sub(c, canvas.DeviceScale());
        draw(sub);
    }
    cairo_destroy(c);
    cairo_surface_flush(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    // From the user space it was drawn in to the group's device space.
    cairo_pattern_set_matrix(pattern, &ctm);
    return pattern;
}

}  // namespace

// The body, masked, at `opacity` (the group's own drawing, without the transform).
void Layer::RenderGroup(gfx::Canvas& canvas, const gfx::Rect& local, double opacity,
                        const RenderOptions& options) const {
    cairo_t* cr = canvas.Cairo();
    std::optional<gfx::Path> clip = mask_ ? ClipOfMask(*mask_, *this) : std::nullopt;
    if (clip && clip->IsEmpty()) return;
    const Layer* mask = clip ? nullptr : mask_.get();
    if (opacity < 1 && !mask_ && OnlyPassesOpacity()) {
        // A fading container of one layer (a popover's): that layer fades, without a group the
        // size of both.
        RenderOptions inner = options;
        inner.outerOpacity = opacity;
        RenderBody(canvas, local, inner);
        return;
    }
    bool group = opacity < 1 || mask;
    if (!group) {
        if (clip) {
            canvas.Save();
            canvas.ClipPath(*clip);
        }
        RenderBody(canvas, local, options);
        if (clip) canvas.Restore();
        return;
    }
    // A group is as big as the clip: keep it to what this layer can draw.
    gfx::Rect e = VisualExtent().InsetBy(-1, -1);
    cairo_save(cr);
    canvas.ClipRect(e);
    cairo_pattern_t* content = DrawGroup(canvas, [&](gfx::Canvas& group) {
        // Inside the group only: cut once, not again when the group is painted.
        if (clip) group.ClipPath(*clip);
        RenderBody(group, local, options);
    });
    if (mask) {
        cairo_pattern_t* maskPattern = DrawGroup(canvas, [&](gfx::Canvas& group) {
            mask->Render(group, RenderOptions{nullptr, options.caching});
        });
        if (opacity < 1) cairo_push_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, maskPattern);
        cairo_pattern_destroy(maskPattern);
        if (opacity < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    } else {
        cairo_set_source(cr, content);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

std::vector<const Layer*> Layer::SublayersInDrawingOrder() const {
    std::vector<const Layer*> order;
    order.reserve(sublayers_.size());
    for (const auto& l : sublayers_) order.push_back(l.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition_ < b->zPosition_; });
    return order;
}

bool Layer::OnlyPassesOpacity() const {
    if (!drewNoContent_ || shadowOpacity_.Presented() > 0 ||
        (borderWidth_ > 0 && borderColor_.a > 0) || background_.Presented().a > 0)
        return false;
    int shown = 0;
    for (const auto& l : sublayers_)
        if (!l->hidden_ && ++shown > 1) return false;
    return shown == 1;
}

bool Layer::IsCostly() const {
    int count = 0;
    // Depth first, stopping as soon as the answer is known.
    auto visit = [&](const Layer& l, auto& self) -> bool {
        if (++count >= kCostlyLayerCount) return true;
        if (l.shadowOpacity_.Presented() > 0) return true;
        for (const auto& s : l.sublayers_)
            if (!s->hidden_ && self(*s, self)) return true;
        return false;
    };
    return visit(*this, visit);
}

bool Layer::IsResizing() const {
    gfx::Size now = frame_.Presented().size, rest = frame_.Model().size;
    return frame_.IsAnimating() && !(now == rest) && now.width > 0 && now.height > 0 &&
           rest.width > 0 && rest.height > 0;
}

bool Layer::IsMovedByAnimation() const {
    for (const Layer* l = this; l; l = l->Parent())
        if (l->dragged_ || l->frame_.IsAnimating() || l->transform_.IsAnimating() ||
            l->boundsOrigin_.IsAnimating())
            return true;
    return false;
}

// Composites the subtree from its cached bitmap, making the bitmap when the subtree is drawn a
// second time with the same look. False: draw it directly. With `rest` (the matrix the layer
// has without its animated scale), the bitmap is made there and scaled onto the canvas.
bool Layer::RenderCached(gfx::Canvas& canvas, double opacity, const RenderOptions& options,
                         const cairo_matrix_t* rest, bool stretched, bool earlier) const {
    if (rootTracker_) return false;  // a window's root changes with anything in it
    cairo_t* cr = canvas.Cairo();
    cairo_matrix_t now;
    cairo_get_matrix(cr, &now);
    const cairo_matrix_t& m = rest ? *rest : now;
    // Only where points map to pixels by a plain scale and a shift.
    double scale = m.xx;
    if (scale <= 0 || m.yy != scale || m.xy != 0 || m.yx != 0) return false;
    LayerCache& cache = LayerCache::Shared();
    double wholeX = std::floor(m.x0 + 1e-6), wholeY = std::floor(m.y0 + 1e-6);
    double phaseX = m.x0 - wholeX, phaseY = m.y0 - wholeY;
    // A bitmap of the look at rest is made at the sub-pixel phase of the resting place, so the
    // frame that ends the animation can take it as it is.
    auto originInRoot = [this] {
        gfx::Point p{};
        for (const Layer* l = this; l->Parent(); l = l->Parent())
            p = l->ToParent({p, {0, 0}}).origin;
        return p;
    };
    gfx::Point shift = stretched ? originInRoot() : gfx::Point{};
    // Where the subtree draws now: a stretched look at rest (whose parts need not scale alike)
    // stays inside it, the area its damage covers.
    gfx::Rect extentNow = stretched ? VisualExtent() : gfx::Rect{};
    std::optional<Animator::PresentingModel> atRest;
    if (stretched) {
        atRest.emplace();
        shift = originInRoot() - shift;
    }
    uint64_t version = stretched ? restVersion_ : lookVersion_;
    double makePhaseX = phaseX, makePhaseY = phaseY;
    if (stretched) {
        makePhaseX = m.x0 + shift.x * scale - std::floor(m.x0 + shift.x * scale + 1e-6);
        makePhaseY = m.y0 + shift.y * scale - std::floor(m.y0 + shift.y * scale + 1e-6);
    }
    gfx::Rect e = VisualExtent();
    // The whole pixels the subtree covers, drawn at a sub-pixel phase: now, and at rest.
    auto pixelsAt = [&](double px, double py) {
        return std::array<int, 4>{static_cast<int>(std::floor(px + e.MinX() * scale)),
                                  static_cast<int>(std::floor(py + e.MinY() * scale)),
                                  static_cast<int>(std::ceil(px + e.MaxX() * scale)),
                                  static_cast<int>(std::ceil(py + e.MaxY() * scale))};
    };
    auto [x0, y0, x1, y1] = pixelsAt(phaseX, phaseY);
    const std::array<int, 4> restPixels = pixelsAt(makePhaseX, makePhaseY);
    // Only what falls on the target is kept, cut where the target cuts it: Cairo rasterises a
    // shape cut by an edge a shade differently from the same shape drawn whole, so the bitmap
    // must be cut at the same place. Such a cut bitmap is good only where it was made.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    double shiftX = 0, shiftY = 0;
    cairo_surface_get_device_offset(target, &shiftX, &shiftY);
    int targetX = static_cast<int>(-(wholeX + shiftX)),
        targetY = static_cast<int>(-(wholeY + shiftY));
    int targetW = cairo_image_surface_get_width(target),
        targetH = cairo_image_surface_get_height(target);
    bool cut = x0 < targetX || y0 < targetY || x1 > targetX + targetW || y1 > targetY + targetH;
    int cx0 = std::max(x0, targetX), cy0 = std::max(y0, targetY);
    int cx1 = std::min(x1, targetX + targetW), cy1 = std::min(y1, targetY + targetH);
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    LayerCache::Entry* entry = cache.Find(this, scale);
    auto atPhase = [&] {
        return std::abs(entry->phaseX - phaseX) < 1e-6 && std::abs(entry->phaseY - phaseY) < 1e-6;
    };
    // Resizing back to a look it was drawn at (a keyboard shown again at its size of before): the
    // bitmap of then, made at the same place within its pixels, is its look at rest. The print,
    // a walk of the subtree, is taken only once the size and the pixels match.
    if (stretched && entry && !entry->rest && !entry->cut && entry->paintVersion == paintVersion_ &&
        std::abs(entry->size.width - frame_.Presented().Width()) < 1e-6 &&
        std::abs(entry->size.height - frame_.Presented().Height()) < 1e-6 &&
        std::abs(entry->phaseX - makePhaseX) < 1e-6 &&
        std::abs(entry->phaseY - makePhaseY) < 1e-6 && entry->offsetX == restPixels[0] &&
        entry->offsetY == restPixels[1] && entry->offsetX + entry->width == restPixels[2] &&
        entry->offsetY + entry->height == restPixels[3] && entry->geometry == GeometryPrint()) {
        entry->rest = true;
        entry->version = restVersion_;
    }
    // The look at rest, made while the subtree was resizing, is its exact look once nothing in
    // it animates any more.
    if (!stretched && entry && entry->rest && entry->version == restVersion_ && !entry->cut &&
        atPhase() && !SubtreeAnimates(*this)) {
        entry->rest = false;
        entry->version = lookVersion_;
        entry->paintVersion = paintVersion_;
    }
    // Once its size has come to rest, its look at rest stands for it while the animation still
    // moves it or its parts (as it did while it resized): composited as any moving bitmap, not
    // drawn again for a new one.
    bool restShows = !stretched && entry && entry->rest && entry->version == restVersion_ &&
                     !entry->cut && !LookIsAnimating();
    // An earlier bitmap was found good by Render.
    bool fresh = earlier ||
                 (entry && ((entry->rest == stretched && entry->version == version) || restShows));
    bool exact = !stretched && fresh && atPhase() &&
                 (!entry->cut || (entry->offsetX == cx0 && entry->offsetY == cy0 &&
                                  entry->width == cx1 - cx0 && entry->height == cy1 - cy0));
    // While an animation moves, fades or scales it, a subtree whose look stays is composited
    // wherever it lands: its bitmap at another sub-pixel phase goes on the nearest whole pixel
    // (the frame after the animation draws it exactly).
    bool moving = !exact && IsMovedByAnimation();
    if (!exact && !(fresh && moving && !entry->cut)) {
        // A subtree sliding by fractions of a pixel without an animation (a drag) would need a
        // new bitmap every frame: one is made only once the subtree is drawn twice at one look
        // and phase. A moving one needs the same look twice only.
        // A resizing one is made at once: its look at rest stays while it resizes, and every
        // drawing of one frame (damaged or whole) shows it alike.
        bool stable = stretched || (drawnVersion_ == lookVersion_ &&
                                    (moving || (drawnPhaseX_ == phaseX && drawnPhaseY_ == phaseY)));
        if (!stretched) {
            drawnVersion_ = lookVersion_;
            drawnPhaseX_ = phaseX;
            drawnPhaseY_ = phaseY;
        }
        if (!stable || !IsCostly()) return false;
        auto bytesOf = [](int w, int h) {
            return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        };
        size_t limit = std::min(LayerCache::kMaxEntryBytes, cache.Budget());
        // A resizing subtree is stretched from one bitmap per animation; a large one (a whole
        // panel) costs more to stretch than its smaller parts, which get theirs.
        if (stretched) limit = std::min(limit, kLargeBitmapBytes - 1);
        if (stretched) {
            // Made whole, at the phase of its resting place.
            x0 = restPixels[0], y0 = restPixels[1], x1 = restPixels[2], y1 = restPixels[3];
            phaseX = makePhaseX;
            phaseY = makePhaseY;
            cut = false;
        }
        // A moving bitmap is kept whole, so it stays good wherever the subtree goes.
        bool whole = moving && cut && bytesOf(x1 - x0, y1 - y0) <= limit;
        if (!whole) {
            if (!stretched) x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
        } else {
            cut = false;
        }
        size_t bytes = bytesOf(x1 - x0, y1 - y0);
        if (bytes > limit || (stretched && !cache.TakeFrameShare(bytes, Animator::Shared().Now(),
                                                                 kRestBytesPerFrame)))
            return false;
        // Making a large bitmap draws the whole subtree on megabytes of fresh memory, which
        // costs far more than the drawing. Where this frame redraws only part of it (a popover
        // opening over the screen), that part is drawn directly; a frame that redraws all of it
        // makes the bitmap. Small ones (a key beside the one pressed) are made at once.
        const std::vector<gfx::Rect>* region = options.deviceRegion;
        if (region && bytes >= kLargeBitmapBytes && !rest) {
            // The clip covers every pixel of it the target shows.
            auto covers = [&](const gfx::Rect& r) {
                return std::floor(r.MinX()) <= wholeX + cx0 &&
                       std::floor(r.MinY()) <= wholeY + cy0 &&
                       std::ceil(r.MaxX()) >= wholeX + cx1 && std::ceil(r.MaxY()) >= wholeY + cy1;
            };
            if (!std::any_of(region->begin(), region->end(), covers)) return false;
        }
        if (!MakeBitmap({scale, phaseX, phaseY, x0, y0, x1, y1}, version, stretched, cut))
            return false;
        entry = cache.Find(this, scale);
    }
    // A cut bitmap scaled would miss what lies beyond the cut.
    if (rest && entry->cut) return false;
    // At its own phase this is the whole pixel it was made at; elsewhere the nearest one.
    double x = std::round(m.x0 - entry->phaseX) + entry->offsetX;
    double y = std::round(m.y0 - entry->phaseY) + entry->offsetY;
    double w = entry->width, h = entry->height;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_matrix_t place;
    if (rest) {
        // From the rest pixels to the canvas: the inverse of the rest matrix, then the
        // current one.
        cairo_matrix_t back = *rest;
        if (cairo_matrix_invert(&back) != CAIRO_STATUS_SUCCESS) {
            cairo_restore(cr);
            return false;
        }
        cairo_matrix_multiply(&place, &back, &now);
        if (stretched && rest->xy == 0 && rest->yx == 0) {
            // Cut on whole pixels: a cut through pixels is a mask made and blended every frame.
            double ex0 = extentNow.MinX(), ey0 = extentNow.MinY();
            double ex1 = extentNow.MaxX(), ey1 = extentNow.MaxY();
            cairo_matrix_transform_point(rest, &ex0, &ey0);
            cairo_matrix_transform_point(rest, &ex1, &ey1);
            double cx0 = std::round(std::min(ex0, ex1)), cy0 = std::round(std::min(ey0, ey1));
            double cx1 = std::round(std::max(ex0, ex1)), cy1 = std::round(std::max(ey0, ey1));
            cairo_rectangle(cr, cx0, cy0, cx1 - cx0, cy1 - cy0);
            cairo_clip(cr);
        } else if (stretched) {
            cairo_set_matrix(cr, rest);
            cairo_rectangle(cr, extentNow.X(), extentNow.Y(), extentNow.Width(),
                            extentNow.Height());
            cairo_identity_matrix(cr);
            cairo_clip(cr);
        }
        // Only the pixels the scaled bitmap covers, on whole pixels.
        double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
        for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}) {
            cairo_matrix_transform_point(&place, &px, &py);
            bx0 = std::min(bx0, px), by0 = std::min(by0, py);
            bx1 = std::max(bx1, px), by1 = std::max(by1, py);
        }
        cairo_rectangle(cr, std::floor(bx0), std::floor(by0), std::ceil(bx1) - std::floor(bx0),
                        std::ceil(by1) - std::floor(by0));
        cairo_clip(cr);
        if (stretched && opacity >= 1 && canvas.PaintNearestInBands(entry->surface, place, x, y)) {
            cairo_restore(cr);
            return true;
        }
        cairo_set_matrix(cr, &place);
        cairo_set_source_surface(cr, entry->surface, x, y);
        // A stretch runs for a few frames at close to its resting size and ends on the exact
        // bitmap: nearest pixels cost far less than a filtered stretch and do not show at 60 Hz.
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 stretched ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    } else {
        cairo_set_source_surface(cr, entry->surface, x, y);
        // Only the bitmap's own pixels: outside it the source is transparent.
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        // An opaque bitmap is copied, not blended: the same pixels at a fraction of the cost.
        if (entry->opaque && opacity >= 1) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    if (opacity < 1) {
        cairo_paint_with_alpha(cr, opacity);
    } else {
        cairo_paint(cr);
    }
    cairo_restore(cr);
    return true;
}

void Layer::Render(gfx::Canvas& canvas) const {
    Render(canvas, RenderOptions{nullptr, LayerCache::Shared().IsEnabled()});
}

void Layer::Render(gfx::Canvas& canvas, const RenderOptions& outer) const {
    if (hidden_) return;
    double opacity = opacity_.Presented() * outer.outerOpacity;
    RenderOptions options = outer;
    options.outerOpacity = 1;
    if (opacity <= 0.001) return;
    gfx::Rect frame = frame_.Presented();
    gfx::Transform t = transform_.Presented();
    cairo_matrix_t rest;
    bool scaled = false, stretched = false;

    canvas.Save();
    if (t.IsIdentity()) {
        canvas.Translate(frame.X(), frame.Y());
        // A size that an animation runs through is composited from the bitmap of the subtree as
        // it will rest, stretched.
        if (options.caching && IsResizing()) {
            cairo_get_matrix(canvas.Cairo(), &rest);
            stretched = true;
        }
    } else {
        double sy = t.EffectiveScaleY();
        if (std::abs(t.scaleX) < 1e-9 || std::abs(sy) < 1e-9) {
            canvas.Restore();
            return;  // edge-on: nothing visible
        }
        canvas.Translate(frame.MidX() + t.translateX, frame.MidY() + t.translateY);
        // A scale that an animation runs through is composited from the unscaled bitmap.
        if (options.caching && transform_.IsAnimating() && (t.scaleX != 1 || sy != 1) &&
            t.rotationX == 0 && transform_.Model().rotationX == 0) {
            cairo_get_matrix(canvas.Cairo(), &rest);
            cairo_matrix_translate(&rest, -frame.Width() / 2, -frame.Height() / 2);
            scaled = true;
        }
        canvas.Scale(t.scaleX, sy);
        canvas.Translate(-frame.Width() / 2, -frame.Height() / 2);
    }
    if (options.deviceRegion) {
        // Skip what lies wholly outside the region being redrawn.
        gfx::Rect e = VisualExtent();
        cairo_t* cr = canvas.Cairo();
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (gfx::Point c : {e.origin, gfx::Point{e.MaxX(), e.MinY()},
                             gfx::Point{e.MinX(), e.MaxY()}, gfx::Point{e.MaxX(), e.MaxY()}}) {
            cairo_user_to_device(cr, &c.x, &c.y);
            x0 = std::min(x0, c.x);
            y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x);
            y1 = std::max(y1, c.y);
        }
        gfx::Rect device{x0, y0, x1 - x0, y1 - y0};
        bool touches = std::any_of(options.deviceRegion->begin(), options.deviceRegion->end(),
                                   [&](const gfx::Rect& r) { return r.Intersects(device); });
        if (!touches) {
            canvas.Restore();
            return;
        }
    }
    bool cached = false;
    if (stretched) {
        // Until its look at rest is made (a few keys a frame), the bitmap of its earlier size,
        // stretched the same way, when nothing but its geometry changed since (and it is small
        // enough that a look at rest would have been made). At that very size (the first frame,
        // which also carries the layout that started the animation) it is the exact look, and
        // the look at rest waits for the next frame.
        auto earlier = [&]() -> const LayerCache::Entry* {
            const LayerCache::Entry* had = LayerCache::Shared().Peek(this, rest.xx);
            bool good = had && !had->rest && !had->cut && had->paintVersion == paintVersion_ &&
                        had->bytes < kLargeBitmapBytes && had->size.width > 0 &&
                        had->size.height > 0;
            return good ? had : nullptr;
        };
        // Composited from a bitmap of the subtree at `size`, stretched to the frame's.
        auto stretchFrom = [&](gfx::Size size, bool isEarlier) {
            canvas.Save();
            canvas.Scale(frame.Width() / size.width, frame.Height() / size.height);
            bool done = RenderCached(canvas, opacity, options, &rest, true, isEarlier);
            canvas.Restore();
            return done;
        };
        const LayerCache::Entry* had = earlier();
        if (!had || !(had->size == frame.size)) {
            cached = stretchFrom(frame_.Model().size, false);
            // Making one may have dropped it.
            if (!cached) had = earlier();
        }
        if (!cached && had) cached = stretchFrom(had->size, true);
    } else if (options.caching) {
        cached = RenderCached(canvas, opacity, options, scaled ? &rest : nullptr);
    }
    if (!cached) RenderGroup(canvas, {0, 0, frame.Width(), frame.Height()}, opacity, options);
    canvas.Restore();
}

bool Layer::MakeBitmap(const BitmapPlace& place, uint64_t version, bool rest, bool cut) const {
    auto [scale, phaseX, phaseY, x0, y0, x1, y1] = place;
    // The bitmap it replaces goes first: its memory, pooled, most often fits the new one (a
    // panel drawn again at its size), which then touches no fresh pages inside a frame.
    LayerCache::Shared().Drop(this, scale);
    cairo_surface_t* surface = LayerCache::Shared().NewSurface(x1 - x0, y1 - y0);
    if (!surface) return false;
    gfx::Rect f = frame_.Presented();
    {
        cairo_t* c = cairo_create(surface);
        cairo_matrix_t cm = {scale, 0, 0, scale, phaseX - x0, phaseY - y0};
        cairo_set_matrix(c, &cm);
        gfx::Canvas sub(c, scale);
        // Drawn directly inside: a bitmap within a bitmap would only cost memory.
        RenderGroup(sub, {0, 0, f.Width(), f.Height()}, 1, RenderOptions{});
        cairo_destroy(c);
    }
    cairo_surface_flush(surface);
    LayerCache::Entry made;
    made.surface = surface;
    made.version = version;
    made.rest = rest;
    made.phaseX = phaseX;
    made.phaseY = phaseY;
    made.offsetX = x0;
    made.offsetY = y0;
    made.width = x1 - x0;
    made.height = y1 - y0;
    made.cut = cut;
    made.size = f.size;
    made.paintVersion = paintVersion_;
    made.geometry = GeometryPrint();
    made.bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0) * 4;
    // Opaque when the layer's own opaque, square background covers the whole bitmap.
    auto onPixel = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    double lx1 = phaseX + f.Width() * scale, ly1 = phaseY + f.Height() * scale;
    made.opaque = background_.Presented().a >= 1 && cornerRadius_ == 0 && !mask_ &&
                  onPixel(phaseX) && onPixel(phaseY) && onPixel(lx1) && onPixel(ly1) &&
                  x0 >= std::lround(phaseX) && y0 >= std::lround(phaseY) &&
                  x1 <= std::lround(lx1) && y1 <= std::lround(ly1);
    return LayerCache::Shared().Put(this, scale, made) != nullptr;
}

uint64_t Layer::GeometryPrint() const {
    uint64_t h = 0xcbf29ce484222325ULL;
    // On a grid far finer than the rasteriser's: two layouts of one look differ in the last
    // bits of their sums.
    auto mix = [&h](double v) {
        h = (h ^ std::bit_cast<uint64_t>(std::round(v * 4096))) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    };
    auto outline = [&mix](const gfx::Path& p) {
        mix(static_cast<double>(p.Elements().size()));
        mix(static_cast<double>(p.GetFillRule()));
        for (const auto& element : p.Elements()) {
            mix(static_cast<double>(element.op));
            for (gfx::Point pt : element.p) {
                mix(pt.x);
                mix(pt.y);
            }
        }
    };
    auto visit = [&](const Layer& l, bool top, auto& self) -> void {
        gfx::Rect f = l.frame_.Presented();
        if (!top) {
            mix(f.X());
            mix(f.Y());
        }
        mix(f.Width());
        mix(f.Height());
        mix(l.cornerRadius_);
        gfx::Point offset = l.shadowOffset_.Presented();
        mix(offset.x);
        mix(offset.y);
        mix(l.shadowRadius_.Presented());
        mix(l.shadowPath_ ? 1 : 0);
        if (l.shadowPath_) outline(*l.shadowPath_);
        const gfx::Path* content = l.ContentOutline();
        mix(content ? 1 : 0);
        if (content) outline(*content);
        mix(static_cast<double>(l.sublayers_.size()));
        for (const auto& s : l.sublayers_) self(*s, false, self);
        mix(l.mask_ ? 1 : 0);
        if (l.mask_) self(*l.mask_, false, self);
    };
    visit(*this, true, visit);
    return h;
}

bool Layer::MakeIdleBitmap(double scale, gfx::Point origin) const {
    LayerCache& cache = LayerCache::Shared();
    if (!cache.IsEnabled() || rootTracker_ || !IsCostly()) return false;
    // As a frame works it out (RenderCached): the whole pixel and the phase of the origin.
    double phaseX = origin.x - std::floor(origin.x + 1e-6);
    double phaseY = origin.y - std::floor(origin.y + 1e-6);
    const LayerCache::Entry* had = cache.Peek(this, scale);
    if (had && !had->cut && std::abs(had->phaseX - phaseX) < 1e-6 &&
        std::abs(had->phaseY - phaseY) < 1e-6 &&
        had->version == (had->rest ? restVersion_ : lookVersion_))
        return false;
    // Made whole, as a moving one is, so it is good wherever an animation takes the subtree.
    gfx::Rect e = VisualExtent();
    BitmapPlace place{scale,
                      phaseX,
                      phaseY,
                      static_cast<int>(std::floor(phaseX + e.MinX() * scale)),
                      static_cast<int>(std::floor(phaseY + e.MinY() * scale)),
                      static_cast<int>(std::ceil(phaseX + e.MaxX() * scale)),
                      static_cast<int>(std::ceil(phaseY + e.MaxY() * scale))};
    if (place.x1 <= place.x0 || place.y1 <= place.y0) return false;
    size_t bytes =
        static_cast<size_t>(place.x1 - place.x0) * static_cast<size_t>(place.y1 - place.y0) * 4;
    // Idle work never pushes out a bitmap that frames use.
    size_t freed = had ? had->bytes : 0;
    if (bytes > LayerCache::kMaxEntryBytes || cache.Bytes() - freed + bytes > cache.Budget())
        return false;
    return MakeBitmap(place, lookVersion_, false, false);
}

}  // namespace ui
