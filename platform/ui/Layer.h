#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/render/Path.h"
#include "platform/render/Rect.h"
#include "platform/render/Transform.h"
#include "platform/ui/Animatable.h"

namespace ui {

class DamageTracker;
class View;

// A drawn rectangle with corner radius, border, shadow, opacity, transform and sublayers. Every
// view has one (its content is drawn by the view); free layers are added as sublayers. Frames are
// in the superlayer's coordinates; the transform applies about the layer's centre.
class Layer : public std::enable_shared_from_this<Layer> {
  public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry (animatable: frame).
    gfx::Rect Frame() const { return frame_.Model(); }
    gfx::Rect PresentedFrame() const { return frame_.Presented(); }
    void SetFrame(const gfx::Rect& frame);
    // Bounds: origin is the scroll offset of the content (animatable), size the frame's size.
    gfx::Rect Bounds() const { return {boundsOrigin_.Model(), frame_.Model().size}; }
    gfx::Point PresentedBoundsOrigin() const { return boundsOrigin_.Presented(); }
    void SetBoundsOrigin(gfx::Point origin);
    // The content moves as a whole when the bounds origin changes (a clipping scroll view with
    // an opaque background): the next frame may move the pixels already drawn instead of
    // drawing them again (DamageTracker::ApplyScrolls).
    void SetScrollsByCopy(bool copy) { scrollsByCopy_ = copy; }

    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden);
    double Opacity() const { return opacity_.Model(); }
    double PresentedOpacity() const { return opacity_.Presented(); }
    void SetOpacity(double opacity);
    gfx::Color BackgroundColor() const { return background_.Model(); }
    gfx::Color PresentedBackgroundColor() const { return background_.Presented(); }
    void SetBackgroundColor(const gfx::Color& color);
    double CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(double radius);
    bool MasksToBounds() const { return masksToBounds_; }
    void SetMasksToBounds(bool masks);
    // The mask's alpha clips this layer (its frame is in this layer's coordinates).
    std::shared_ptr<Layer> Mask() const { return mask_; }
    void SetMask(std::shared_ptr<Layer> mask);
    double BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(double width);
    gfx::Color BorderColor() const { return borderColor_; }
    void SetBorderColor(const gfx::Color& color);

    // Shadow, drawn behind the content. Without a shadow path the rounded bounds are used.
    // (animatable: shadow path, see Shown).
    const std::optional<gfx::Path>& ShadowPath() const { return shadowPath_.Model(); }
    void SetShadowPath(std::optional<gfx::Path> path);
    gfx::Point ShadowOffset() const { return shadowOffset_.Model(); }
    gfx::Point PresentedShadowOffset() const { return shadowOffset_.Presented(); }
    void SetShadowOffset(gfx::Point offset);
    double ShadowRadius() const { return shadowRadius_.Model(); }
    void SetShadowRadius(double radius);
    double ShadowOpacity() const { return shadowOpacity_.Model(); }
    double PresentedShadowOpacity() const { return shadowOpacity_.Presented(); }
    void SetShadowOpacity(double opacity);
    gfx::Color ShadowColor() const { return shadowColor_.Model(); }
    void SetShadowColor(const gfx::Color& color);

    gfx::Transform Transform() const { return transform_.Model(); }
    gfx::Transform PresentedTransform() const { return transform_.Presented(); }
    void SetTransform(const gfx::Transform& transform);
    // Drawing order among siblings: higher is in front; equal keeps insertion order.
    double ZPosition() const { return zPosition_; }
    void SetZPosition(double z);

    // Tree.
    const std::vector<std::shared_ptr<Layer>>& Sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> Superlayer() const { return superlayer_.lock(); }
    void AddSublayer(std::shared_ptr<Layer> layer);
    void InsertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void InsertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
    void InsertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
    void RemoveFromSuperlayer();

    // The view whose content this layer draws (null for free layers).
    View* OwningView() const { return owner_; }

    // The content changed: its extent is redrawn with the next frame.
    void SetNeedsDisplay();
    // Only `rect` (this layer's coordinates, origin at its top left) of the content changed:
    // only it is redrawn.
    void SetNeedsDisplay(const gfx::Rect& rect);
    void RemoveAllAnimations();
    bool IsAnimating() const;
    // Moved by hand on whole device pixels (a page under the user's fingers): while set, its
    // subtree gets its bitmap in the first frame that draws it rather than the second, since
    // the frames after show it at the same sub-pixel phase.
    void SetDragged(bool dragged);
    bool IsDragged() const { return dragged_; }
    // Likely to be redrawn as it is soon (a keypad's key beside one pressed, a key fading): its
    // subtree's bitmap is made at idle (Window::RenderIdle). A change of its look leaves it
    // stale as usual; a later idle makes it again.
    void SetCachedAtIdle(bool cached) { cachedAtIdle_ = cached; }
    bool IsCachedAtIdle() const { return cachedAtIdle_; }
    // Makes the subtree's bitmap as a frame drawing its origin at `origin` (device pixels of the
    // target, whose bounds are `target`) at `scale` would, unless it has a good one. Only where it
    // fits the layer cache's budget without dropping another. False when nothing was made.
    bool MakeIdleBitmap(double scale, gfx::Point origin, const gfx::Rect& target) const;

