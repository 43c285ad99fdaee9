/*
 * Adds terms through a linear search that keeps a variable in at most one term. A coefficient that
 * cancels to 0 keeps its term, which the solver's CreateRow then skips.
 */
#include "platform/ui/layout/LinearExpression.h"

namespace ui {

LinearExpression::LinearExpression(Variable v, double coefficient, double constant)
    : constant_(constant) {
    Add(v, coefficient);
}

LinearExpression& LinearExpression::Add(Variable v, double coefficient) {
    for (Term& t : terms_) {
        if (t.variable == v) {
            t.coefficient += coefficient;
            return *this;
        }
    }
    terms_.push_back({v, coefficient});
    return *this;
}

LinearExpression& LinearExpression::Add(const LinearExpression& other, double factor) {
    for (const Term& t : other.terms_) Add(t.variable, t.coefficient * factor);
    constant_ += other.constant_ * factor;
    return *this;
}

}  // namespace ui
