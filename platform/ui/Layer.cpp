#include "platform/ui/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/render/BandPainter.h"
#include "platform/ui/DamageTracker.h"
#include "platform/ui/LayerCache.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// A subtree of this many layers or more is worth a cached bitmap even without shadows.
constexpr int kCostlyLayerCount = 4;
// A bitmap this large is made only in a frame that redraws all of it (what shows of it): making
// it draws the whole subtree on megabytes of memory.
constexpr size_t kLargeBitmapBytes = size_t{4} << 20;
// An opaque cover is looked for this many levels down (a page in a strip in a panel), and used
// to leave out what lies under it from this many device pixels up: cutting it out of the clip
// costs more than filling a small one.
constexpr int kCoverDepth = 3;
constexpr double kCoverPixels = 256.0 * 256.0;
// The open ExtentScope's stamp (0: none, or a layer changed in it): kept extents carry it.
uint64_t extentStamp = 0;
uint64_t lastExtentStamp = 0;

// The factors from a layer's size at rest to its size now, while an animation runs it (none
// when it is at that size).
std::optional<gfx::Point> RestToNow(const Layer& layer) {
    gfx::Size rest = layer.Frame().size, now = layer.PresentedFrame().size;
    if (rest.IsEmpty() || now.IsEmpty() || rest == now) return std::nullopt;
    return gfx::Point{now.width / rest.width, now.height / rest.height};
}