    // What one drawing pass skips and reuses. Options reach the whole subtree.
    struct RenderOptions {
        // Where drawing is needed (device pixels of the target; null: everywhere): layers
        // wholly outside are skipped. A band of a frame (gfx::BandPainter) has its own part.
        const std::vector<gfx::Rect>* deviceRegion = nullptr;
        // Costly subtrees are composited from their bitmaps (LayerCache) where those show
        // exactly what drawing them would.
        bool caching = false;
        // With caching: the frame this drawing belongs to (its bands share it; a bitmap is made
        // for a look drawn in an earlier frame too), the part of the target it redraws and the
        // target's bounds (device pixels).
        uint64_t frame = 0;
        const std::vector<gfx::Rect>* frameRegion = nullptr;
        gfx::Rect frameBounds{};
        // A layer whose background is known to be covered by what is drawn over it.
        const Layer* skipBackgroundOf = nullptr;
        // The opacity of a layer above that draws nothing but this one layer: applied here
        // instead of through a group of its own (reaches one layer only).
        double outerOpacity = 1;
        // Whole device pixels of `coveredOn` that layers drawn later in this frame cover with
        // opaque pixels: this layer's shadow and background need not be drawn there. Reaches
        // one layer only.
        gfx::Rect coveredAbove{};
        const cairo_t* coveredOn = nullptr;
    };
    // Draws this layer and its sublayers with the layer's frame origin at the canvas origin's
    // frame position (the canvas is in the superlayer's coordinates).
    void Render(gfx::Canvas& canvas) const;
    void Render(gfx::Canvas& canvas, const RenderOptions& options) const;
    // A number for RenderOptions::frame, new at every call.
    static uint64_t NewFrame();

    // Everything this layer and its sublayers may draw (shadows included), in its own
    // coordinates (presented values).
    gfx::Rect VisualExtent() const;
    // While one lives, nothing moves but through a layer's changes (no clock step): visual
    // extents are worked out once per layer and kept until a layer changes. A frame asks for
    // the extent of every layer it passes, each one walking its whole subtree.
    class ExtentScope {
      public:
        ExtentScope();
        ~ExtentScope();
        ExtentScope(const ExtentScope&) = delete;
        ExtentScope& operator=(const ExtentScope&) = delete;

      private:
        uint64_t outer_;
    };
    // The visual extent in the coordinates of the tree's root layer (a window's: window
    // coordinates), through every transform and clip above; empty when not drawn.
    gfx::Rect ExtentInRoot() const;
    // A rectangle of this layer's coordinates in the root's, clipped as drawing clips it.
    gfx::Rect RectInRoot(gfx::Rect r) const;
    // Where the layer's own content may draw, in its bounds coordinates.
    virtual gfx::Rect ContentExtent() const;

    // Counts changes of this subtree's look, apart from moving or fading it as a whole; a cached
    // bitmap of the subtree is good while it stays the same.
    uint64_t LookVersion() const { return lookVersion_; }

  protected:
    // The layer's own content, in its bounds coordinates (after background, before sublayers).
    virtual void DrawContent(gfx::Canvas& canvas) const;
    // An animation of the content runs (a shape's path); RemoveAllAnimations ends it.
    virtual bool ContentIsAnimating() const { return false; }
    virtual void RemoveContentAnimations() {}
    // An outline as drawn at this moment, such as a shadow path or a shape's path, set for the
    // layer's size at rest (a mask's: the masked layer's): while the path animates between two
    // paths of the same elements (a rounded rectangle resized), each point moves in step with
    // the animation; while only the size runs (a path whose elements changed, or one set
    // outside the animation), the path as set is scaled by that size now over the size at rest.
    gfx::Path Shown(const Animatable<gfx::Path>& path) const;
    template <typename T>
    void Change(Animatable<T>& property, const T& value, bool moveOnly);

    // Every change that can alter pixels calls this before it takes effect: the layer's extent
    // as drawn is damaged, the extent after the change is damaged with the next frame, and
    // cached bitmaps of the changed subtrees are dropped. `moveOnly`: the change moves or fades
    // the layer as a whole, so its own cached bitmap stays good.
    void WillChange(bool moveOnly = false);

