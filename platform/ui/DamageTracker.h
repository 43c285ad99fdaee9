#pragma once

#include <memory>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Point.h"
#include "platform/ui/DamageRegion.h"

namespace ui {

class Layer;

// Collects what a window must redraw, in window coordinates, from presented values.
//
// A layer about to change reports its extent as drawn (damaged at once) and waits here until the
// next frame, when its extent after the change is damaged too (Fold). A layer inside one that
// already waits adds nothing: the outer extents hold it as drawn and as it ends. A layer with a
// running animation damages, every frame, its extent at the previous frame and at this one, until
// the frame after its animations end. Subtrees of changed and animating layers lose their cached
// bitmaps (Layer::LookVersion).
class DamageTracker {
  public:
    explicit DamageTracker(Layer& root);
    ~DamageTracker();
    DamageTracker(const DamageTracker&) = delete;
    DamageTracker& operator=(const DamageTracker&) = delete;

    void SetScale(double scale) { region_.SetScale(scale); }
    // A rectangle in window coordinates.
    void Add(const gfx::Rect& rect) { region_.Add(rect); }
    // A resize, a new scale or a new appearance: the whole window.
    void AddAll();

    // Damages the after-change extents of the changed layers and this frame's extents of the
    // animating ones, at the clock's current time.
    void Fold();
    // Fold(), then the damage so far, clipped to the root's bounds; the region empties.
    DamageRegion Take();
    // Fold(), then whether anything is damaged or scrolled.
    bool HasDamage();
    // The frame's scrolls by copy (Layer::SetScrollsByCopy): moves their drawn pixels within
    // `frame` (the previous frame, drawn with the window's origin at the canvas origin) and adds
    // to `render` what must still be drawn: the uncovered strips, what was damaged inside at
    // both places, and what is drawn over the layer. A scroll that cannot be copied is added to
    // `render` whole. Returns the moved areas (window coordinates).
    DamageRegion ApplyScrolls(gfx::Canvas& frame, DamageRegion& render);
    const DamageRegion& Pending() const { return region_; }

    // Whether `layer`'s extent as drawn is damaged already: it, or a layer it lies in, changed
    // since the last Fold.
    bool HasDrawnExtentOf(const Layer& layer) const;
    // For layers: a change is coming (see Layer::WillChange); an animation started.
    void LayerWillChange(Layer& layer);
    static void LayerStartedAnimating(Layer& layer);
    // A layer that scrolls by copy moved its bounds origin from `from` (the origin drawn last).
    void LayerScrolled(Layer& layer, gfx::Point from);

  private:
    struct Scroll {
        std::weak_ptr<Layer> layer;
        gfx::Point from;
    };
    gfx::Rect RootBounds() const;
    bool MoveScrolled(gfx::Canvas& frame, const Layer& layer, gfx::Point from, DamageRegion& render,
                      DamageRegion& moved) const;
    bool IsScrolled(const Layer* layer) const;
    // The parts of `area` (window coordinates) in the rounded corners of `layer`.
    static std::vector<gfx::Rect> CornersIn(const Layer& layer, const gfx::Rect& area);
    // Whether everything drawn behind `layer` within `area` is one colour that stays put.
    static bool HasPlainBackdrop(const Layer& layer, const gfx::Rect& area);

    Layer* root_;
    DamageRegion region_;
    std::vector<std::weak_ptr<Layer>> pending_;
    std::vector<Scroll> scrolls_;
    size_t compactAt_ = 256;
};

}  // namespace ui
