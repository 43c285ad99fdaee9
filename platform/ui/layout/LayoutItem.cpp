/*
 * Keeps an item's links to its constraints, guides and engine consistent as the tree changes, and
 * turns setters into marks that a later pass acts on. Without an engine above the item, those
 * setters only store values and flags on the item. Leaving a window parks the inner constraints on
 * their first item, and entering one activates them again, so WillMoveFromLayoutParent has to run
 * while the old parent is still reachable and DidMoveToLayoutParent once the new one is.
 * SystemLayoutSizeFitting stands apart and works in a temporary Solver.
 */
#include "platform/ui/layout/LayoutItem.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace ui {
namespace {

// Index into hugging_ and compression_: 0 goes with width, 1 with height.
int AxisIndex(LayoutAxis axis) {
    return axis == LayoutAxis::kHorizontal ? 0 : 1;
}

// Items of a subtree: the item, its guides, then its children's subtrees.
void CollectSubtree(LayoutItem& item, std::vector<LayoutItem*>& out) {
    out.push_back(&item);
    // The safe-area guide is not in guides_, so callers that want it append it themselves.
    for (const auto& g : item.LayoutGuides()) out.push_back(g.get());
    item.ForEachLayoutChild([&](LayoutItem& child) { CollectSubtree(child, out); });
}

}  // namespace

LayoutItem::LayoutItem() = default;

// Runs no virtual function: the derived part is already gone.
LayoutItem::~LayoutItem() {
    // Copied, so the loop stays valid if ForgetItem edits constraints_.
    std::vector<LayoutConstraint*> mine = constraints_;
    for (LayoutConstraint* c : mine) c->ForgetItem(this);
    std::vector<std::shared_ptr<LayoutConstraint>> parked = std::move(parked_);
    // A parked constraint that someone else still holds must not keep a pointer to this item.
    for (auto& c : parked) c->parkedOn_ = nullptr;
    parked.clear();
    // Guides are shared and may outlive their owner; a null owner_ stops LayoutParent() from
    // returning a dead item.
    for (auto& g : guides_) g->owner_ = nullptr;
    if (safeAreaGuide_) safeAreaGuide_->owner_ = nullptr;
    if (state_.engine) state_.engine->Forget(*this);
    if (ownEngine_) ownEngine_->root_ = nullptr;
}

void LayoutItem::ForEachLayoutChild(const std::function<void(LayoutItem&)>&) const {}

gfx::Size LayoutItem::IntrinsicContentSize() const {
    return {kNoIntrinsicMetric, kNoIntrinsicMetric};
}

gfx::Insets LayoutItem::SafeAreaInsets() const {
    LayoutEngine* engine = Engine();
    if (!engine) return {};
    if (engine->Root() == this) return engine->SafeAreaInsets();
    if (!engine->Root()) return {};
    // Each inset is how far the item reaches past the safe rectangle on that side. With the safe
    // top at 40, an item at y 10 and 100 high gets 30; at y 60 the difference is -20 and becomes
    // 0; at y 10 and only 20 high, 30 is cut to 20.
    gfx::Rect safe = engine->WindowFrame(*engine->Root()).Inset(engine->SafeAreaInsets());
    gfx::Rect r = engine->WindowFrame(*this);
    // std::clamp needs ordered bounds, hence the floor of 0 under a negative limit.
    auto clampTo = [](double v, double limit) { return std::clamp(v, 0.0, std::max(limit, 0.0)); };
    return {clampTo(safe.MinY() - r.MinY(), r.Height()), clampTo(safe.MinX() - r.MinX(), r.Width()),
            clampTo(r.MaxY() - safe.MaxY(), r.Height()),
            clampTo(r.MaxX() - safe.MaxX(), r.Width())};
}

// Climbs from the item itself to the first ancestor with ownEngine_ set; null means no window.
// Nothing is cached, so the answer follows LayoutParent() at once.
LayoutEngine* LayoutItem::Engine() const {
    for (const LayoutItem* p = this; p; p = p->LayoutParent()) {
        if (p->ownEngine_) return p->ownEngine_;
    }
    return nullptr;
}

