/*
 * Implements a constraint's life from creation to destruction. Make registers it with its items by
 * raw pointer, and the destructor takes it off those lists. Activation goes through
 * BeginActivation, which either names the engine to install into or parks the constraint on an
 * item that has no engine yet; deactivation undoes whichever happened. Changes of constant and
 * priority are stored here and passed to the engine only while there is one. When an item dies,
 * ForgetItem clears the anchors on it and deactivates the constraint.
 */
#include "platform/ui/layout/LayoutConstraint.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {
namespace {

const char* AttributeName(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::kLeft:
            return "left";
        case LayoutAttribute::kRight:
            return "right";
        case LayoutAttribute::kTop:
            return "top";
        case LayoutAttribute::kBottom:
            return "bottom";
        case LayoutAttribute::kLeading:
            return "leading";
        case LayoutAttribute::kTrailing:
            return "trailing";
        case LayoutAttribute::kWidth:
            return "width";
        case LayoutAttribute::kHeight:
            return "height";
        case LayoutAttribute::kCenterX:
            return "centerX";
        case LayoutAttribute::kCenterY:
            return "centerY";
    }
    return "?";
}

// Guides with an identifier are shown by it; other items only by address, which is enough to tell
// two of them apart in a log line.
std::string ItemName(const LayoutItem* item) {
    if (!item) return "(gone)";
    if (auto* g = dynamic_cast<const LayoutGuide*>(item); g && !g->Identifier().empty()) {
        return "guide '" + g->Identifier() + "'";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(item));
    return buf;
}

// Compares raw pointers and accepts a constraint that is not in the list.
void Unlink(LayoutItem* item, LayoutConstraint* c, std::vector<LayoutConstraint*>& list) {
    if (!item) return;
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

}  // namespace

