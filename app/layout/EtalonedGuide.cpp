/*
 * Ties one dimension of a guide to a scaled length by keeping a single active constraint and
 * changing only its constant.
 */
#include "app/layout/EtalonedGuide.h"

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

EtalonedGuide::EtalonedGuide(const std::shared_ptr<ui::LayoutGuide>& guide, Dimension dimension,
                             float mult)
    : guide_(guide), mult_(mult) {
    auto anchor = dimension == Dimension::kWidth ? guide->WidthAnchor() : guide->HeightAnchor();
    constr_ = anchor.ConstraintEqualToConstant(2.0);
    constr_->SetActive(true);
}

// With mult_ 0.5, a value of 10 sets the constant to 5.
void EtalonedGuide::Update(float value) {
    constr_->SetConstant(static_cast<double>(mult_ * value));
}

}  // namespace layout