  private:
    friend class DamageTracker;
    friend class View;
    void RenderBody(gfx::Canvas& canvas, const gfx::Rect& bounds,
                    const RenderOptions& options) const;
    void RenderGroup(gfx::Canvas& canvas, const gfx::Rect& local, double opacity,
                     const RenderOptions& options) const;
    // A sublayer with an opaque, square background covers all of `local` (its frame shifted by
    // `scroll`, the bounds origin as drawn): this layer's own background would not show.
    bool CoveredBySublayer(const gfx::Rect& local, gfx::Point scroll,
                           const RenderOptions& options) const;
    // A rectangle that this layer, drawn now, covers with opaque pixels of its own background or
    // of its sublayers' down `depth` levels, in its own coordinates (empty when none is known).
    gfx::Rect OpaqueCover(const RenderOptions& options, double scale, int depth) const;
    // Composites the subtree from its bitmap where that shows exactly what drawing it would
    // (LayerCache); false: draw it.
    bool Composite(gfx::Canvas& canvas, double opacity, const RenderOptions& options) const;
    // Where the subtree's bitmap lies: the whole device pixels its extent covers, relative to the
    // origin's whole pixel, when its origin is drawn at that sub-pixel phase, at `scale` pixels a
    // point.
    struct BitmapPlace {
        double scale, phaseX, phaseY;
        int x0, y0, x1, y1;
        size_t Bytes() const;
        // With the origin's whole pixel at (wholeX, wholeY), within `target` (device pixels;
        // empty: anywhere).
        bool Inside(double wholeX, double wholeY, const gfx::Rect& target) const;
    };
    BitmapPlace PlaceAt(double scale, double phaseX, double phaseY) const;
    // Draws the subtree into a new bitmap there and keeps it in the layer cache (false when it
    // is not kept).
    bool MakeBitmap(const BitmapPlace& place) const;
    gfx::Rect WorkOutVisualExtent() const;
    bool IsCostly() const;
    // Dragged, or moved by an animation of its own or of a layer above (not resized).
    bool IsMovedAsAWhole() const;
    // It draws nothing of its own and has one visible sublayer: its opacity can go to that one.
    bool OnlyPassesOpacity() const;
    // Sublayers back to front: by z-position, equal ones in insertion order.
    std::vector<const Layer*> SublayersInDrawingOrder() const;
    void InsertSublayerNextTo(std::shared_ptr<Layer> layer, const Layer* sibling, bool above);
    // The layer drawing this one: its superlayer, or the layer it masks.
    Layer* Parent() const;
    DamageTracker* Tracker() const;
    // Maps a rectangle of this layer's coordinates into its parent's (presented values).
    gfx::Rect ToParent(const gfx::Rect& r) const;
    // The shadow path as drawn now (see Shown); none without one.
    std::optional<gfx::Path> ShownShadowPath() const;
    // An animation of this layer changes its own look, not only where it is or its opacity.
    bool LookIsAnimating() const;
    // Counts a change of the look of every subtree this layer is in (and its own, unless it only
    // moves or fades).
    void TouchLook(bool moveOnly);

    Animatable<gfx::Rect> frame_;
    Animatable<gfx::Point> boundsOrigin_;
    bool hidden_ = false;
    Animatable<double> opacity_{1.0};
    Animatable<gfx::Color> background_{gfx::Color::Clear()};
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    std::shared_ptr<Layer> mask_;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::Black();
    Animatable<std::optional<gfx::Path>> shadowPath_;
    Animatable<gfx::Point> shadowOffset_{gfx::Point{0, -3}};
    Animatable<double> shadowRadius_{3.0};
    Animatable<double> shadowOpacity_{0.0};
    Animatable<gfx::Color> shadowColor_{gfx::Color::Black()};
    Animatable<gfx::Transform> transform_;
    double zPosition_ = 0;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    // The same, for the walks up the tree every frame makes without a lock each step.
    Layer* parent_ = nullptr;
    Layer* maskOf_ = nullptr;
    View* owner_ = nullptr;

    // Damage bookkeeping (see DamageTracker): set on a window's root layer; the tracker this
    // layer waits in for its after-change extent; the extent drawn at the last animation frame.
    DamageTracker* rootTracker_ = nullptr;
    DamageTracker* pendingIn_ = nullptr;
    bool scrollsByCopy_ = false;
    bool dragged_ = false;
    bool cachedAtIdle_ = false;
    bool animationListed_ = false;
    std::optional<gfx::Rect> animatedExtent_;
    uint64_t lookVersion_ = 1;
    // A subtree gets its bitmap when a second frame draws it with the same look at the same
    // scale and sub-pixel phase: what the last frame that drew it drew.
    mutable uint64_t drawnVersion_ = 0, drawnFrame_ = 0;
    mutable double drawnScale_ = 0, drawnPhaseX_ = -1, drawnPhaseY_ = -1;
    // Its last drawing drew no content of its own, only background and sublayers (a plain view);
    // unknown, so false, until it is drawn.
    mutable bool drewNoContent_ = false;
    // The visual extent, good while an ExtentScope is open and no layer changed since.
    mutable uint64_t extentOf_ = 0;
    mutable gfx::Rect extent_;
};

}  // namespace ui
