#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"
#include "platform/ui/layout/LayoutAnchor.h"
#include "platform/ui/layout/LayoutAxis.h"
#include "platform/ui/layout/LayoutPriority.h"
#include "platform/ui/layout/Solver.h"
#include "platform/ui/layout/Variable.h"

namespace ui {

class LayoutConstraint;
class LayoutEngine;
class LayoutGuide;

// Anything constraints can attach to: a view (the view class derives from this and overrides
// the virtual functions) or a layout guide. Solved as four variables in window coordinates;
// the engine hands each constraint-placed item its frame through ApplyLayoutFrame.
class LayoutItem {
  public:
    static constexpr double kNoIntrinsicMetric = -1.0;

    LayoutItem();
    virtual ~LayoutItem();
    LayoutItem(const LayoutItem&) = delete;
    LayoutItem& operator=(const LayoutItem&) = delete;

    // --- what a view tells the layout -----------------------------------------------------

    // Superview for a view, owning view for a guide; nullptr for the window's root.
    virtual LayoutItem* LayoutParent() const = 0;
    // Subviews, back to front. Guides are not children; the engine reaches them itself.
    virtual void ForEachLayoutChild(const std::function<void(LayoutItem&)>& fn) const;
    // True: placed by its frame (set by code), which the solver takes as fixed. False: placed
    // by constraints.
    virtual bool TranslatesFrameIntoConstraints() const { return false; }
    virtual gfx::Rect FrameInParent() const = 0;
    // Called only when the solved frame differs from the one applied last time, or when
    // ReapplyLayoutFrame or ReturnsToSolvedFrame asks for it (a view moved by code does).
    virtual void ApplyLayoutFrame(const gfx::Rect& frameInParent) = 0;
    // Asked at a pass for an item whose solved frame did not move: true applies it anyway.
    virtual bool ReturnsToSolvedFrame() const { return false; }
    // Asked of the root: the caller is inside an animation block, so a pass run now animates
    // the frames it hands over (and takes items moved by code back).
    virtual bool InAnimationBlock() const { return false; }
    // kNoIntrinsicMetric in a dimension that has none.
    virtual gfx::Size IntrinsicContentSize() const;
    // Default: the window's insets where this item overlaps them (all of them for the root).
    virtual gfx::Insets SafeAreaInsets() const;
    // Hooks of the passes: constraints may be switched and constants changed in both.
    virtual void UpdateConstraints() {}
    virtual void LayoutSubviews() {}
    // What a pass calls for an item that asked for the hook; a view adds its controller's
    // hooks around its own.
    virtual void RunUpdateConstraintsHooks() { UpdateConstraints(); }
    virtual void RunLayoutSubviewsHooks() { LayoutSubviews(); }

    // --- anchors --------------------------------------------------------------------------

    LayoutAnchor LeadingAnchor() { return {this, LayoutAttribute::kLeading}; }
    LayoutAnchor TrailingAnchor() { return {this, LayoutAttribute::kTrailing}; }
    LayoutAnchor LeftAnchor() { return {this, LayoutAttribute::kLeft}; }
    LayoutAnchor RightAnchor() { return {this, LayoutAttribute::kRight}; }
    LayoutAnchor TopAnchor() { return {this, LayoutAttribute::kTop}; }
    LayoutAnchor BottomAnchor() { return {this, LayoutAttribute::kBottom}; }
    LayoutAnchor WidthAnchor() { return {this, LayoutAttribute::kWidth}; }
    LayoutAnchor HeightAnchor() { return {this, LayoutAttribute::kHeight}; }
    LayoutAnchor CenterXAnchor() { return {this, LayoutAttribute::kCenterX}; }
    LayoutAnchor CenterYAnchor() { return {this, LayoutAttribute::kCenterY}; }

    // --- guides ---------------------------------------------------------------------------

