/*
 * Turns the constraints and frames of one window's item tree into input for a linear solver and
 * hands the solution back to the items as frames. Installing a constraint registers the items its
 * anchors name, which gives each of them left, top, width and height variables in window
 * coordinates. Constraint changes reach the solver as they happen, but frames are handed out only
 * in SolveAndApply, which first syncs placement, content sizes and safe-area insets. RunPasses
 * alternates hooks with that step until no flag is left up. A solver id of 0 means the solver does
 * not hold that constraint, so ids are reset on removal or refusal.
 */
#include "platform/ui/layout/LayoutEngine.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {
namespace {

using Rel = Solver::Relation;
constexpr LayoutPriority kReq = kLayoutPriorityRequired;

// Erases the first match only and keeps the order of the rest, so broken constraints are retried
// in the order they broke. A missing value is ignored.
template <typename T>
void EraseValue(std::vector<T>& v, const T& value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

// Zeroing each id makes a second call do nothing and lets the sync code see that the constraint
// has to be built again.
void RemoveAll(Solver& solver, Solver::ConstraintId (&ids)[4]) {
    for (Solver::ConstraintId& id : ids) {
        if (id) solver.RemoveConstraint(id);
        id = 0;
    }
}

}  // namespace

// The root gets no variables here; Register makes them once a constraint or a frame-placed child
// refers to it. Raising both flags gives the root its hooks in the first pass.
LayoutEngine::LayoutEngine(LayoutItem& root) : root_(&root) {
    root.ownEngine_ = this;
    root.needsUpdateConstraints_ = true;
    root.needsLayout_ = true;
}

LayoutEngine::~LayoutEngine() {
    // Others may still hold these constraints, so they are turned inactive and lose the engine
    // pointer and the id, which mean nothing once the solver is gone.
    for (auto& c : held_) {
        c->engine_ = nullptr;
        c->solverId_ = 0;
        c->active_ = false;
        c->broken_ = false;
    }
    // The variables in an item's state belong to this solver, so the whole state is reset. Null
    // slots are gaps left by Forget.
    for (LayoutItem* item : items_) {
        if (item) item->state_ = LayoutItem::EngineState{};
    }
    if (root_) root_->ownEngine_ = nullptr;
}

void LayoutEngine::SetSafeAreaInsets(const gfx::Insets& insets) {
    if (insets == insets_) return;
    insets_ = insets;
    dirty_ = true;
    if (root_) root_->SetNeedsLayout();
}

// --- constraints ------------------------------------------------------------------------------

LinearExpression LayoutEngine::ExpressionFor(const LayoutAnchor& anchor) {
    // Registering must come before the state is read, because a new item has no variables until
    // then.
    LayoutItem& item = *anchor.Item();
    Register(item);
    const LayoutItem::EngineState& s = item.state_;
    return anchor.Expression(s.left, s.top, s.width, s.height);
}

// Returns false when the solver refuses the constraint. The broken mark is left alone, so callers
// follow up with ClearBroken or ReportBroken.
bool LayoutEngine::AddToSolver(LayoutConstraint& c) {
    LinearExpression e =
        c.SolverExpression([this](const LayoutAnchor& a) { return ExpressionFor(a); });
    c.solverId_ = solver_.AddConstraint(e, c.SolverRelation(), c.priority_);
    return c.solverId_ != 0;
}

void LayoutEngine::ClearBroken(LayoutConstraint& c) {
    if (!c.broken_) return;
    c.broken_ = false;
    EraseValue(broken_, &c);
}

void LayoutEngine::ReportBroken(LayoutConstraint& c) {
    if (!c.broken_) {
        c.broken_ = true;
        broken_.push_back(&c);
    }
    // ClearBroken leaves reported_ set, so a constraint that keeps switching between met and
    // broken is logged once and not on each change.
    if (!c.reported_) {
        c.reported_ = true;
        core::Log::Warning("layout: unable to satisfy " + c.Description() +
                           "; it is left out until it can be met");
    }
}

void LayoutEngine::Install(const std::shared_ptr<LayoutConstraint>& c) {
    // The constraint is held before the solver is asked, so a refused one stays active and can be
    // retried later.
    c->engine_ = this;
    held_.push_back(c);
    dirty_ = true;
    if (!AddToSolver(*c)) ReportBroken(*c);
}

void LayoutEngine::Uninstall(LayoutConstraint& c) {
    // Removing a broken constraint frees nothing in the solver, so only one that was really in it
    // triggers a retry of the others.
    if (c.solverId_ != 0) {
        solver_.RemoveConstraint(c.solverId_);
        c.solverId_ = 0;
        removedSinceRetry_ = true;
    }
    // broken_ holds raw pointers, so the entry has to go before held_ may release the constraint.
    ClearBroken(c);
    c.engine_ = nullptr;
    dirty_ = true;
    auto it =
        std::find_if(held_.begin(), held_.end(),
                     [&](const std::shared_ptr<LayoutConstraint>& p) { return p.get() == &c; });
    if (it != held_.end()) held_.erase(it);  // may release c: keep this last
}

// Building the expressions may register items and add their pins to the solver, so all of them are
// built before the single batch change. The ids come back in the order of cs, and a 0 marks a
// refused constraint.
void LayoutEngine::InstallAll(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    std::vector<Solver::NewConstraint> additions;
    additions.reserve(cs.size());
    for (const auto& c : cs) {
        c->engine_ = this;
        held_.push_back(c);
        additions.push_back(
            {c->SolverExpression([this](const LayoutAnchor& a) { return ExpressionFor(a); }),
             c->SolverRelation(), c->priority_});
    }
    dirty_ = true;
    std::vector<Solver::ConstraintId> ids = solver_.ChangeConstraints({}, additions);
    for (size_t i = 0; i < cs.size(); ++i) {
        cs[i]->solverId_ = ids[i];
        if (ids[i] == 0) ReportBroken(*cs[i]);
    }
}

void LayoutEngine::UninstallAll(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    std::vector<Solver::ConstraintId> removals;
    for (const auto& c : cs) {
        if (c->solverId_ != 0) {
            removals.push_back(c->solverId_);
            c->solverId_ = 0;
            removedSinceRetry_ = true;
        }
        ClearBroken(*c);
        c->engine_ = nullptr;
    }
    solver_.ChangeConstraints(removals, {});
    dirty_ = true;
    // The caller's list keeps them alive past this.
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [](const std::shared_ptr<LayoutConstraint>& c) {
                                   // Installing sets engine_ on what held_ stores, so null picks
                                   // out just the constraints cleared in the loop above, and one
                                   // sweep replaces a search for each.
                                   return c->engine_ == nullptr;
                               }),
                held_.end());
}