LayoutConstraint::LayoutConstraint(const LayoutAnchor& first, Relation relation,
                                   std::optional<LayoutAnchor> second, double multiplier,
                                   double constant)
    : first_(first),
      relation_(relation),
      second_(second),
      multiplier_(multiplier),
      constant_(constant) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::Create(const LayoutAnchor& first,
                                                           Relation relation,
                                                           const LayoutAnchor& second,
                                                           double multiplier, double constant) {
    return Make(first, relation, second, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::Create(const LayoutAnchor& first,
                                                           Relation relation, double constant) {
    // The multiplier 0.0 has no effect: SolverExpression and Description read it only when there
    // is a second anchor.
    return Make(first, relation, std::nullopt, 0.0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::Make(const LayoutAnchor& first,
                                                         Relation relation,
                                                         std::optional<LayoutAnchor> second,
                                                         double multiplier, double constant) {
    // A shared_ptr must own the constraint from the start, because activation obtains its own
    // reference through weak_from_this.
    std::shared_ptr<LayoutConstraint> c(
        new LayoutConstraint(first, relation, second, multiplier, constant));
    if (LayoutItem* a = c->FirstItem()) a->constraints_.push_back(c.get());
    // When both anchors are on one item, such as width = height * 0.5, it is registered once; the
    // destructor makes the same test.
    if (LayoutItem* b = c->SecondItem(); b && b != c->FirstItem()) {
        b->constraints_.push_back(c.get());
    }
    return c;
}

LinearExpression LayoutConstraint::SolverExpression(
    const std::function<LinearExpression(const LayoutAnchor&)>& anchor) const {
    // Moves everything to one side, to be compared with zero: first - second * multiplier -
    // constant. For a.left = b.right + 8, with b.right at 100, this gives a.left - 108, which is
    // zero at a.left = 108.
    LinearExpression e = anchor(first_);
    if (second_) e = e - anchor(*second_) * multiplier_;
    e.AddConstant(-constant_);
    return e;
}

Solver::Relation LayoutConstraint::SolverRelation() const {
    switch (relation_) {
        case Relation::kLessThanOrEqual:
            return Solver::Relation::kLessOrEqual;
        case Relation::kGreaterThanOrEqual:
            return Solver::Relation::kGreaterOrEqual;
        // Equality leaves the switch for the common return below.
        case Relation::kEqual:
            break;
    }
    return Solver::Relation::kEqual;
}

LayoutConstraint::~LayoutConstraint() {
    // Only inactive constraints get here: active ones are held by an engine or an item.
    if (LayoutItem* a = FirstItem()) Unlink(a, this, a->constraints_);
    if (LayoutItem* b = SecondItem(); b && b != FirstItem()) Unlink(b, this, b->constraints_);
}

// Consecutive constraints of one engine go to its solver as one batch: one re-optimisation
// instead of one per constraint.
void LayoutConstraint::Activate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    std::vector<std::shared_ptr<LayoutConstraint>> batch;
    LayoutEngine* engine = nullptr;
    auto flush = [&] {
        // The engine is still null before the first batch, so the empty test also guards the call.
        if (!batch.empty()) engine->InstallAll(batch);
        batch.clear();
    };
    for (const auto& c : cs) {
        // BeginActivation sets active_ at once, so a constraint listed twice is skipped the second
        // time and enters the batch once.
        if (!c || c->active_) continue;
        LayoutEngine* e = c->BeginActivation();
        // Null means parked or refused; either way there is nothing to install, and the batch
        // collected so far stays open.
        if (!e) continue;
        // Flush before engine is replaced, or the batch would go to the wrong engine. Constraints
        // for engines A, A, B, A make three batches, so callers gain by keeping those of one
        // window together.
        if (e != engine) flush();
        engine = e;
        batch.push_back(c);
    }
    flush();
}

// Mirrors Activate: neighbouring constraints of one engine are uninstalled in one call, and null
// or inactive entries are skipped.
void LayoutConstraint::Deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    std::vector<std::shared_ptr<LayoutConstraint>> batch;
    LayoutEngine* engine = nullptr;
    auto flush = [&] {
        if (!batch.empty()) engine->UninstallAll(batch);
        batch.clear();
    };
    for (const auto& c : cs) {
        if (!c || !c->active_) continue;
        // Active without an engine means it is parked. SetActive takes it off the item's list, and
        // has to be called while active_ is still true, since it returns early when nothing
        // changes.
        if (!c->engine_) {
            c->SetActive(false);
            continue;
        }
        if (c->engine_ != engine) flush();
        engine = c->engine_;
        // Cleared before the batch is flushed, so a duplicate later in the list is not queued
        // again.
        c->active_ = false;
        c->reported_ = false;
        batch.push_back(c);
    }
    flush();
}

// Returns the engine the caller must install into, or null when there is nothing to install. Null
// does not mean failure: a parked constraint also returns null but has active_ set, while a
// refused one stays inactive.
LayoutEngine* LayoutConstraint::BeginActivation() {
    std::shared_ptr<LayoutConstraint> self = weak_from_this().lock();
    if (!self) return nullptr;
    LayoutItem* a = FirstItem();
    // Without a second anchor the first item stands in for both, so the engine comparisons below
    // also cover constant constraints.
    LayoutItem* b = second_ ? SecondItem() : a;
    if (!a || !b) return nullptr;  // an item is gone: nothing left to constrain
    LayoutEngine* ea = a->Engine();
    LayoutEngine* eb = b->Engine();
    if (ea && eb && ea != eb) {
        core::Log::Warning("layout: " + Description() + " joins items of two windows; ignored");
        return nullptr;
    }
    active_ = true;
    if (ea && ea == eb) return ea;
    // Not in a window yet: wait on the item whose subtree will join one.
    parkedOn_ = ea ? b : a;
    parkedOn_->parked_.push_back(self);
    return nullptr;
}

void LayoutConstraint::SetActive(bool active) {
    if (active == active_) return;
    // Erasing the entry in parked_ below may drop the last other reference; self keeps the object
    // alive until the method returns.
    std::shared_ptr<LayoutConstraint> self = weak_from_this().lock();
    if (!self) return;
    if (!active) {
        active_ = false;
        reported_ = false;
        if (engine_) {
            engine_->Uninstall(*this);
        } else if (parkedOn_) {
            auto& list = parkedOn_->parked_;
            parkedOn_ = nullptr;
            auto it = std::find(list.begin(), list.end(), self);
            if (it != list.end()) list.erase(it);
        }
        return;
    }
    if (LayoutEngine* engine = BeginActivation()) engine->Install(self);
}

void LayoutConstraint::SetConstant(double constant) {
    if (constant == constant_) return;
    // Stored before the engine is told, so that it reads the new value from the constraint.
    constant_ = constant;
    if (engine_) engine_->ConstantChanged(*this);
}

void LayoutConstraint::SetPriority(LayoutPriority priority) {
    if (priority == priority_) return;
    priority_ = priority;
    if (engine_) engine_->PriorityChanged(*this);
}

// The item is being destroyed: the constraint can no longer be solved.
void LayoutConstraint::ForgetItem(LayoutItem* item) {
    std::shared_ptr<LayoutConstraint> keep = weak_from_this().lock();
    // The attribute is kept so Description can still print it after "(gone)". Clearing the
    // pointers before deactivating means the destructor no longer reaches into the dying item's
    // list, and a later activation stops at the null item.
    if (first_.Item() == item) first_ = LayoutAnchor(nullptr, first_.Attribute());
    if (second_ && second_->Item() == item) second_ = LayoutAnchor(nullptr, second_->Attribute());
    SetActive(false);
}

std::string LayoutConstraint::Description() const {
    // Indexed by the value of relation_, so the order must match the Relation enumerators.
    static const char* rel[] = {"<=", "=", ">="};
    std::string s = identifier_.empty() ? "" : "'" + identifier_ + "': ";
    s += ItemName(FirstItem()) + "." + AttributeName(first_.Attribute()) + " " +
         rel[static_cast<int>(relation_)] + " ";
    if (second_) {
        s += ItemName(SecondItem()) + "." + AttributeName(second_->Attribute());
        if (multiplier_ != 1.0) s += " * " + std::to_string(multiplier_);
        s += " + ";
    }
    // A full text looks like "guide 'a'.left = guide 'b'.right + 8.000000 @" and the priority as a
    // whole number; a multiplier of 1 is left out.
    s += std::to_string(constant_) + " @" + std::to_string(static_cast<int>(priority_));
    return s;
}

}  // namespace ui