    void AddLayoutGuide(std::shared_ptr<LayoutGuide> guide);
    void RemoveLayoutGuide(const LayoutGuide& guide);
    const std::vector<std::shared_ptr<LayoutGuide>>& LayoutGuides() const { return guides_; }
    // This item's rectangle inset by SafeAreaInsets(); made on first use.
    LayoutGuide& SafeAreaLayoutGuide();

    // --- content size ---------------------------------------------------------------------

    LayoutPriority ContentHuggingPriority(LayoutAxis axis) const;
    void SetContentHuggingPriority(LayoutPriority priority, LayoutAxis axis);
    LayoutPriority ContentCompressionResistancePriority(LayoutAxis axis) const;
    void SetContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis);
    // Makes the next pass read IntrinsicContentSize() again.
    void InvalidateIntrinsicContentSize();

    // Smallest height (at fitting-size priority) of this item and its subtree at the given
    // width, solved apart from the window.
    gfx::Size SystemLayoutSizeFitting(double width);

    // --- passes ---------------------------------------------------------------------------

    void SetNeedsUpdateConstraints();
    void SetNeedsLayout();
    // A frame-placed view calls this when code set its frame, so that items constrained to it
    // follow at the next pass.
    void FrameDidChange();
    // The next pass hands a constraint-placed item its solved frame even when the solution did
    // not move, so a view slid away by code returns to its constrained place.
    void ReapplyLayoutFrame();
    // While frozen, passes solve this item and its subtree as usual but hand them no frames:
    // they stay where they are (a view on its way out keeps its look while the layout around it
    // moves on). Unfrozen, the next pass hands over the frames solved then.
    void SetFramesFrozen(bool frozen);
    bool FramesFrozen() const { return framesFrozen_; }
    // Runs the window's pending passes now; outside a window, the hooks of this subtree.
    void LayoutIfNeeded();
    // Update-constraints hooks of this subtree that are pending, top-down, without solving.
    void UpdateConstraintsIfNeeded();
    bool NeedsUpdateConstraints() const { return needsUpdateConstraints_; }
    bool NeedsLayout() const { return needsLayout_; }

    // --- tree changes; the view hierarchy calls these -------------------------------------

    // After the item (with its subtree) got a new parent: constraints activated while it was
    // outside any window join the window's engine.
    void DidMoveToLayoutParent();
    // Before it leaves its parent: constraints within the subtree wait for the next window,
    // constraints to items outside it are deactivated.
    void WillMoveFromLayoutParent();

    // The engine of the window this item is in, if any.
    LayoutEngine* Engine() const;

    // Constraints naming this item, active or not, in the order they were made.
    const std::vector<LayoutConstraint*>& ConstraintsReferencing() const { return constraints_; }

  private:
    friend class LayoutConstraint;
    friend class LayoutEngine;
    friend class LayoutGuide;

    // What the engine keeps for an item it has given variables.
    struct EngineState {
        LayoutEngine* engine = nullptr;
        Variable left, top, width, height;
        Solver::ConstraintId pins[4] = {};     // frame or safe-area placement
        Solver::ConstraintId content[4] = {};  // width <=, width >=, height <=, height >=
        LayoutPriority contentPriorities[4] = {};
        bool pinnedToFrame = false;
        gfx::Rect applied;
        bool hasApplied = false;
        bool reapply = false;
        size_t order = 0;  // registration order in the engine
    };

    LayoutEngine* ownEngine_ = nullptr;  // set on the root by its engine
    EngineState state_;
    std::vector<LayoutConstraint*> constraints_;
    std::vector<std::shared_ptr<LayoutConstraint>> parked_;
    std::vector<std::shared_ptr<LayoutGuide>> guides_;
    std::shared_ptr<LayoutGuide> safeAreaGuide_;
    LayoutPriority hugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
    LayoutPriority compression_[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};
    bool contentDirty_ = true;
    bool needsUpdateConstraints_ = true;
    bool needsLayout_ = true;
    bool framesFrozen_ = false;
};

}  // namespace ui