void LayoutEngine::ConstantChanged(LayoutConstraint& c) {
    dirty_ = true;
    if (c.solverId_ != 0) {
        // The solver keeps "expression relation 0", so the constant moves to the left side with
        // its sign flipped: width = 8 is stored as width - 8 = 0, with constant -8.
        if (solver_.SetConstant(c.solverId_, -c.constant_)) return;
        c.solverId_ = 0;  // the solver dropped it
        ReportBroken(c);
        return;
    }
    // A new constant can be the cure: a required width of 300 that breaks against a required
    // maximum of 200 fits once it becomes 150. On failure it simply stays broken.
    if (c.broken_ && AddToSolver(c)) ClearBroken(c);
}

void LayoutEngine::PriorityChanged(LayoutConstraint& c) {
    dirty_ = true;
    // The priority is given when a constraint is added, so a change means taking it out and adding
    // it again under a new id. This also gives a broken constraint another try, since a lower
    // priority may fit.
    if (c.solverId_ != 0) {
        solver_.RemoveConstraint(c.solverId_);
        c.solverId_ = 0;
        removedSinceRetry_ = true;
    }
    if (AddToSolver(c)) {
        ClearBroken(c);
    } else {
        ReportBroken(c);
    }
}

void LayoutEngine::RetryBroken() {
    // Without a removal since the last try, the same constraints would be refused again, so the
    // attempt is skipped.
    if (!removedSinceRetry_) return;
    removedSinceRetry_ = false;
    // ClearBroken erases from broken_, so the loop runs over a copy.
    std::vector<LayoutConstraint*> waiting = broken_;
    for (LayoutConstraint* c : waiting) {
        if (AddToSolver(*c)) ClearBroken(*c);
    }
}

