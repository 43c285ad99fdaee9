#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutAnchor.h"
#include "platform/ui/layout/LayoutPriority.h"
#include "platform/ui/layout/Solver.h"

namespace ui {

class LayoutEngine;
class LayoutItem;

// first (relation) second * multiplier + constant, or first (relation) constant. Solved in window
// coordinates, so the two items may be anywhere in one window (siblings, cousins, a guide of
// another view). Priority and identifier are set before activation; the constant can be read and
// written at any time, and writing the value it already has invalidates nothing.
//
// An active constraint is kept alive by the window's layout engine (or, while its items are not
// in a window yet, by its first item); an inactive one only by whoever holds it.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
  public:
    enum class Relation { kLessThanOrEqual, kEqual, kGreaterThanOrEqual };

    static std::shared_ptr<LayoutConstraint> Create(const LayoutAnchor& first, Relation relation,
                                                    const LayoutAnchor& second, double multiplier,
                                                    double constant);
    static std::shared_ptr<LayoutConstraint> Create(const LayoutAnchor& first, Relation relation,
                                                    double constant);
    ~LayoutConstraint();
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    // Both in the order given; each call is idempotent for constraints already in that state.
    static void Activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void Deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    bool IsActive() const { return active_; }
    void SetActive(bool active);

    double Constant() const { return constant_; }
    void SetConstant(double constant);

    LayoutPriority Priority() const { return priority_; }
    void SetPriority(LayoutPriority priority);

    const std::string& Identifier() const { return identifier_; }
    void SetIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    const LayoutAnchor& FirstAnchor() const { return first_; }
    const std::optional<LayoutAnchor>& SecondAnchor() const { return second_; }
    LayoutItem* FirstItem() const { return first_.Item(); }
    LayoutItem* SecondItem() const { return second_ ? second_->Item() : nullptr; }
    Relation GetRelation() const { return relation_; }
    double Multiplier() const { return multiplier_; }

    // True while active but left out of the solution because it contradicts required ones.
    bool IsBroken() const { return broken_; }

    // "identifier: first.attr = second.attr * m + c @priority", for logs.
    std::string Description() const;

  private:
    friend class LayoutEngine;
    friend class LayoutItem;

    LayoutConstraint(const LayoutAnchor& first, Relation relation,
                     std::optional<LayoutAnchor> second, double multiplier, double constant);
    // Made and listed on its items (each once).
    static std::shared_ptr<LayoutConstraint> Make(const LayoutAnchor& first, Relation relation,
                                                  std::optional<LayoutAnchor> second,
                                                  double multiplier, double constant);
    // The constraint as "expression relation 0" for a solver, each anchor given by `anchor`.
    LinearExpression SolverExpression(
        const std::function<LinearExpression(const LayoutAnchor&)>& anchor) const;
    Solver::Relation SolverRelation() const;
    void ForgetItem(LayoutItem* item);
    // Marks it active and parks it when its items are in no window yet; returns the engine to
    // install it in, or null (parked, or refused).
    LayoutEngine* BeginActivation();

    LayoutAnchor first_;
    Relation relation_;
    std::optional<LayoutAnchor> second_;
    double multiplier_;
    double constant_;
    LayoutPriority priority_ = kLayoutPriorityRequired;
    std::string identifier_;

    bool active_ = false;
    bool broken_ = false;
    bool reported_ = false;
    LayoutEngine* engine_ = nullptr;  // engine holding it while active
    LayoutItem* parkedOn_ = nullptr;  // item holding it while active without an engine
    Solver::ConstraintId solverId_ = 0;
};

}  // namespace ui
