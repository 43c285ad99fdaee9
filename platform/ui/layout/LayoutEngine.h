#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Rect.h"
#include "platform/ui/layout/LayoutAnchor.h"
#include "platform/ui/layout/LinearExpression.h"
#include "platform/ui/layout/Solver.h"

namespace ui {

class LayoutConstraint;
class LayoutItem;

// The constraint layout of one window: its solver, the active constraints between the items
// under the root, and the passes.
//
// The one pass loop of the interface. A pass: update-constraints hooks top-down for items that
// asked for them (they may switch constraints and change constants), solve, hand changed frames
// to the items, layout-subviews hooks top-down for items that asked or changed size; repeated
// while a hook left the layout invalid (a changed constraint or constant, an item that asked
// again after its hook ran), at most kMaxPassIterations times, then a warning. Invalidation only
// marks; the host runs LayoutIfNeeded() at the end of each loop turn, and
// LayoutItem::LayoutIfNeeded() runs it at once. Called from inside a hook it solves and applies
// frames at once and leaves the hooks to the running pass. Frames are handed over inside
// whatever animation block the caller is in, so a pass run in one animates them.
class LayoutEngine {
  public:
    static constexpr int kMaxPassIterations = 8;

    // The root is placed by its frame (the window's bounds) and must outlive nothing: either
    // may be destroyed first.
    explicit LayoutEngine(LayoutItem& root);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    LayoutItem* Root() const { return root_; }

    // Insets of the window's unsafe edges (0 on a desktop window unless emulated).
    void SetSafeAreaInsets(const gfx::Insets& insets);
    const gfx::Insets& SafeAreaInsets() const { return insets_; }

    // True when something was invalidated since the last pass.
    bool NeedsPass() const { return dirty_ || hooksPending_; }
    // A constraint-placed item was moved by code. Only a pass run inside an animation block
    // (which takes it back, animated) or in a window with unsafe edges (its place decides its
    // insets) does anything for it, so others skip it: a thrown view moved every frame costs no
    // pass.
    void SetDisplaced() { displaced_ = true; }
    void LayoutIfNeeded();
    // Runs after the layout hooks of every pass iteration (the window re-places what it
    // presents: popovers follow their sources).
    void SetPassHook(std::function<void()> hook) { passHook_ = std::move(hook); }
    // Hook iterations the last pass took (1 when no hook invalidated anything).
    int LastPassIterations() const { return lastIterations_; }

    // The same loop over a tree that is in no window: hooks only, nothing to solve.
    static int LayoutDetached(LayoutItem& root);
    // Update-constraints hooks of a subtree, top-down, without solving.
    static void UpdateConstraintsIfNeeded(LayoutItem& root);

    // The solving step of a pass: re-reads frames of frame-placed items, intrinsic sizes and
    // safe-area insets, solves, and calls ApplyLayoutFrame top-down on the items whose solved
    // frame changed, except in frozen subtrees (LayoutItem::SetFramesFrozen). Returns whether
    // any did.
    bool SolveAndApply();

    // Last solved rectangle of an item in window coordinates (from frames for items the
    // solver does not know).
    gfx::Rect WindowFrame(const LayoutItem& item) const;

    size_t ActiveConstraintCount() const { return held_.size(); }
    // Items a pass walks over (live ones and gaps not closed yet).
    size_t ItemSlots() const { return items_.size(); }
    const Solver& GetSolver() const { return solver_; }

  private:
    friend class LayoutConstraint;
    friend class LayoutItem;

    void Install(const std::shared_ptr<LayoutConstraint>& c);
    void Uninstall(LayoutConstraint& c);
    // The same for constraints switched together, handed to the solver as one change.
    void InstallAll(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    void UninstallAll(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    bool AddToSolver(LayoutConstraint& c);
    void ReportBroken(LayoutConstraint& c);
    void ClearBroken(LayoutConstraint& c);
    void ConstantChanged(LayoutConstraint& c);
    void PriorityChanged(LayoutConstraint& c);

    void Register(LayoutItem& item);
    void Forget(LayoutItem& item);
    LinearExpression ExpressionFor(const LayoutAnchor& anchor);

    // `content`: also the hugging and compression-resistance constraints.
    void SyncItem(LayoutItem& item, bool content);
    bool SyncSafeArea(LayoutItem& guide);
    void RetryBroken();
    bool Apply(LayoutItem& item);
    // Apply over the tree in ForEachTopDown's order, past frozen subtrees (sets `changed`).
    void ApplyTopDown(LayoutItem& item, bool& changed);
    gfx::Point WindowOrigin(const LayoutItem& item) const;
    static void ForEachTopDown(LayoutItem& item, const std::function<void(LayoutItem&)>& fn);
    static bool HooksPending(LayoutItem& item);
    static int RunPasses(LayoutItem& root, LayoutEngine* engine);

    LayoutItem* root_;
    Solver solver_;
    gfx::Insets insets_;
    std::vector<std::shared_ptr<LayoutConstraint>> held_;  // active and solved or broken
    std::vector<LayoutConstraint*> broken_;
    std::vector<LayoutItem*> items_;  // with variables, in registration order; null: forgotten
    size_t forgotten_ = 0;
    bool dirty_ = true;         // the solver's input changed
    bool hooksPending_ = true;  // an item asked for a hook
    bool removedSinceRetry_ = false;
    bool displaced_ = false;  // an item moved by code since the last LayoutIfNeeded
    bool inPass_ = false;
    std::function<void()> passHook_;
    int lastIterations_ = 0;
};

}  // namespace ui