// --- items ------------------------------------------------------------------------------------

void LayoutEngine::Register(LayoutItem& item) {
    LayoutItem::EngineState& s = item.state_;
    if (s.engine == this) return;
    // An item that comes from another window first gives up its variables and pins in that
    // window's solver.
    if (s.engine) s.engine->Forget(item);
    // Start from where the item is now: what the constraints leave free stays there.
    gfx::Rect now = WindowFrame(item);
    // Set only after WindowFrame was read, which would otherwise look for solved values of
    // variables that do not exist yet. It must also precede SyncItem, which works on the new
    // variables.
    s.engine = this;
    s.left = solver_.AddVariable(now.X());
    s.top = solver_.AddVariable(now.Y());
    s.width = solver_.AddVariable(now.Width());
    s.height = solver_.AddVariable(now.Height());
    // The slot index lets Forget find the item without a search.
    s.order = items_.size();
    items_.push_back(&item);
    // Makes the next sync with content measure the item even if its priorities match the stored
    // ones.
    item.contentDirty_ = true;
    // Content-size constraints wait for the solve: added before the constraints that place
    // the item, their optional errors would head its rows and every later placing constraint
    // would pivot them out through the whole tableau (most of the start-up's cost).
    SyncItem(item, false);
}

void LayoutEngine::Forget(LayoutItem& item) {
    LayoutItem::EngineState& s = item.state_;
    if (s.engine != this) return;
    // Pins and content constraints use the item's variables, so they go before the variables do.
    RemoveAll(solver_, s.pins);
    RemoveAll(solver_, s.content);
    // Constraints naming the item are gone before it is forgotten, so its variables are free.
    for (Variable v : {s.left, s.top, s.width, s.height}) solver_.RemoveVariable(v);
    if (s.order < items_.size() && items_[s.order] == &item) {
        // The slot is emptied and not erased, so the order stored in the other items stays right.
        items_[s.order] = nullptr;
        ++forgotten_;
    }
    s = LayoutItem::EngineState{};
    removedSinceRetry_ = true;
    dirty_ = true;
    // Close the gaps once they are the majority, keeping registration order.
    if (forgotten_ > 16 && forgotten_ * 2 > items_.size()) {
        // With 40 slots, 20 gaps are left alone and 21 are closed (42 > 40). The orders are then
        // renumbered, since Forget indexes by them.
        std::erase(items_, nullptr);
        for (size_t i = 0; i < items_.size(); ++i) items_[i]->state_.order = i;
        forgotten_ = 0;
    }
}

