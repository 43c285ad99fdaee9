/*
 * Names one attribute of one layout item and builds constraints from it. An anchor is a small
 * value that is copied into each constraint made from it, so it may be a temporary. The methods
 * taking another anchor relate two attributes, those ending in Constant fix or bound this one
 * alone, and Expression gives the same attribute in the form the solver's arithmetic uses.
 */
#pragma once

#include <memory>

#include "platform/ui/layout/LayoutAttribute.h"
#include "platform/ui/layout/LinearExpression.h"
#include "platform/ui/layout/Variable.h"

namespace ui {

// A constraint stores its anchors by value and so needs this class complete; declaring it here by
// name only keeps the two headers from including each other.
class LayoutConstraint;
class LayoutItem;

// One attribute of an item (view or layout guide); makes constraints against other anchors or
// constants. Constraints are made inactive; activate them with LayoutConstraint::Activate.
//
//   a.ConstraintEqualTo(b, 8)          a = b + 8
//   a.ConstraintEqualTo(b, 0.5, 0)     a = b * 0.5 (dimensions; also across axes)
//   a.ConstraintLessThanOrEqualToConstant(32)
class LayoutAnchor {
  public:
    // A null item is allowed: LayoutConstraint::ForgetItem builds such an anchor when the item is
    // destroyed.
    LayoutAnchor(LayoutItem* item, LayoutAttribute attribute)
        : item_(item), attribute_(attribute) {}

    LayoutItem* Item() const { return item_; }
    LayoutAttribute Attribute() const { return attribute_; }
    // This attribute in terms of the item's four unknowns.
    LinearExpression Expression(Variable left, Variable top, Variable width, Variable height) const;

    std::shared_ptr<LayoutConstraint> ConstraintEqualTo(const LayoutAnchor& other,
                                                        double constant = 0.0) const;
    std::shared_ptr<LayoutConstraint> ConstraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                  double constant = 0.0) const;
    std::shared_ptr<LayoutConstraint> ConstraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                     double constant = 0.0) const;

    // With two numbers the first is the multiplier; with one, as above, it is the constant.
    // Passing 0.5 alone therefore offsets by half a point instead of halving.
    std::shared_ptr<LayoutConstraint> ConstraintEqualTo(const LayoutAnchor& other,
                                                        double multiplier, double constant) const;
    std::shared_ptr<LayoutConstraint> ConstraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                  double multiplier,
                                                                  double constant) const;
    std::shared_ptr<LayoutConstraint> ConstraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                     double multiplier,
                                                                     double constant) const;

    std::shared_ptr<LayoutConstraint> ConstraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> ConstraintLessThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> ConstraintGreaterThanOrEqualToConstant(double constant) const;

  private:
    // Not owned: an anchor does not keep its item alive.
    LayoutItem* item_;
    LayoutAttribute attribute_;
};

}  // namespace ui
