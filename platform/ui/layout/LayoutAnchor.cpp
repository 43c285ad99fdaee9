#include "platform/ui/layout/LayoutAnchor.h"

#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

using Rel = LayoutConstraint::Relation;

std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintEqualTo(const LayoutAnchor& other,
                                                                  double constant) const {
    return LayoutConstraint::Create(*this, Rel::kEqual, other, 1.0, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintLessThanOrEqualTo(
    const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kLessThanOrEqual, other, 1.0, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::ConstraintGreaterThanOrEqualTo(
    const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::Create(*this, Rel::kGreaterThanOrEqual, other, 1.0, constant);
}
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
