/*
 * Walks a view tree to run pending constraint updates from the leaves up and pending layout from
 * the root down, calling the owning view controller's hooks around the view's own. A view inside a
 * window hands the work to that window instead.
 */
#include "platform/ui/LayoutPassRunner.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

void LayoutPassRunner::UpdateConstraintsPass(View& root) {
    // The copy keeps the loop and the subviews valid if a hook adds or removes views.
    for (auto& s : std::vector<std::shared_ptr<View>>(root.Subviews())) UpdateConstraintsPass(*s);
    if (root.NeedsUpdateConstraints()) {
        // Cleared before the hooks run, so a request made inside them stays pending.
        root.ClearNeedsUpdateConstraints();
        if (auto vc = root.OwningViewController()) vc->UpdateViewConstraints();
        root.UpdateConstraints();
    }
}

void LayoutPassRunner::LayoutPass(View& root) {
    if (root.NeedsLayout()) {
        root.ClearNeedsLayout();
        auto vc = root.OwningViewController();
        if (vc) vc->ViewWillLayoutSubviews();
        root.LayoutSubviews();
        if (vc) vc->ViewDidLayoutSubviews();
    }
    // Read after LayoutSubviews, so subviews it added or marked are laid out in this same pass.
    for (auto& s : std::vector<std::shared_ptr<View>>(root.Subviews())) LayoutPass(*s);
}

void LayoutPassRunner::LayoutIfNeeded(View& view) {
    if (auto window = view.GetWindow()) {
        window->RunLayoutPasses();
        return;
    }
    UpdateConstraintsPass(view);
    LayoutPass(view);
}

void LayoutPassRunner::ApplyLayout(View&) {}

gfx::Size LayoutPassRunner::FittingSize(View& view, gfx::Size target) {
    if (!view.constraintsReferencing().empty())
        return view.LayoutItem::SystemLayoutSizeFitting(target.width);
    gfx::Size s = view.IntrinsicContentSize();
    // A negative width or height means no intrinsic size on that axis; one such axis is enough to
    // fall through to SizeThatFits.
    if (s.width >= 0 && s.height >= 0) return s;
    return view.SizeThatFits(target);
}

void LayoutPassRunner::IntrinsicContentSizeInvalidated(View&) {}

void LayoutPassRunner::ViewRemoved(View&, View&) {}

}  // namespace ui
