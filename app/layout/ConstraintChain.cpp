/*
 * Passes one constraint on to the static Layout registry, returning the chain so that calls can
 * follow each other. Registering stores the constraint without activating it, and repeated calls
 * can put it in several groups.
 */
#include "app/layout/ConstraintChain.h"

#include "app/layout/Layout.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace layout {

ConstraintChain& ConstraintChain::Always() {
    Layout::Add(LG::Create(true), constraint_);
    return *this;
}

ConstraintChain& ConstraintChain::In(const LG& condition) {
    Layout::Add(condition, constraint_);
    return *this;
}

ConstraintChain& ConstraintChain::InScope() {
    Layout::AddInScope(constraint_);
    return *this;
}

ConstraintChain& ConstraintChain::Named(const std::string& name) {
    Layout::Register(constraint_, name);
    return *this;
}

// The priority is set on the shared constraint itself, so it holds in every group that has it.
ConstraintChain& ConstraintChain::WithPriority(ui::LayoutPriority priority) {
    constraint_->SetPriority(priority);
    return *this;
}

}  // namespace layout