// Frame-placed items (and the root) are fixed at their frame relative to their parent; the
// safe-area guide at its owner inset by the safe-area insets; constraint-placed items with an
// intrinsic size get hugging and compression-resistance constraints.
void LayoutEngine::SyncItem(LayoutItem& item, bool content) {
    LayoutItem::EngineState& s = item.state_;
    // A guide never translates a frame; the cast is the costly part of most items' visit.
    bool translates = item.TranslatesFrameIntoConstraints();
    auto* guide = translates ? nullptr : dynamic_cast<LayoutGuide*>(&item);
    if (guide && guide->IsSafeAreaGuide()) {
        SyncSafeArea(item);
        return;
    }
    LayoutItem* parent = item.LayoutParent();
    bool framePlaced = !guide && (&item == root_ || translates);
    // Pins are rebuilt only when the kind of placement changes; a frame that merely moves takes
    // the cheaper path of new constants below.
    if (framePlaced != s.pinnedToFrame) {
        RemoveAll(solver_, s.pins);
        s.pinnedToFrame = framePlaced;
        if (framePlaced) {
            LinearExpression px, py;
            // For the root, or an item without a parent, px and py stay empty, so its frame is
            // taken as window coordinates. Registering the parent may in turn register its own
            // parents if they are frame-placed.
            if (parent && &item != root_) {
                Register(*parent);
                px = LinearExpression(parent->state_.left);
                py = LinearExpression(parent->state_.top);
            }
            // The pins start with constant 0 and get the real frame values just below.
            s.pins[0] = solver_.AddConstraint(LinearExpression(s.left) - px, Rel::kEqual, kReq);
            s.pins[1] = solver_.AddConstraint(LinearExpression(s.top) - py, Rel::kEqual, kReq);
            s.pins[2] = solver_.AddConstraint(LinearExpression(s.width), Rel::kEqual, kReq);
            s.pins[3] = solver_.AddConstraint(LinearExpression(s.height), Rel::kEqual, kReq);
        } else {
            removedSinceRetry_ = true;
        }
    }
    if (framePlaced) {
        gfx::Rect f = item.FrameInParent();
        // Signs are flipped as in ConstantChanged: with x = 10 in a parent whose left is 200, the
        // pin reads left - 200 - 10 = 0, so left is 210.
        const double c[4] = {-f.X(), -f.Y(), -f.Width(), -f.Height()};
        for (int i = 0; i < 4; ++i) {
            if (s.pins[i]) solver_.SetConstant(s.pins[i], c[i]);
        }
    }

    bool wantsContent = !framePlaced && !guide;
    if (!content) return;
    if (!wantsContent) {
        RemoveAll(solver_, s.content);
        return;
    }
    const LayoutPriority p[4] = {item.hugging_[0], item.compression_[0], item.hugging_[1],
                                 item.compression_[1]};
    // Measuring can be costly, so it is skipped while the content is unchanged and all four
    // priorities match those last used.
    if (!item.contentDirty_ && std::equal(p, p + 4, s.contentPriorities)) return;
    item.contentDirty_ = false;
    gfx::Size size = item.IntrinsicContentSize();
    const double dims[4] = {size.width, size.width, size.height, size.height};
    const Variable vars[4] = {s.width, s.width, s.height, s.height};
    for (int i = 0; i < 4; ++i) {
        // A negative dimension means no intrinsic size: 80 by -1 gives two width constraints and
        // none for the height.
        bool has = dims[i] >= 0.0;
        if (s.content[i] && (!has || s.contentPriorities[i] != p[i])) {
            solver_.RemoveConstraint(s.content[i]);
            s.content[i] = 0;
            removedSinceRetry_ = true;
        }
        if (!has) continue;
        if (s.content[i]) {
            solver_.SetConstant(s.content[i], -dims[i]);
        } else {
            // Even entries are hugging, odd ones compression resistance. For a width of 80 they
            // read width - 80 <= 0 and width - 80 >= 0, which together ask for 80; a stronger
            // constraint can override either one.
            Rel rel = i % 2 == 0 ? Rel::kLessOrEqual : Rel::kGreaterOrEqual;
            s.content[i] =
                solver_.AddConstraint(LinearExpression(vars[i], 1.0, -dims[i]), rel, p[i]);
        }
        s.contentPriorities[i] = p[i];
    }
}

// The caller must have checked that the item is a safe-area guide. Returns whether a constant
// changed, which tells SolveAndApply to solve again.
bool LayoutEngine::SyncSafeArea(LayoutItem& guideItem) {
    auto& guide = static_cast<LayoutGuide&>(guideItem);
    LayoutItem* owner = guide.OwningItem();
    if (!owner) return false;
    Register(*owner);
    LayoutItem::EngineState& s = guide.state_;
    const LayoutItem::EngineState& o = owner->state_;
    if (!s.pins[0]) {
        // The guide has no frame of its own to follow; the flag is what lets the settling rounds
        // in SolveAndApply find it.
        s.pinnedToFrame = true;
        s.pins[0] = solver_.AddConstraint(LinearExpression(s.left) - o.left, Rel::kEqual, kReq);
        s.pins[1] = solver_.AddConstraint(LinearExpression(s.top) - o.top, Rel::kEqual, kReq);
        s.pins[2] = solver_.AddConstraint(LinearExpression(s.width) - o.width, Rel::kEqual, kReq);
        s.pins[3] = solver_.AddConstraint(LinearExpression(s.height) - o.height, Rel::kEqual, kReq);
    }
    gfx::Insets in = owner->SafeAreaInsets();
    // With insets of 44 at the top and 34 at the bottom, an owner 800 high gives top = owner top +
    // 44 and height = 800 - 78 = 722.
    const double c[4] = {-in.left, -in.top, in.left + in.right, in.top + in.bottom};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        if (s.pins[i] && solver_.Constant(s.pins[i]) != c[i]) {
            solver_.SetConstant(s.pins[i], c[i]);
            changed = true;
        }
    }
    return changed;
}

