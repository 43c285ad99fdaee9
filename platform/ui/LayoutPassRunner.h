#pragma once

#include "platform/render/Size.h"

namespace ui {

class View;

// Runs the constraint-update and layout passes over a view tree. A window runs, while anything
// is pending: the update-constraints pass, the constraint solver (its LayoutEngine places the
// constraint-placed views), the layout pass. Another runner can be installed with
// View::SetLayoutPassRunner (tests, or a different layout system).
class LayoutPassRunner {
  public:
    virtual ~LayoutPassRunner() = default;

    // Calls UpdateConstraints() on every view of the tree that asked for it, deepest first.
    virtual void UpdateConstraintsPass(View& root);
    // Lays out the tree top-down: every view that needs layout gets LayoutSubviews().
    virtual void LayoutPass(View& root);
    // What View::LayoutIfNeeded runs for `view`: in a window, every pending pass of the window
    // (constraints are solved window-wide); outside one, the hooks of the subtree.
    virtual void LayoutIfNeeded(View& view);
    // Called at the start of View::LayoutSubviews. Default: nothing (the solver has already
    // placed constraint-placed subviews by then).
    virtual void ApplyLayout(View& view);
    // The size `view` wants when fitted to `target` (systemLayoutSizeFitting). Default: solved
    // from its constraints at the target width when it has any, else its intrinsic size, else
    // SizeThatFits(target).
    virtual gfx::Size FittingSize(View& view, gfx::Size target);
    // A view's intrinsic size changed (its constraints should be re-solved). Default: nothing.
    virtual void IntrinsicContentSizeInvalidated(View& view);
    // `view` was just taken out of `oldSuperview` (constraints between the two trees should go).
    // Default: nothing.
    virtual void ViewRemoved(View& view, View& oldSuperview);
};

}  // namespace ui
