/*
 * Shows content in a rounded panel whose arrow points at a source rectangle. BuildContainer
 * creates the panel and its shadow, and LayoutContainer then gathers the source, the usable area
 * and the content size, lets Place choose side, frame and tip, and applies the result. Each layout
 * pass repeats this, so changing the source only needs to request layout. The panel's frame
 * includes the arrow's strip, and the content gets what Body leaves.
 */
#include "platform/ui/PopoverPresentationController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

using Popover = PopoverPresentationController;

bool Vertical(PopoverArrowDirection d) {
    return d == kArrowUp || d == kArrowDown;
}

// The rounded panel with its arrow, in the chrome colour; the content sits in it without the
// arrow's strip.
class PanelView : public View {
  public:
    // `tip` is in the panel's own coordinates. Layout calls this on every pass, so an unchanged
    // arrow skips the redraw.
    void SetArrow(PopoverArrowDirection arrow, gfx::Point tip) {
        if (arrow == arrow_ && tip == tip_) return;
        arrow_ = arrow;
        tip_ = tip;
        SetNeedsDisplay();
    }
    // The bounds, moved to a zero origin, less the arrow's strip. A 320 by 333 panel with kArrowUp
    // gives a body at (0, 13) of 320 by 320.
    gfx::Rect Body() const {
        gfx::Rect b = Bounds();
        b.origin = {0, 0};
        double d = Popover::kArrowDepth;
        switch (arrow_) {
            case kArrowUp:
                return {b.X(), b.Y() + d, b.Width(), b.Height() - d};
            case kArrowDown:
                return {b.X(), b.Y(), b.Width(), b.Height() - d};
            case kArrowLeft:
                return {b.X() + d, b.Y(), b.Width() - d, b.Height()};
            case kArrowRight:
                return {b.X(), b.Y(), b.Width() - d, b.Height()};
            default:
                return b;
        }
    }
    void Draw(gfx::Canvas& canvas, const gfx::Rect&) override {
        gfx::Color fill =
            Color::NamedOrMagenta("System/PopoverBackground").Resolved(Traits().style);
        gfx::Rect body = Body();
        canvas.FillPath(gfx::Path::FromRoundedRect(body, Popover::kCornerRadius), fill);
        if (arrow_ == kArrowUnknown) return;
        // The base reaches one point into the body so no seam shows.
        double h = Popover::kArrowWidth / 2;
        gfx::Path arrow;
        switch (arrow_) {
            case kArrowUp:
                arrow.MoveTo({tip_.x - h, body.MinY() + 1});
                arrow.LineTo(tip_);
                arrow.LineTo({tip_.x + h, body.MinY() + 1});
                break;
            case kArrowDown:
                arrow.MoveTo({tip_.x - h, body.MaxY() - 1});
                arrow.LineTo(tip_);
                arrow.LineTo({tip_.x + h, body.MaxY() - 1});
                break;
            case kArrowLeft:
                arrow.MoveTo({body.MinX() + 1, tip_.y - h});
                arrow.LineTo(tip_);
                arrow.LineTo({body.MinX() + 1, tip_.y + h});
                break;
            default:
                arrow.MoveTo({body.MaxX() - 1, tip_.y - h});
                arrow.LineTo(tip_);
                arrow.LineTo({body.MaxX() - 1, tip_.y + h});
                break;
        }
        arrow.Close();
        canvas.FillPath(arrow, fill);
    }

  private:
    PopoverArrowDirection arrow_ = kArrowUnknown;
    gfx::Point tip_;
};

}  // namespace

void Popover::SetSourceView(const std::shared_ptr<View>& view) {
    source_ = view;
    if (auto c = ContainerView()) c->SetNeedsLayout();
}

void Popover::SetSourceRect(std::optional<gfx::Rect> rect) {
    sourceRect_ = rect;
    if (auto c = ContainerView()) c->SetNeedsLayout();
}

bool Popover::ShouldAdaptToSheet(const TraitCollection& traits) {
    // Tested before the width, so a popover without a source becomes a sheet on a regular width
    // too. The source is held weakly, and one that was destroyed counts as missing.
    if (!SourceView()) return true;
    if (traits.horizontalSizeClass != SizeClass::kCompact) return false;
    auto d = Delegate();
    return !d || d->AdaptivePresentationStyle(*this, traits) != ModalPresentationStyle::kNone;
}

