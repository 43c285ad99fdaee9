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

typedef struct _cairo_matrix cairo_matrix_t;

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
    const std::optional<gfx::Path>& ShadowPath() const { return shadowPath_; }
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
    // The content follows the layer's new size (text laid out in its bounds): redrawn, and while
    // an animation runs the size, a change of geometry as an outline that follows the size is.
    void SetNeedsDisplayForSize();
    void RemoveAllAnimations();
    bool IsAnimating() const;
    // Moved by hand (a page under the user's fingers): while set, its subtree is composited from
    // bitmaps made whole, as when an animation moves it, instead of being drawn every frame.
    // Clearing it redraws its extent, so the frame after shows it exactly.
    void SetDragged(bool dragged);
    bool IsDragged() const { return dragged_; }
    // Likely to be moved or faded soon (a keypad's key): its subtree's bitmap is made at idle
    // (Window::RenderIdle), so the first frame of such an animation composites it instead of
    // drawing it. A change of its look leaves it stale as usual; a later idle makes it again.
    void SetCachedAtIdle(bool cached) { cachedAtIdle_ = cached; }
    bool IsCachedAtIdle() const { return cachedAtIdle_; }
    // Makes the subtree's bitmap as a frame drawing its origin at `origin` (device pixels of the
    // target) at `scale` would, unless it has a good one. Only where it fits the layer cache's
    // budget without dropping another. False when nothing was made.
    bool MakeIdleBitmap(double scale, gfx::Point origin) const;

    // What one drawing pass skips and reuses: `deviceRegion` (device pixels of the target, null
    // for everything) is where drawing is needed, layers wholly outside it are skipped; with
    // `caching`, costly subtrees are composited from their cached bitmaps (LayerCache).
    // Options reach the whole subtree.
    struct RenderOptions {
        const std::vector<gfx::Rect>* deviceRegion = nullptr;
        bool caching = false;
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

    // Every change that can alter pixels calls this before it takes effect: the layer's extent
    // as drawn is damaged, the extent after the change is damaged with the next frame, and
    // cached bitmaps of the changed subtrees are dropped. `moveOnly`: the change moves or fades
    // the layer as a whole, so its own cached bitmap stays good.
    // `geometry`: the change is to where or how large something is (a frame, or an outline,
    // offset or blur that follows a size); made under an animation, a bitmap of the subtree at
    // another size still shows it, stretched.
    void WillChange(bool moveOnly = false, bool geometry = false);
    // An outline that follows the layer's size changes (a shadow path, a corner radius, a
    // shape's path).
    void WillReshape();
    // The outline its content is drawn along, when it has one (a shape's path).
    virtual const gfx::Path* ContentOutline() const { return nullptr; }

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
    // `stretched`: the bitmap shows the subtree as it rests after its animations (at its model
    // size), and `rest` maps it onto the canvas. `earlier`: with `stretched`, the bitmap is
    // instead the one of its look at an earlier size, found good by the caller; nothing is made.
    bool RenderCached(gfx::Canvas& canvas, double opacity, const RenderOptions& options,
                      const cairo_matrix_t* rest, bool stretched = false,
                      bool earlier = false) const;
    // Draws the subtree into a new bitmap of device pixels [x0, x1) × [y0, y1), its origin at
    // the sub-pixel phase given, and stores it in the layer cache (false when it is not kept).
    struct BitmapPlace {
        double scale, phaseX, phaseY;
        int x0, y0, x1, y1;
    };
    bool MakeBitmap(const BitmapPlace& place, uint64_t version, bool rest, bool cut) const;
    // Condenses what the paint version leaves out, as presented: the sizes, places and outlines
    // in the subtree (its own size, not its place). Two equal prints at one paint version are
    // one look.
    uint64_t GeometryPrint() const;
    gfx::Rect WorkOutVisualExtent() const;
    // Its frame's size runs through an animation.
    bool IsResizing() const;
    // This layer or one it is drawn in moves, scales or scrolls under a running animation, or is
    // dragged.
    bool IsMovedByAnimation() const;
    bool IsCostly() const;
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
    template <typename T>
    void Change(Animatable<T>& property, const T& value, bool moveOnly, bool geometry = false);
    // An animation of this layer changes its own look, not only where it is or its opacity.
    bool LookIsAnimating() const;
    // Its running animations change nothing but its geometry (frame, shadow offset and blur).
    bool OnlyGeometryAnimates() const;
    // Counts a change of the look of every subtree this layer is in (and its own, unless it only
    // moves or fades). `progress`: an animation's step, which leaves the look at rest alone.
    // `geometry`: a change of geometry made by an animation, which leaves the paint version.
    void TouchLook(bool moveOnly, bool progress = false, bool geometry = false);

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
    std::optional<gfx::Path> shadowPath_;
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
    // At the last frame, an animation of more than its geometry ran (DamageTracker::Fold).
    bool paintAnimated_ = false;
    std::optional<gfx::Rect> animatedExtent_;
    uint64_t lookVersion_ = 1;
    // The same, without the steps of animations: the look the subtree will have at rest.
    uint64_t restVersion_ = 1;
    // The same, without changes of geometry made by animations: a bitmap made at another size
    // shows the subtree stretched while this stays.
    uint64_t paintVersion_ = 1;
    // A subtree is cached on its second draw at the same look and sub-pixel phase, not on its
    // first.
    mutable uint64_t drawnVersion_ = 0;
    mutable double drawnPhaseX_ = -1, drawnPhaseY_ = -1;
    // Its last drawing drew no content of its own, only background and sublayers (a plain view);
    // unknown, so false, until it is drawn.
    mutable bool drewNoContent_ = false;
    // The visual extent, good while an ExtentScope is open and no layer changed since.
    mutable uint64_t extentOf_ = 0;
    mutable gfx::Rect extent_;
};

}  // namespace ui
