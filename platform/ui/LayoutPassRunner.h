#pragma once

#include "platform/render/Size.h"

namespace ui {

class View;

// Runs the constraint-update and layout passes over a view tree. The default runner only calls
// the views' own hooks; the constraint solver installs a runner of its own with
// View::SetLayoutPassRunner and places constraint-placed views in ApplyLayout.
class LayoutPassRunner {
  public:
    virtual ~LayoutPassRunner() = default;

    // Calls UpdateConstraints() on every view of the tree that asked for it, deepest first.
    virtual void UpdateConstraintsPass(View& root);
    // Lays out the tree top-down: every view that needs layout gets LayoutSubviews().
    virtual void LayoutPass(View& root);
    // What View::LayoutIfNeeded runs for `view`: pending constraint updates, then layout.
    virtual void LayoutIfNeeded(View& view);
    // Called at the start of View::LayoutSubviews: give `view`'s constraint-placed subviews the
    // frames the solver computed. Default: nothing.
    virtual void ApplyLayout(View& view);
    // The size `view` wants when fitted to `target` (systemLayoutSizeFitting). Default: the
    // intrinsic size where there is one, else SizeThatFits(target).
    virtual gfx::Size FittingSize(View& view, gfx::Size target);
    // A view's intrinsic size changed (its constraints should be re-solved). Default: nothing.
    virtual void IntrinsicContentSizeInvalidated(View& view);
    // `view` was just taken out of `oldSuperview` (constraints between the two trees should go).
    // Default: nothing.
    virtual void ViewRemoved(View& view, View& oldSuperview);
};

}  // namespace ui