// --- guides -------------------------------------------------------------------------------------

void LayoutItem::AddLayoutGuide(std::shared_ptr<LayoutGuide> guide) {
    if (!guide || guide->owner_ == this) return;
    // The old owner lets go first, while the guide can still reach that owner's engine.
    if (guide->owner_) guide->owner_->RemoveLayoutGuide(*guide);
    guide->owner_ = this;
    guides_.push_back(std::move(guide));
    // The parameter has been moved from, hence back(). owner_ is already set, which Engine() needs
    // to climb from the guide.
    guides_.back()->DidMoveToLayoutParent();
}

void LayoutItem::RemoveLayoutGuide(const LayoutGuide& guide) {
    auto it = std::find_if(guides_.begin(), guides_.end(),
                           [&](const auto& g) { return g.get() == &guide; });
    if (it == guides_.end()) return;
    // The vector may hold the last reference; keep lets the guide survive the erase until owner_
    // is cleared.
    std::shared_ptr<LayoutGuide> keep = *it;
    keep->WillMoveFromLayoutParent();
    guides_.erase(it);
    keep->owner_ = nullptr;
}

LayoutGuide& LayoutItem::SafeAreaLayoutGuide() {
    if (!safeAreaGuide_) {
        // Linked through owner_ alone: LayoutGuides() does not list this guide and
        // RemoveLayoutGuide does not find it.
        safeAreaGuide_ = std::make_shared<LayoutGuide>();
        safeAreaGuide_->owner_ = this;
        safeAreaGuide_->safeArea_ = true;
        safeAreaGuide_->SetIdentifier("safe area");
    }
    return *safeAreaGuide_;
}

// --- content size --------------------------------------------------------------------------------

LayoutPriority LayoutItem::ContentHuggingPriority(LayoutAxis axis) const {
    return hugging_[AxisIndex(axis)];
}

void LayoutItem::SetContentHuggingPriority(LayoutPriority priority, LayoutAxis axis) {
    if (hugging_[AxisIndex(axis)] == priority) return;
    hugging_[AxisIndex(axis)] = priority;
    SetNeedsLayout();
    // SetNeedsLayout marks only the hooks as pending; dirty_ is marked separately.
    if (LayoutEngine* e = Engine()) e->dirty_ = true;
}

LayoutPriority LayoutItem::ContentCompressionResistancePriority(LayoutAxis axis) const {
    return compression_[AxisIndex(axis)];
}

void LayoutItem::SetContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis) {
    if (compression_[AxisIndex(axis)] == priority) return;
    compression_[AxisIndex(axis)] = priority;
    SetNeedsLayout();
    if (LayoutEngine* e = Engine()) e->dirty_ = true;
}

void LayoutItem::InvalidateIntrinsicContentSize() {
    contentDirty_ = true;
    SetNeedsLayout();
    if (LayoutEngine* e = Engine()) e->dirty_ = true;
}