// --- solving and applying ----------------------------------------------------------------------

gfx::Point LayoutEngine::WindowOrigin(const LayoutItem& item) const {
    // Solved values win; otherwise frame origins are added up through the parents until one the
    // solver knows, or the root. An item at 5 in an unregistered parent at 10, inside a registered
    // one solved at 100, is at 115.
    if (item.state_.engine == this) {
        return {solver_.Value(item.state_.left), solver_.Value(item.state_.top)};
    }
    if (&item == root_) return item.FrameInParent().origin;
    LayoutItem* parent = item.LayoutParent();
    gfx::Point origin = item.FrameInParent().origin;
    return parent ? WindowOrigin(*parent) + origin : origin;
}

gfx::Rect LayoutEngine::WindowFrame(const LayoutItem& item) const {
    if (item.state_.engine == this) {
        const LayoutItem::EngineState& s = item.state_;
        return {solver_.Value(s.left), solver_.Value(s.top), solver_.Value(s.width),
                solver_.Value(s.height)};
    }
    return {WindowOrigin(item), item.FrameInParent().size};
}

bool LayoutEngine::SolveAndApply() {
    // Retried before the solve, so constraints that fit again already count in this solution.
    RetryBroken();
    // An index is used because SyncItem may register a parent or owner and append to items_; such
    // additions are visited in this same loop.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]) SyncItem(*items_[i], true);
    }
    solver_.UpdateVariables();
    // Safe-area insets of inner views depend on where they ended up; settle them in a few
    // rounds (one when nothing overlaps the unsafe edges).
    for (int round = 0; round < 3; ++round) {
        bool changed = false;
        for (LayoutItem* item : items_) {
            // Only a safe-area guide is pinned without translating a frame (the root aside).
            if (!item || !item->state_.pinnedToFrame || item->TranslatesFrameIntoConstraints())
                continue;
            auto* g = dynamic_cast<LayoutGuide*>(item);
            if (g && g->IsSafeAreaGuide()) changed |= SyncSafeArea(*g);
        }
        if (!changed) break;
        solver_.UpdateVariables();
    }
    bool changed = false;
    if (root_) ApplyTopDown(*root_, changed);
    dirty_ = false;
    return changed;
}

bool LayoutEngine::Apply(LayoutItem& item) {
    LayoutItem::EngineState& s = item.state_;
    // The root's frame is an input to the solver, so it is not written back.
    if (s.engine != this || &item == root_) return false;
    // Frame-placed (a guide never translates its frame).
    if (item.TranslatesFrameIntoConstraints()) return false;
    LayoutItem* parent = item.LayoutParent();
    // Solved values are in window coordinates, while frames are relative to the parent: left 210
    // in a parent at 200 becomes x = 10. An unregistered parent is located by its frame, so
    // parents must be applied before their children.
    gfx::Point origin = parent ? WindowOrigin(*parent) : gfx::Point{};
    gfx::Rect frame{solver_.Value(s.left) - origin.x, solver_.Value(s.top) - origin.y,
                    solver_.Value(s.width), solver_.Value(s.height)};
    // The comparison is with the frame last handed over, not with where the item is now, so an
    // item moved by code is left there unless it asks to be put back.
    if (s.hasApplied && s.applied == frame && !s.reapply && !item.ReturnsToSolvedFrame())
        return false;
    // A first frame counts as a resize, while a pure move raises no layout hook.
    bool resized = !s.hasApplied || !(s.applied.size == frame.size);
    s.applied = frame;
    s.hasApplied = true;
    s.reapply = false;
    item.ApplyLayoutFrame(frame);
    if (resized) {
        item.needsLayout_ = true;
        // Makes RunPasses walk the layout hooks even when none was pending as the iteration began.
        hooksPending_ = true;
    }
    return true;
}

void LayoutEngine::ApplyTopDown(LayoutItem& item, bool& changed) {
    // Freezing covers the item itself, its guides and everything below it.
    if (item.framesFrozen_) return;
    changed |= Apply(item);
    if (item.safeAreaGuide_) changed |= Apply(*item.safeAreaGuide_);
    for (const auto& g : item.guides_) changed |= Apply(*g);
    item.ForEachLayoutChild([&](LayoutItem& child) { ApplyTopDown(child, changed); });
}

