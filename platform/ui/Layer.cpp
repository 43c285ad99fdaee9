#include "platform/ui/Layer.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

Layer::Layer() = default;

Layer::~Layer() {
    for (auto& s : sublayers_) s->superlayer_.reset();
}

void Layer::SetFrame(const gfx::Rect& frame) {
    if (frame_.Set(frame)) MarkChanged();
}

void Layer::SetBoundsOrigin(gfx::Point origin) {
    if (boundsOrigin_.Set(origin)) MarkChanged();
}

void Layer::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    MarkChanged();
}

void Layer::SetOpacity(double opacity) {
    if (opacity_.Set(std::clamp(opacity, 0.0, 1.0))) MarkChanged();
}

void Layer::SetBackgroundColor(const gfx::Color& color) {
    if (background_.Set(color)) MarkChanged();
}

void Layer::SetCornerRadius(double radius) {
    if (radius == cornerRadius_) return;
    cornerRadius_ = std::max(0.0, radius);
    MarkChanged();
}

void Layer::SetMasksToBounds(bool masks) {
    if (masks == masksToBounds_) return;
    masksToBounds_ = masks;
    MarkChanged();
}

void Layer::SetMask(std::shared_ptr<Layer> mask) {
    mask_ = std::move(mask);
    MarkChanged();
}

void Layer::SetBorderWidth(double width) {
    if (width == borderWidth_) return;
    borderWidth_ = std::max(0.0, width);
    MarkChanged();
}

void Layer::SetBorderColor(const gfx::Color& color) {
    if (color == borderColor_) return;
    borderColor_ = color;
    MarkChanged();
}

void Layer::SetShadowPath(std::optional<gfx::Path> path) {
    if (path == shadowPath_) return;
    shadowPath_ = std::move(path);
    MarkChanged();
}

void Layer::SetShadowOffset(gfx::Point offset) {
    if (shadowOffset_.Set(offset)) MarkChanged();
}

void Layer::SetShadowRadius(double radius) {
    if (shadowRadius_.Set(std::max(0.0, radius))) MarkChanged();
}

void Layer::SetShadowOpacity(double opacity) {
    if (shadowOpacity_.Set(std::clamp(opacity, 0.0, 1.0))) MarkChanged();
}

void Layer::SetShadowColor(const gfx::Color& color) {
    if (shadowColor_.Set(color)) MarkChanged();
}

void Layer::SetTransform(const gfx::Transform& transform) {
    if (transform_.Set(transform)) MarkChanged();
}

void Layer::SetZPosition(double z) {
    if (z == zPosition_) return;
    zPosition_ = z;
    MarkChanged();
}

void Layer::AddSublayer(std::shared_ptr<Layer> layer) {
    InsertSublayer(std::move(layer), sublayers_.size());
}

void Layer::InsertSublayer(std::shared_ptr<Layer> layer, size_t index) {
    if (!layer || layer.get() == this) return;
    if (layer->superlayer_.lock().get() == this) {
        // Moving within this layer: index counts the list without the moved layer.
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        sublayers_.erase(it);
    } else {
        layer->RemoveFromSuperlayer();
    }
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    layer->superlayer_ = weak_from_this();
    MarkChanged();
}