// A solver of its own holding the subtree: the item at the origin with the given width, its
// height as small as the constraints allow (fitting-size priority), the window left out.
gfx::Size LayoutItem::SystemLayoutSizeFitting(double width) {
    using Rel = Solver::Relation;
    std::vector<LayoutItem*> items;
    CollectSubtree(*this, items);
    if (safeAreaGuide_) items.push_back(safeAreaGuide_.get());
    std::unordered_map<const LayoutItem*, Variable> first;  // lookup only; never iterated
    Solver s;
    for (LayoutItem* item : items) {
        Variable v = s.AddVariable();
        // Each item gets four consecutive ids for left, top, width and height: 1 to 4 for the
        // first item, 5 to 8 for the second. Only the first id is stored, and var adds k to it.
        // This relies on the solver being new, with no freed ids to reuse.
        for (int i = 0; i < 3; ++i) s.AddVariable();
        first.emplace(item, v);
    }
    // at() throws for an item outside the list, so a descendant's LayoutParent() must itself be in
    // the subtree.
    auto var = [&](const LayoutItem* item, int k) { return Variable(first.at(item).Id() + k); };
    auto expr = [&](const LayoutAnchor& a) {
        const LayoutItem* i = a.Item();
        return a.Expression(var(i, 0), var(i, 1), var(i, 2), var(i, 3));
    };
    constexpr LayoutPriority kReq = kLayoutPriorityRequired;
    s.AddConstraint(LinearExpression(var(this, 0)), Rel::kEqual, kReq);
    s.AddConstraint(LinearExpression(var(this, 1)), Rel::kEqual, kReq);
    s.AddConstraint(LinearExpression(var(this, 2), 1.0, -width), Rel::kEqual, kReq);
    // Pulls the height towards 0 so weakly that ordinary content wins: an intrinsic height of 20
    // with compression resistance 750 stays 20.
    s.AddConstraint(LinearExpression(var(this, 3)), Rel::kEqual, kLayoutPriorityFittingSizeLevel);

    // A constraint can be listed by both of its items; this set lets it in once.
    std::unordered_set<const LayoutConstraint*> added;
    for (LayoutItem* item : items) {
        auto* guide = dynamic_cast<LayoutGuide*>(item);
        LayoutItem* parent = item->LayoutParent();
        if (item != this && guide && guide->IsSafeAreaGuide()) {
            // With the window left out there are no insets, so the guide coincides with its owner.
            for (int k = 0; k < 4; ++k) {
                s.AddConstraint(LinearExpression(var(item, k)) - var(parent, k), Rel::kEqual, kReq);
            }
        } else if (item != this && !guide && item->TranslatesFrameIntoConstraints()) {
            // The frame is relative to the parent: with the parent's left at 0 and X at 16, the
            // item's left is fixed at 16. This item never comes here, since its origin and width
            // are already set above.
            gfx::Rect f = item->FrameInParent();
            s.AddConstraint(LinearExpression(var(item, 0)) - var(parent, 0) - f.X(), Rel::kEqual,
                            kReq);
            s.AddConstraint(LinearExpression(var(item, 1)) - var(parent, 1) - f.Y(), Rel::kEqual,
                            kReq);
            s.AddConstraint(LinearExpression(var(item, 2), 1.0, -f.Width()), Rel::kEqual, kReq);
            s.AddConstraint(LinearExpression(var(item, 3), 1.0, -f.Height()), Rel::kEqual, kReq);
        } else if (!guide) {
            gfx::Size c = item->IntrinsicContentSize();
            for (int axis = 0; axis < 2; ++axis) {
                double d = axis == 0 ? c.width : c.height;
                // A negative size is kNoIntrinsicMetric: that axis gets no content constraints.
                if (d < 0.0) continue;
                Variable v = var(item, 2 + axis);
                // Hugging caps the size and compression resistance sets its floor. At the
                // defaults, 250 and 750, an item is stretched more readily than squeezed.
                s.AddConstraint(LinearExpression(v, 1.0, -d), Rel::kLessOrEqual,
                                item->hugging_[axis]);
                s.AddConstraint(LinearExpression(v, 1.0, -d), Rel::kGreaterOrEqual,
                                item->compression_[axis]);
            }
        }
        for (const LayoutConstraint* c : item->constraints_) {
            if (!c->IsActive() || !added.insert(c).second) continue;
            // An item that is gone or outside the subtree has no variables here, so its constraint
            // is skipped.
            if (!c->FirstItem() || !first.count(c->FirstItem())) continue;
            if (c->SecondAnchor() && (!c->SecondItem() || !first.count(c->SecondItem()))) continue;
            // Contradictions are simply left out here.
            s.AddConstraint(c->SolverExpression(expr), c->SolverRelation(), c->Priority());
        }
    }
    // Value() reads stored numbers; the tableau's result reaches them only through this call.
    s.UpdateVariables();
    return {width, s.Value(var(this, 3))};
}