// Tries three things in turn: the first permitted side with enough room, then an overlapping panel
// if allowed, then a shrunken one. For an area from (10, 10) to (410, 610), a source at (200, 500)
// of 40 by 20 and 320 by 320 content, below offers 90 points but 333 are needed; above offers 490,
// so kArrowDown wins with the panel at (60, 167) and the tip at (220, 500).
Popover::Placement Popover::Place(const gfx::Rect& area, const gfx::Rect& src,
                                  gfx::Size content) const {
    const PopoverArrowDirection order[] = {kArrowUp, kArrowDown, kArrowLeft, kArrowRight};
    // A mask without any known direction counts as all of them, so the fallback below always finds
    // a side.
    uint32_t permitted = permitted_ & kArrowAny ? permitted_ & kArrowAny : kArrowAny;
    auto panelSize = [&](PopoverArrowDirection d, gfx::Size c) {
        return Vertical(d) ? gfx::Size{c.width, c.height + kArrowDepth}
                           : gfx::Size{c.width + kArrowDepth, c.height};
    };
    // Free space between the source and the area's edge on the side where the panel would go,
    // which is opposite to the arrow's name.
    auto room = [&](PopoverArrowDirection d) {
        switch (d) {
            case kArrowUp:
                return area.MaxY() - src.MaxY();
            case kArrowDown:
                return src.MinY() - area.MinY();
            case kArrowLeft:
                return area.MaxX() - src.MaxX();
            default:
                return src.MinX() - area.MinX();
        }
    };
    auto fits = [&](PopoverArrowDirection d) {
        gfx::Size s = panelSize(d, content);
        return Vertical(d) ? s.height <= room(d) && s.width <= area.Width()
                           : s.width <= room(d) && s.height <= area.Height();
    };
    // The lower bound wins when the range is inverted, so a panel larger than the area starts at
    // its top or left edge.
    auto clamp = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    // The panel on the side of `d`, centred on the source across, clamped into the area.
    auto place = [&](PopoverArrowDirection d, gfx::Size c, bool slide) {
        gfx::Size s = panelSize(d, c);
        gfx::Rect p{{}, s};
        // On whole points, away from the source: content off the pixel grid draws blurred and
        // its scroll views cannot scroll by copy.
        if (Vertical(d)) {
            p.origin.x =
                std::round(clamp(src.MidX() - s.width / 2, area.MinX(), area.MaxX() - s.width));
            p.origin.y = d == kArrowUp ? std::ceil(src.MaxY()) : std::floor(src.MinY() - s.height);
            if (slide) p.origin.y = clamp(p.origin.y, area.MinY(), area.MaxY() - s.height);
        } else {
            p.origin.y =
                std::round(clamp(src.MidY() - s.height / 2, area.MinY(), area.MaxY() - s.height));
            p.origin.x = d == kArrowLeft ? std::ceil(src.MaxX()) : std::floor(src.MinX() - s.width);
            if (slide) p.origin.x = clamp(p.origin.x, area.MinX(), area.MaxX() - s.width);
        }
        Placement out;
        out.arrow = d;
        out.panel = p;
        // Keeps the arrow's base clear of the rounded corners: 13 + 26 / 2 = 26 points from each
        // end. For a source near the area's edge the tip stops there, even if the source's centre
        // lies further out.
        double inset = kCornerRadius + kArrowWidth / 2;
        switch (d) {
            case kArrowUp:
            case kArrowDown:
                out.tip = {clamp(src.MidX(), p.MinX() + inset, p.MaxX() - inset),
                           d == kArrowUp ? p.MinY() : p.MaxY()};
                break;
            default:
                out.tip = {d == kArrowLeft ? p.MinX() : p.MaxX(),
                           clamp(src.MidY(), p.MinY() + inset, p.MaxY() - inset)};
                break;
        }
        return out;
    };
    for (auto d : order)
        if ((permitted & d) && fits(d)) return place(d, content, false);
    if (canOverlap_) {
        for (auto d : order) {
            if (!(permitted & d)) continue;
            // Room beside the source no longer matters here; the panel only has to fit the whole
            // area, and place slides it back over the source.
            gfx::Size s = panelSize(d, content);
            if (s.width <= area.Width() && s.height <= area.Height())
                return place(d, content, true);
        }
    }
    // Nothing fits: the roomiest permitted side, the content shrunk along it.
    PopoverArrowDirection best = kArrowUnknown;
    // The strict comparison keeps the earlier direction on a tie.
    for (auto d : order)
        if ((permitted & d) && (best == kArrowUnknown || room(d) > room(best))) best = d;
    gfx::Size c = content;
    // The arrow's depth comes off the room first: 200 points leave 187 for content, while 40 would
    // leave 27 and is raised to 44.
    double main = std::max(kMinimumContent, room(best) - kArrowDepth);
    if (Vertical(best)) {
        c.height = std::min(c.height, main);
        c.width = std::min(c.width, area.Width());
    } else {
        c.width = std::min(c.width, main);
        c.height = std::min(c.height, area.Height());
    }
    return place(best, c, canOverlap_);
}

