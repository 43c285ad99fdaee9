/*
 * Turns anchors into what layout works with: linear expressions over an item's left, top, width
 * and height, and constraints between two anchors or against a constant. Expression rewrites an
 * edge, centre or size in those four unknowns. The Constraint methods only choose a relation and a
 * multiplier and pass the anchors on to LayoutConstraint::Create, which returns the constraint
 * inactive, so it has no effect on layout until it is activated.
 */
#include "platform/ui/layout/LayoutAnchor.h"

#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

using Rel = LayoutConstraint::Relation;

// Far edges and centres are not unknowns of their own but sums of the four. With left 10 and width
// 100, right comes to 110 and centerX to 10 + 50 = 60, so both follow whenever the solver changes
// left or width.
LinearExpression LayoutAnchor::Expression(Variable left, Variable top, Variable width,
                                          Variable height) const {
    switch (attribute_) {
        case LayoutAttribute::kLeft:
        case LayoutAttribute::kLeading:
            return LinearExpression(left);
        case LayoutAttribute::kRight:
        case LayoutAttribute::kTrailing:
            return LinearExpression(left) + width;
        case LayoutAttribute::kTop:
            return LinearExpression(top);
        case LayoutAttribute::kBottom:
            return LinearExpression(top) + height;
        case LayoutAttribute::kWidth:
            return LinearExpression(width);
        case LayoutAttribute::kHeight:
            return LinearExpression(height);
        case LayoutAttribute::kCenterX:
            return LinearExpression(left) + LinearExpression(width, 0.5);
        case LayoutAttribute::kCenterY:
            return LinearExpression(top) + LinearExpression(height, 0.5);
    }
    // Reached only by a value outside the enum, since all enumerators return above.
    return LinearExpression();
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintEqualTo(const LayoutAnchor& other,
                                                                  double constant) const {
    return LayoutConstraint::Create(*this, Rel::kEqual, other, 1.0, constant);
}
// Holds this anchor to other + constant at most, so an inset from a far edge takes a negative
// constant: with other at 300 and -16, this one may reach 284.
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintLessThanOrEqualTo(
    const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kLessThanOrEqual, other, 1.0, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintGreaterThanOrEqualTo(
    const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kGreaterThanOrEqual, other, 1.0, constant);
}
// The multiplier scales the other anchor before the constant is added: with other at 100,
// multiplier 0.5 and constant 4, this anchor becomes 54.
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintEqualTo(const LayoutAnchor& other,
                                                                  double multiplier,
                                                                  double constant) const {
    return LayoutConstraint::Create(*this, Rel::kEqual, other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintLessThanOrEqualTo(
    const LayoutAnchor& other, double multiplier, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kLessThanOrEqual, other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintGreaterThanOrEqualTo(
    const LayoutAnchor& other, double multiplier, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kGreaterThanOrEqual, other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintEqualToConstant(double constant) const {
    return LayoutConstraint::Create(*this, Rel::kEqual, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintLessThanOrEqualToConstant(
    double constant) const {
    return LayoutConstraint::Create(*this, Rel::kLessThanOrEqual, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintGreaterThanOrEqualToConstant(
    double constant) const {
    return LayoutConstraint::Create(*this, Rel::kGreaterThanOrEqual, constant);
}

}  // namespace ui