// Without the sibling among the sublayers: at the bottom when below, on top when above.
void Layer::InsertSublayerNextTo(std::shared_ptr<Layer> layer, const Layer* sibling, bool above) {
    if (layer.get() == sibling) return;
    if (layer && layer->superlayer_.lock().get() == this) {
        sublayers_.erase(std::find(sublayers_.begin(), sublayers_.end(), layer));
        layer->superlayer_.reset();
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
    auto self = shared_from_this();
    auto& list = super->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superlayer_.reset();
    MarkChanged();
}

void Layer::SetNeedsDisplay() {
    MarkChanged();
}

void Layer::RemoveAllAnimations() {
    frame_.RemoveAnimation();
    boundsOrigin_.RemoveAnimation();
    opacity_.RemoveAnimation();
    background_.RemoveAnimation();
    shadowOffset_.RemoveAnimation();
    shadowRadius_.RemoveAnimation();
    shadowOpacity_.RemoveAnimation();
    shadowColor_.RemoveAnimation();
    transform_.RemoveAnimation();
    MarkChanged();
}

void Layer::DrawContent(gfx::Canvas& canvas) const {
    if (owner_) owner_->DrawLayerContent(canvas);
}

void Layer::RenderBody(gfx::Canvas& canvas, const gfx::Rect& local) const {
    // The outline is made at most once per frame: the clip, the shadow and the fill share it.
    std::optional<gfx::Path> outline;
    auto rounded = [&]() -> const gfx::Path& {
        if (!outline) outline = gfx::Path::FromRoundedRect(local, cornerRadius_);
        return *outline;
    };
    if (masksToBounds_) canvas.ClipPath(rounded());

    double shadowOpacity = shadowOpacity_.Presented();
    gfx::Color shadowColor = shadowColor_.Presented();
    if (shadowOpacity > 0 && shadowColor.a > 0) {
        canvas.DrawShadow(shadowPath_ ? *shadowPath_ : rounded(), shadowOffset_.Presented(),
                          shadowRadius_.Presented(),
                          shadowColor.WithAlpha(shadowColor.a * shadowOpacity));
    }
    gfx::Color bg = background_.Presented();
    if (bg.a > 0) {
        if (cornerRadius_ > 0) {
            canvas.FillPath(rounded(), bg);
        } else {
            canvas.FillRect(local, bg);
        }
    }

    canvas.Save();
    gfx::Point origin = boundsOrigin_.Presented();
    canvas.Translate(-origin.x, -origin.y);
    DrawContent(canvas);
    bool anyZ = std::any_of(sublayers_.begin(), sublayers_.end(),
                            [](const auto& l) { return l->zPosition_ != 0; });
    if (anyZ) {
        std::vector<const Layer*> order;
        order.reserve(sublayers_.size());
        for (const auto& l : sublayers_) order.push_back(l.get());
        std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) {
            return a->zPosition_ < b->zPosition_;
        });
        for (const Layer* l : order) l->Render(canvas);
    } else {
        for (const auto& l : sublayers_) l->Render(canvas);
    }
    canvas.Restore();

    if (borderWidth_ > 0 && borderColor_.a > 0) {
        gfx::Rect r = local.InsetBy(borderWidth_ / 2, borderWidth_ / 2);
        canvas.StrokePath(
            gfx::Path::FromRoundedRect(r, std::max(0.0, cornerRadius_ - borderWidth_ / 2)),
            borderColor_, borderWidth_);
    }
}

gfx::Rect Layer::VisualExtent() const {
    gfx::Rect frame = frame_.Presented();
    gfx::Rect local{0, 0, frame.Width(), frame.Height()};
    if (masksToBounds_) return local;
    gfx::Rect extent = local;
    gfx::Point origin = boundsOrigin_.Presented();
    if (shadowOpacity_.Presented() > 0) {
        gfx::Rect s = shadowPath_ ? shadowPath_->Bounds() : local;
        double r = shadowRadius_.Presented() * 3 + 2;
        gfx::Point o = shadowOffset_.Presented();
        extent = extent.Union(s.Offset(o.x, o.y).InsetBy(-r, -r));
    }
    for (const auto& l : sublayers_) {
        if (l->hidden_) continue;
        gfx::Rect sub = l->VisualExtent();
        gfx::Rect f = l->frame_.Presented();
        gfx::Transform t = l->transform_.Presented();
        // Map the four corners through the sublayer's transform about its centre.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (gfx::Point c :
             {sub.origin, gfx::Point{sub.MaxX(), sub.MinY()}, gfx::Point{sub.MinX(), sub.MaxY()},
              gfx::Point{sub.MaxX(), sub.MaxY()}}) {
            gfx::Point p = t.Apply({c.x - f.Width() / 2, c.y - f.Height() / 2});
            p = {p.x + f.MidX() - origin.x, p.y + f.MidY() - origin.y};
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        extent = extent.Union({x0, y0, x1 - x0, y1 - y0});
    }
    if (borderWidth_ > 0) extent = extent.Union(local);
    return extent;
}

void Layer::Render(gfx::Canvas& canvas) const {
    if (hidden_) return;
    double opacity = opacity_.Presented();
    if (opacity <= 0.001) return;
    gfx::Rect frame = frame_.Presented();
    gfx::Transform t = transform_.Presented();
    cairo_t* cr = canvas.Cairo();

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
    gfx::Rect local{0, 0, frame.Width(), frame.Height()};

    bool group = opacity < 1 || mask_;
    if (group) {
        // A group is as big as the clip: keep it to what this layer can draw.
        gfx::Rect e = VisualExtent().InsetBy(-1, -1);
        cairo_save(cr);
        canvas.ClipRect(e);
        cairo_push_group(cr);
    }
    RenderBody(canvas, local);
    if (group) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        if (mask_) {
            cairo_push_group(cr);
            mask_->Render(canvas);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            if (opacity < 1) cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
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
    canvas.Restore();
}

}  // namespace ui