void LayoutEngine::ForEachTopDown(LayoutItem& item, const std::function<void(LayoutItem&)>& fn) {
    fn(item);
    if (item.safeAreaGuide_) fn(*item.safeAreaGuide_);
    for (const auto& g : item.guides_) fn(*g);
    item.ForEachLayoutChild([&](LayoutItem& child) { ForEachTopDown(child, fn); });
}

bool LayoutEngine::HooksPending(LayoutItem& root) {
    bool pending = false;
    ForEachTopDown(root, [&](LayoutItem& item) {
        pending = pending || item.needsUpdateConstraints_ || item.needsLayout_;
    });
    return pending;
}

void LayoutEngine::UpdateConstraintsIfNeeded(LayoutItem& root) {
    ForEachTopDown(root, [](LayoutItem& item) {
        if (!item.needsUpdateConstraints_) return;
        // Lowered before the hooks run, so an item that asks again from inside its hook keeps the
        // request for the next iteration.
        item.needsUpdateConstraints_ = false;
        item.RunUpdateConstraintsHooks();
    });
}

// Hooks flagged on an item the walk has not reached yet run in the same iteration; an item that
// asks again after its hook ran, or a changed solver input, costs another iteration.
int LayoutEngine::RunPasses(LayoutItem& root, LayoutEngine* engine) {
    int iteration = 0;
    while (true) {
        ++iteration;
        // Every flag an item of an engine's tree raises also raises the engine's: a pass that
        // only moves solved frames (a thrown view each frame) walks no tree.
        bool walk = !engine || engine->hooksPending_;
        // Lowered before the walk, so whatever is raised from here on belongs to this iteration's
        // hooks and solve.
        if (engine) engine->hooksPending_ = false;
        if (walk) UpdateConstraintsIfNeeded(root);
        if (engine) engine->SolveAndApply();
        // Without an engine walk is true, so the null pointer is not read.
        if (walk || engine->hooksPending_) {
            ForEachTopDown(root, [](LayoutItem& item) {
                if (!item.needsLayout_) return;
                item.needsLayout_ = false;
                item.RunLayoutSubviewsHooks();
            });
        }
        // Runs before the check below, so anything it invalidates gets another iteration.
        if (engine && engine->passHook_) engine->passHook_();
        // The engine's flag only says that something was raised, perhaps already served: a resize
        // raises it, the layout hook runs, and the tree walk then finds nothing left, so one
        // iteration is enough.
        bool again = (!engine || engine->hooksPending_) && HooksPending(root);
        if (engine) {
            engine->hooksPending_ = again;
            again = again || engine->dirty_;
        }
        if (!again) break;
        if (iteration == kMaxPassIterations) {
            // The flags stay up on giving up, so the next LayoutIfNeeded starts another pass.
            core::Log::Warning("layout: still invalid after " + std::to_string(kMaxPassIterations) +
                               " passes; a hook keeps changing constraints or asking for layout");
            break;
        }
    }
    return iteration;
}

void LayoutEngine::LayoutIfNeeded() {
    if (!root_) return;
    // Items moved by code stay where they are outside animation blocks, unless the window has
    // unsafe edges: then where they are decides their safe-area insets.
    bool displaced =
        std::exchange(displaced_, false) && (root_->InAnimationBlock() || insets_ != gfx::Insets{});
    // displaced_ was reset above even if nothing is done here, so a move outside an animation
    // block is not carried over into a later one.
    if (!NeedsPass() && !displaced) return;
    if (inPass_) {
        // Called from a hook that wants current frames: solve now. The running pass gives
        // whatever changed size its hooks.
        if (dirty_ || displaced) SolveAndApply();
        return;
    }
    // Makes a nested call from a hook take the branch above and not start a second loop.
    inPass_ = true;
    LayoutItem& root = *root_;
    lastIterations_ = RunPasses(root, this);
    inPass_ = false;
}

int LayoutEngine::LayoutDetached(LayoutItem& root) {
    // Returns 0 iterations when no item asked for a hook. With no engine, the loop repeats on the
    // items' own flags alone.
    if (!HooksPending(root)) return 0;
    return RunPasses(root, nullptr);
}

}  // namespace ui
