/*
 * Holds the linear sums that constraints are built from, each compared with 0 by the solver. The
 * Add functions change the object and return it for chaining, while the operators leave their
 * operands alone and build a new one.
 */
#pragma once

#include <vector>

#include "platform/ui/layout/Variable.h"

namespace ui {

// constant + sum(coefficient * variable). Terms keep the order they were added in; adding a
// variable twice merges the coefficients.
class LinearExpression {
  public:
    struct Term {
        Variable variable;
        double coefficient;
    };

    // Implicit, so a plain number can be an operand, as in "expr - 16.0".
    LinearExpression(double constant = 0.0) : constant_(constant) {}
    LinearExpression(Variable v, double coefficient = 1.0, double constant = 0.0);

    LinearExpression& Add(Variable v, double coefficient);
    LinearExpression& Add(const LinearExpression& other, double factor = 1.0);
    LinearExpression& AddConstant(double c) {
        constant_ += c;
        return *this;
    }

    const std::vector<Term>& Terms() const { return terms_; }
    double Constant() const { return constant_; }
    void SetConstant(double c) { constant_ = c; }

    friend LinearExpression operator+(LinearExpression a, const LinearExpression& b) {
        return a.Add(b);
    }
    // Constants are subtracted too: (x + 10) - (y + 4) gives x - y + 6.
    friend LinearExpression operator-(LinearExpression a, const LinearExpression& b) {
        return a.Add(b, -1.0);
    }
    friend LinearExpression operator*(const LinearExpression& a, double f) {
        LinearExpression r;
        return r.Add(a, f);
    }
    friend LinearExpression operator*(double f, const LinearExpression& a) { return a * f; }

  private:
    std::vector<Term> terms_;
    double constant_ = 0.0;
};

}  // namespace ui
