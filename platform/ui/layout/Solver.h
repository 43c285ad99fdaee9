#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/layout/LayoutPriority.h"
#include "platform/ui/layout/LinearExpression.h"
#include "platform/ui/layout/Variable.h"

namespace ui {

// Incremental simplex solver for linear equalities and inequalities with priorities, in the
// style of Cassowary. Optional priorities are compared lexicographically (one objective row per
// level), so a constraint at a higher level is never traded for any number of lower ones.
//
// Every change keeps the tableau feasible and optimal; UpdateVariables() copies the current
// solution into the variables. Variables the constraints leave free keep their previous value
// (the initial value for a new one). Every choice the algorithm makes breaks ties by symbol
// order and nothing is hashed, so the same sequence of calls always gives the same result.
class Solver {
  public:
    enum class Relation { kLessOrEqual, kEqual, kGreaterOrEqual };

    // 0 means "no constraint".
    using ConstraintId = uint32_t;

    Solver();
    ~Solver();
    Solver(Solver&&) noexcept;
    Solver& operator=(Solver&&) noexcept;
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Variables and the tableau's internal symbols are recycled: ids of removed ones are given
    // out again, so the solver's size follows what is live, not everything ever added.
    Variable AddVariable(double initialValue = 0.0);
    // The variable must no longer occur in any constraint; its id may come back from a later
    // AddVariable.
    void RemoveVariable(Variable v);
    double Value(Variable v) const;

    // Adds "expression relation 0". Priorities at or above 1000 are required, below 1 count as 1.
    // A required constraint that contradicts the present ones is not added: the result is 0 and
    // the solver is unchanged. A redundant but consistent one is accepted. Non-finite numbers
    // are refused the same way.
    ConstraintId AddConstraint(const LinearExpression& expression, Relation relation,
                               LayoutPriority priority);
    void RemoveConstraint(ConstraintId id);

    struct NewConstraint {
        LinearExpression expression;
        Relation relation;
        LayoutPriority priority;
    };
    // Removes, then adds, in the order given, and re-optimises once at the end: the same
    // solution as one call each, for a batch of switched constraints at a fraction of the work.
    // Returns the id of each addition (0 where refused).
    std::vector<ConstraintId> ChangeConstraints(const std::vector<ConstraintId>& removals,
                                                const std::vector<NewConstraint>& additions);
    bool HasConstraint(ConstraintId id) const;

    // Replaces the constant of the constraint's expression in place (no remove + add).
    // Returns false when the new constant makes a required constraint contradict the others,
    // or is not finite: the constraint is then removed, everything else stays as it was. An
    // unchanged constant does nothing.
    bool SetConstant(ConstraintId id, double constant);
    double Constant(ConstraintId id) const;

    // Copies the current solution into the variables' values.
    void UpdateVariables();

    size_t ConstraintCount() const;
    // Live variables, and every id handed out so far (what a pass walks over).
    size_t VariableCount() const;
    size_t VariableCapacity() const;
    size_t SymbolCapacity() const;
    // Number of pivots done so far; lets tests and benchmarks see how much work a change cost.
    uint64_t PivotCount() const;
    // Terms held by the tableau's rows: every change costs in proportion to how dense they are.
    size_t CellCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