// --- passes --------------------------------------------------------------------------------------

void LayoutItem::SetNeedsUpdateConstraints() {
    needsUpdateConstraints_ = true;
    if (LayoutEngine* e = Engine()) e->hooksPending_ = true;
}

void LayoutItem::SetNeedsLayout() {
    needsLayout_ = true;
    if (LayoutEngine* e = Engine()) e->hooksPending_ = true;
}

void LayoutItem::FrameDidChange() {
    // Only a frame-pinned item feeds its frame into the solver; for others the frame is a result.
    if (state_.engine && state_.pinnedToFrame) state_.engine->dirty_ = true;
}

void LayoutItem::SetFramesFrozen(bool frozen) {
    if (frozen == framesFrozen_) return;
    framesFrozen_ = frozen;
    // Freezing needs no pass, but unfreezing does, to hand over the frames held back.
    if (LayoutEngine* e = Engine(); e && !frozen) e->dirty_ = true;
}

void LayoutItem::ReapplyLayoutFrame() {
    if (!state_.engine) return;  // its first pass applies its frame anyway
    state_.reapply = true;
    state_.engine->dirty_ = true;
}

void LayoutItem::LayoutIfNeeded() {
    if (LayoutEngine* e = Engine()) {
        e->LayoutIfNeeded();
    } else {
        LayoutEngine::LayoutDetached(*this);
    }
}

void LayoutItem::UpdateConstraintsIfNeeded() {
    LayoutEngine::UpdateConstraintsIfNeeded(*this);
}

// --- tree changes -------------------------------------------------------------------------------

void LayoutItem::DidMoveToLayoutParent() {
    LayoutEngine* engine = Engine();
    // Still outside a window: parked constraints keep waiting until a later call finds an engine.
    if (!engine) return;
    std::vector<LayoutItem*> items;
    CollectSubtree(*this, items);
    for (LayoutItem* item : items) {
        item->needsUpdateConstraints_ = true;
        item->needsLayout_ = true;
        // Taken out before the loop, so activation never runs while parked_ is being walked.
        std::vector<std::shared_ptr<LayoutConstraint>> waiting = std::move(item->parked_);
        item->parked_.clear();
        for (auto& c : waiting) {
            c->parkedOn_ = nullptr;
            // Resets the state so that SetActive(true) starts from an inactive constraint.
            c->active_ = false;
            c->SetActive(true);
        }
    }
    engine->dirty_ = true;
    engine->hooksPending_ = true;
}

void LayoutItem::WillMoveFromLayoutParent() {
    LayoutEngine* engine = Engine();
    if (!engine) return;
    std::vector<LayoutItem*> items;
    CollectSubtree(*this, items);
    if (safeAreaGuide_) items.push_back(safeAreaGuide_.get());
    std::unordered_set<const LayoutItem*> inside(items.begin(), items.end());
    for (LayoutItem* item : items) {
        std::vector<LayoutConstraint*> cs = item->constraints_;
        for (LayoutConstraint* c : cs) {
            if (!c->IsActive() || c->engine_ != engine) continue;
            // A constraint with one anchor, such as a fixed width, needs only its first item
            // inside. One between two leaving items is parked, while one to an item that stays
            // behind is deactivated.
            bool within = inside.count(c->FirstItem()) &&
                          (!c->SecondAnchor() || inside.count(c->SecondItem()));
            if (!within) {
                c->SetActive(false);
                continue;
            }
            // constraints_ holds plain pointers, so this reference keeps the constraint alive
            // through Uninstall until parked_ shares ownership.
            std::shared_ptr<LayoutConstraint> keep = c->shared_from_this();
            engine->Uninstall(*c);
            c->parkedOn_ = c->FirstItem();
            c->parkedOn_->parked_.push_back(keep);
        }
    }
    // Runs after the whole loop, because constraints between two leaving items must be uninstalled
    // before either item is forgotten.
    for (LayoutItem* item : items) engine->Forget(*item);
}

}  // namespace ui