// See Layer::Shown: `lerping` while the path runs between two paths of the same elements.
gfx::Path ShownPath(bool lerping, const gfx::Path& presented, const gfx::Path& model,
                    const Layer& sizedBy) {
    if (lerping) return presented;
    if (auto k = RestToNow(sizedBy)) return model.Scaled(k->x, k->y);
    return model;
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

void Layer::TouchLook(bool moveOnly) {
    if (!moveOnly) ++lookVersion_;
    for (Layer* p = Parent(); p; p = p->Parent()) ++p->lookVersion_;
}

Layer::ExtentScope::ExtentScope() : outer_(extentStamp) {
    extentStamp = ++lastExtentStamp;
}

Layer::ExtentScope::~ExtentScope() {
    extentStamp = outer_ ? ++lastExtentStamp : 0;
}

void Layer::WillChange(bool moveOnly) {
    // The change takes effect after this: no extent is kept for the rest of the scope.
    extentStamp = 0;
    TouchLook(moveOnly);
    if (DamageTracker* t = Tracker()) t->LayerWillChange(*this);
}

template <typename T>
void Layer::Change(Animatable<T>& property, const T& value, bool moveOnly) {
    if (value == property.Model()) return;
    WillChange(moveOnly);
    property.Set(value);
    if (property.IsAnimating()) DamageTracker::LayerStartedAnimating(*this);
}
// A shape's path (ShapeLayer) changes through it too.
template void Layer::Change<gfx::Path>(Animatable<gfx::Path>&, const gfx::Path&, bool);

bool Layer::IsAnimating() const {
    return frame_.IsAnimating() || boundsOrigin_.IsAnimating() || opacity_.IsAnimating() ||
           background_.IsAnimating() || shadowPath_.IsAnimating() || shadowOffset_.IsAnimating() ||
           shadowRadius_.IsAnimating() || shadowOpacity_.IsAnimating() ||
           shadowColor_.IsAnimating() || transform_.IsAnimating() || ContentIsAnimating();
}

gfx::Path Layer::Shown(const Animatable<gfx::Path>& path) const {
    bool lerping = path.IsAnimating() && gfx::Path::Lerpable(path.From(), path.Model());
    return ShownPath(lerping, lerping ? path.Presented() : gfx::Path(), path.Model(),
                     maskOf_ ? *maskOf_ : *this);
}

std::optional<gfx::Path> Layer::ShownShadowPath() const {
    const std::optional<gfx::Path>& model = shadowPath_.Model();
    if (!model) return std::nullopt;
    const std::optional<gfx::Path>& from = shadowPath_.From();
    bool lerping = shadowPath_.IsAnimating() && from && gfx::Path::Lerpable(*from, *model);
    return ShownPath(lerping, lerping ? *shadowPath_.Presented() : gfx::Path(), *model, *this);
}

bool Layer::LookIsAnimating() const {
    if (boundsOrigin_.IsAnimating() || background_.IsAnimating() || shadowPath_.IsAnimating() ||
        shadowOffset_.IsAnimating() || shadowRadius_.IsAnimating() ||
        shadowOpacity_.IsAnimating() || shadowColor_.IsAnimating() || ContentIsAnimating())
        return true;
    if (frame_.IsAnimating() && !(frame_.Presented().size == frame_.Model().size)) return true;
    // A scale draws at another size (a bitmap is kept per scale); a turn about an axis is drawn.
    return transform_.IsAnimating() &&
           transform_.Presented().rotationX != transform_.Model().rotationX;
}

// ---- Properties ----

void Layer::SetFrame(const gfx::Rect& frame) {
    Change(frame_, frame, frame.size == frame_.Model().size);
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
    WillChange();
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
    Change(shadowPath_, std::move(path), false);
}

void Layer::SetShadowOffset(gfx::Point offset) {
    Change(shadowOffset_, offset, false);
}

void Layer::SetShadowRadius(double radius) {
    Change(shadowRadius_, std::max(0.0, radius), false);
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
    shadowPath_.RemoveAnimation();
    transform_.RemoveAnimation();
    RemoveContentAnimations();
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
    if (!stamp) return WorkOutVisualExtent();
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
        std::optional<gfx::Path> path = ShownShadowPath();
        gfx::Rect s = path ? path->Bounds() : local;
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
        std::optional<gfx::Path> path = ShownShadowPath();
        canvas.DrawShadow(path ? *path : rounded(), shadowOffset_.Presented(),
                          shadowRadius_.Presented(),
                          shadowColor.WithAlpha(shadowColor.a * shadowOpacity));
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
// the layer it masks (empty when it shows nothing): such a mask cuts as a clip does, without
// the two layer-sized groups a mask needs.
std::optional<gfx::Path> ClipOfMask(const Layer& mask) {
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
    gfx::Path path = shape->ShownPath();
    if (!path.HasArea()) return gfx::Path();
    gfx::Rect frame = shape->PresentedFrame();
    return path.Translated(frame.X(), frame.Y());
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
    if (depth > 0) {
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
        std::optional<gfx::Path> clip = ClipOfMask(*mask_);
        cover = clip ? clip->InnerRect(cover) : gfx::Rect{};
    }
    return cover;
}

namespace {

// What `draw` draws on a group as big as the clip, as a pattern to paint where it was drawn.
// Drawn straight into an image, the group's bitmap comes from the layer cache's pool:
// cairo_push_group takes fresh memory each time, whose first touch costs more than a popover's
// whole drawing. A band records its group as it records everything else.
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
        !canvas.IsBand() && x1 > x0 && y1 > y0 && x1 - x0 < 1 << 15 && y1 - y0 < 1 << 15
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
    std::optional<gfx::Path> clip = mask_ ? ClipOfMask(*mask_) : std::nullopt;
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
        RenderOptions maskOptions;
        maskOptions.caching = options.caching;
        maskOptions.frame = options.frame;
        cairo_pattern_t* maskPattern =
            DrawGroup(canvas, [&](gfx::Canvas& group) { mask->Render(group, maskOptions); });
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

bool Layer::IsMovedAsAWhole() const {
    for (const Layer* l = this; l; l = l->Parent())
        if (l->dragged_ || l->transform_.IsAnimating() || l->boundsOrigin_.IsAnimating() ||
            (l->frame_.IsAnimating() && l->frame_.Presented().size == l->frame_.Model().size))
            return true;
    return false;
}

uint64_t Layer::NewFrame() {
    static uint64_t frames = 0;
    return ++frames;
}

size_t Layer::BitmapPlace::Bytes() const {
    return x1 > x0 && y1 > y0 ? static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0) * 4 : 0;
}

Layer::BitmapPlace Layer::PlaceAt(double scale, double phaseX, double phaseY) const {
    gfx::Rect e = VisualExtent();
    return {scale,
            phaseX,
            phaseY,
            static_cast<int>(std::floor(phaseX + e.MinX() * scale)),
            static_cast<int>(std::floor(phaseY + e.MinY() * scale)),
            static_cast<int>(std::ceil(phaseX + e.MaxX() * scale)),
            static_cast<int>(std::ceil(phaseY + e.MaxY() * scale))};
}

bool Layer::BitmapPlace::Inside(double wholeX, double wholeY, const gfx::Rect& target) const {
    return target.IsEmpty() || (wholeX + x0 >= target.MinX() && wholeY + y0 >= target.MinY() &&
                                wholeX + x1 <= target.MaxX() && wholeY + y1 <= target.MaxY());
}

bool Layer::Composite(gfx::Canvas& canvas, double opacity, const RenderOptions& options) const {
    if (rootTracker_) return false;  // a window's root changes with anything in it
    // Only where points map to pixels by a plain scale and a shift: the bitmap's pixels are
    // then the ones drawing the subtree at the same scale and sub-pixel phase gives.
    cairo_t* cr = canvas.Cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double scale = m.xx;
    if (scale <= 0 || m.yy != scale || m.xy != 0 || m.yx != 0) return false;
    double wholeX = std::floor(m.x0 + 1e-6), wholeY = std::floor(m.y0 + 1e-6);
    double phaseX = m.x0 - wholeX, phaseY = m.y0 - wholeY;
    auto samePhase = [&](double x, double y) {
        return std::abs(x - phaseX) < 1e-6 && std::abs(y - phaseY) < 1e-6;
    };
    // Only wholly inside the target: Cairo draws a shape cut by the target's edge between the
    // pixels of a row a shade differently from the same shape drawn whole. A subtree moved as a
    // whole (dragged, or by an animation of it or a layer above) keeps one whole bitmap wherever
    // it goes, past the edge too: there the shade is off along the edge for as long as it moves.
    gfx::Rect target = options.frameBounds;
    double offsetX = 0, offsetY = 0;
    cairo_surface_t* image = cairo_get_group_target(cr);
    cairo_surface_get_device_offset(image, &offsetX, &offsetY);
    if (target.IsEmpty() && cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
        offsetX == 0 && offsetY == 0)
        target = {0, 0, double(cairo_image_surface_get_width(image)),
                  double(cairo_image_surface_get_height(image))};
    BitmapPlace place = PlaceAt(scale, phaseX, phaseY);
    if (!place.Inside(wholeX, wholeY, target) && !IsMovedAsAWhole()) return false;
    LayerCache& cache = LayerCache::Shared();
    const LayerCache::Entry* entry = cache.Find(this, scale);
    if (!entry || entry->version != lookVersion_ || !samePhase(entry->phaseX, entry->phaseY)) {
        // Made for a look a frame before drew at this scale and phase too (a look that changes
        // every frame, a subtree sliding by fractions of a pixel, would need one a frame).
        bool again = dragged_ || (drawnVersion_ == lookVersion_ && drawnFrame_ != options.frame &&
                                  drawnScale_ == scale && samePhase(drawnPhaseX_, drawnPhaseY_));
        drawnVersion_ = lookVersion_;
        drawnFrame_ = options.frame;
        drawnScale_ = scale;
        drawnPhaseX_ = phaseX;
        drawnPhaseY_ = phaseY;
        if (!again || !IsCostly()) return false;
        size_t bytes = place.Bytes();
        if (bytes == 0 || bytes > std::min(LayerCache::kMaxEntryBytes, cache.Budget()))
            return false;
        // A large one only where this frame redraws all of what shows of it: a screen under a
        // popover opening over it is redrawn only under the popover.
        if (bytes >= kLargeBitmapBytes && options.frameRegion) {
            gfx::Rect shown{wholeX + place.x0, wholeY + place.y0, double(place.x1 - place.x0),
                            double(place.y1 - place.y0)};
            double redrawn = 0;
            for (const gfx::Rect& r : *options.frameRegion) {
                gfx::Rect both = r.Intersection(shown);
                redrawn += both.Width() * both.Height();
            }
            if (redrawn < shown.Width() * shown.Height()) return false;
        }
        if (!MakeBitmap(place)) return false;
        entry = cache.Find(this, scale);
    }
    double x = wholeX + entry->offsetX, y = wholeY + entry->offsetY;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    canvas.SetSourceSurface(entry->surface, x, y);
    // Only the bitmap's own pixels: outside it the source is transparent.
    cairo_rectangle(cr, x, y, entry->width, entry->height);
    cairo_clip(cr);
    // An opaque bitmap is copied, not blended: the same pixels at a fraction of the cost.
    if (entry->opaque && opacity >= 1) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (opacity < 1) {
        cairo_paint_with_alpha(cr, opacity);
    } else {
        cairo_paint(cr);
    }
    cairo_restore(cr);
    return true;
}

void Layer::Render(gfx::Canvas& canvas) const {
    RenderOptions options;
    options.caching = LayerCache::Shared().IsEnabled();
    options.frame = NewFrame();
    Render(canvas, options);
}

void Layer::Render(gfx::Canvas& canvas, const RenderOptions& outer) const {
    if (hidden_) return;
    double opacity = opacity_.Presented() * outer.outerOpacity;
    RenderOptions options = outer;
    options.outerOpacity = 1;
    if (opacity <= 0.001) return;
    gfx::Rect frame = frame_.Presented();
    gfx::Transform t = transform_.Presented();

    canvas.Save();
    if (t.IsIdentity()) {
        canvas.Translate(frame.X(), frame.Y());
    } else {
        double sy = t.EffectiveScaleY();
        if (std::abs(t.scaleX) < 1e-9 || std::abs(sy) < 1e-9) {
            canvas.Restore();
            return;  // edge-on: nothing visible
        }
        canvas.Translate(frame.MidX() + t.translateX, frame.MidY() + t.translateY);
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
    if (!options.caching || !Composite(canvas, opacity, options))
        RenderGroup(canvas, {0, 0, frame.Width(), frame.Height()}, opacity, options);
    canvas.Restore();
}

bool Layer::MakeBitmap(const BitmapPlace& place) const {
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
        gfx::BandPainter::Paint(
            sub, {{0, 0, double(x1 - x0), double(y1 - y0)}},
            [&](gfx::Canvas& band, const std::vector<gfx::Rect>&) {
                RenderGroup(band, {0, 0, f.Width(), f.Height()}, 1, RenderOptions{});
            });
        cairo_destroy(c);
    }
    cairo_surface_flush(surface);
    LayerCache::Entry made;
    made.surface = surface;
    made.version = lookVersion_;
    made.phaseX = phaseX;
    made.phaseY = phaseY;
    made.offsetX = x0;
    made.offsetY = y0;
    made.width = x1 - x0;
    made.height = y1 - y0;
    made.bytes = place.Bytes();
    // Opaque when the layer's own opaque, square background covers the whole bitmap.
    auto onPixel = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    double lx1 = phaseX + f.Width() * scale, ly1 = phaseY + f.Height() * scale;
    made.opaque = background_.Presented().a >= 1 && cornerRadius_ == 0 && !mask_ &&
                  onPixel(phaseX) && onPixel(phaseY) && onPixel(lx1) && onPixel(ly1) &&
                  x0 >= std::lround(phaseX) && y0 >= std::lround(phaseY) &&
                  x1 <= std::lround(lx1) && y1 <= std::lround(ly1);
    return LayerCache::Shared().Put(this, scale, made) != nullptr;
}

bool Layer::MakeIdleBitmap(double scale, gfx::Point origin, const gfx::Rect& target) const {
    LayerCache& cache = LayerCache::Shared();
    if (!cache.IsEnabled() || rootTracker_ || !IsCostly()) return false;
    // As a frame works it out (Composite): the whole pixel and the phase of the origin.
    double wholeX = std::floor(origin.x + 1e-6), wholeY = std::floor(origin.y + 1e-6);
    double phaseX = origin.x - wholeX, phaseY = origin.y - wholeY;
    BitmapPlace place = PlaceAt(scale, phaseX, phaseY);
    if (!place.Inside(wholeX, wholeY, target)) return false;
    const LayerCache::Entry* had = cache.Peek(this, scale);
    if (had && std::abs(had->phaseX - phaseX) < 1e-6 && std::abs(had->phaseY - phaseY) < 1e-6 &&
        had->version == lookVersion_)
        return false;
    size_t bytes = place.Bytes();
    // Idle work never pushes out a bitmap that frames use.
    size_t freed = had ? had->bytes : 0;
    if (bytes == 0 || bytes > LayerCache::kMaxEntryBytes ||
        cache.Bytes() - freed + bytes > cache.Budget())
        return false;
    return MakeBitmap(place);
}

}  // namespace ui
