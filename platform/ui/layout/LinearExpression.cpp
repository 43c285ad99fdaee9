#include "platform/ui/layout/LinearExpression.h"

namespace ui {

LinearExpression::LinearExpression(Variable v, double coefficient, double constant)
    : constant_(constant) {
    add(v, coefficient);
}

LinearExpression& LinearExpression::add(Variable v, double coefficient) {
    for (Term& t : terms_) {
        if (t.variable == v) {
            t.coefficient += coefficient;
            return *this;
        }
    }
    terms_.push_back({v, coefficient});
    return *this;
}

LinearExpression& LinearExpression::add(const LinearExpression& other, double factor) {
    for (const Term& t : other.terms_) add(t.variable, t.coefficient * factor);
    constant_ += other.constant_ * factor;
    return *this;
}

}  // namespace ui