void Popover::LayoutContainer(const gfx::Rect& bounds) {
    auto vc = PresentedViewController();
    // The cast holds because BuildContainer alone sets panelView_, always to a PanelView.
    auto panel = std::static_pointer_cast<PanelView>(panelView_.lock());
    auto window = GetWindow();
    if (!vc || !panel || !window) return;
    auto source = SourceView();
    if (!source || source->GetWindow() != window) {
        if (placed_) return;  // the source is gone: stay where it was
        source = nullptr;
    }
    // A first placement without a usable source aims at an empty rectangle in the middle of the
    // bounds.
    gfx::Rect src = source ? source->ConvertRectTo(sourceRect_.value_or(source->Bounds()), nullptr)
                           : gfx::Rect{bounds.MidX(), bounds.MidY(), 0, 0};
    gfx::Rect area = bounds.Inset(window->WindowSafeAreaInsets()).InsetBy(kMargin, kMargin);
    gfx::Size content = vc->PreferredContentSize();
    // A controller that states no preferred size gets 320 by 320.
    if (content.IsEmpty()) content = kDefaultContentSize;
    Placement p = Place(area, src, content);
    placed_ = true;
    arrow_ = p.arrow;
    panel_ = p.panel;
    tip_ = p.tip;
    // Place works in window coordinates and its result is used directly as a frame, so the
    // container's origin must match the window's.
    panel->SetFrame(p.panel);
    // From window to panel coordinates: tip (220, 500) in a panel at (60, 167) becomes (160, 333).
    panel->SetArrow(p.arrow, {p.tip.x - p.panel.X(), p.tip.y - p.panel.Y()});
    // Must follow SetFrame and SetArrow, as Body reads both the bounds and the arrow. The shadow
    // path and the content share this rectangle, so the shadow leaves out the arrow.
    gfx::Rect body = panel->Body();
    panel->GetLayer().SetShadowPath(gfx::Path::FromRoundedRect(body, kCornerRadius));
    vc->GetView()->SetFrame(body);
}

void Popover::BuildContainer(View& container, View& content) {
    // A new container has had no placement yet; without this, a missing source would make
    // LayoutContainer return and leave the new panel without a frame.
    placed_ = false;
    auto panel = View::Make<PanelView>();
    panel->SetAccessibilityIdentifier("PopoverPanel");
    Layer& l = panel->GetLayer();
    l.SetShadowColor(gfx::Color::Black());
    l.SetShadowOpacity(0.2);
    l.SetShadowRadius(12);
    l.SetShadowOffset({0, 4});
    container.AddSubview(panel);
    // The content is clipped to the panel's radius so its corners do not paint over the rounded
    // ones.
    content.SetClipsToBounds(true);
    content.GetLayer().SetCornerRadius(kCornerRadius);
    panel->AddSubview(content.SharedFromThis());
    panelView_ = panel;
}

void Popover::AnimateIn(std::function<void()> done) {
    auto panel = panelView_.lock();
    // The starting scale and alpha are set outside the animation, which then runs from them to
    // full size and opacity over 0.2 seconds.
    if (panel) panel->SetTransform(gfx::Transform::Scale(0.95, 0.95));
    ContainerView()->SetAlpha(0);
    Animator::Animate(
        0.2, 0, AnimationCurve::kEaseOut,
        [container = ContainerView(), panel] {
            container->SetAlpha(1);
            if (panel) panel->SetTransform(gfx::Transform());
        },
        [done = std::move(done)](bool) { done(); });
}

void Popover::TouchBeganOutside() {
    DismissByUser(true);
}

void Popover::DidDismissByUser() {
    if (auto d = Delegate()) d->PopoverDidDismiss(*this);
}

}  // namespace ui
